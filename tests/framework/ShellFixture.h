#pragma once
// Shell windows on a test installation: the image library in place, no splash delay, the design screen size
// (640x480) unless a test sets another, and small child windows that free themselves when closed.
#include "InstallFixture.h"
#include "controls/DateUtil.h"
#include "framework/QzFMDIMain.h"
#include "framework/QzFSplash.h"
#include "framework/QzFVuota.h"
#include "framework/QzCLink.h"
#include "platform/Screen.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QTest>
#include <QWidget>

#include <memory>

// An MDI child window as the child bases declare it: freed when closed.
class TestChild : public QWidget, public TfmQzVuota {
public:
    explicit TestChild(const QString& caption, QObject* owner = nullptr) : QWidget(), TfmQzVuota(this, owner)
    {
        setWindowTitle(caption);
        resize(260, 160);
    }
    bool refuseClose = false;
    int activations = 0;
    void FormCloseQuery(bool& canClose) override
    {
        if (refuseClose)
            canClose = false;
    }
    void FormClose(TCloseAction& action) override { action = caFree; }
    void FormActivate() override { ++activations; }
};

class ShellTest : public InstallTest {
protected:
    void SetUp() override
    {
        InstallTest::SetUp();
        TfmQzSplash::SetDelayOverride(0);
        // The design screen: windows shown normal keep the size a test gives them.
        Screen::SetSize({640, 480});
    }
    void TearDown() override
    {
        main.reset();
        FlushDeletes();
        TfmQzSplash::SetDelayOverride(-1);
        CenturyWindow = 60;
        InstallTest::TearDown();
    }

    // A main window as the program makes it: created, with a product area.
    TfmQzMDIMain* CreateMain()
    {
        main.reset(QzCreateForm<TfmQzMDIMain>());
        main->lkMain->SetAreaType(xayAlunni);
        main->setWindowTitle(QStringLiteral("Tervalis"));
        return main.get();
    }

    // Shown normal (not maximised) at a fixed size and made the active window.
    void ShowActive(QWidget* window, QSize size = {900, 600})
    {
        window->setWindowState(Qt::WindowNoState);
        window->resize(size);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    TestChild* AddChild(const QString& caption)
    {
        auto* child = QzCreateForm<TestChild>(caption, main.get());
        main->AddMDIChild(child);
        QApplication::processEvents();
        return child;
    }

    // Deferred deletes (closed windows) and queued updates run.
    static void FlushDeletes()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    std::unique_ptr<TfmQzMDIMain> main;
};
