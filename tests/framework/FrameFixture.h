#pragma once
// Child windows with frames on a main window: small frames holding an edit, grid frames over a few rows made in
// memory (key, name, lock flag), and the keys a user presses in them.
#include "ShellFixture.h"

#include "framework/QzCDB.h"
#include "framework/QzCDBGrid.h"
#include "framework/QzCTaskBar.h"
#include "framework/QzFChildBase.h"
#include "framework/QzRDBROGrid.h"
#include "framework/QzRDBRWGrid.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "tests/support/TestHelpers.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <vector>

// A plain frame with one edit, named after its hint.
class EditFrame : public TfrQzVuoto {
public:
    EditFrame(QWidget* parent, const QString& hint, int tag) : TfrQzVuoto(parent)
    {
        setObjectName(QStringLiteral("fr") + hint);
        SetHint(hint);
        Tag = tag;
        edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("ed") + hint);
        FrameLayout()->addWidget(edit);
    }
    QLineEdit* edit;
};

// A grid frame with two edits on its detail page.
class GridFrame : public TfrQzDBRWGrid {
public:
    explicit GridFrame(QWidget* parent, const QString& hint = QString()) : TfrQzDBRWGrid(parent)
    {
        SetHint(hint);
        auto* page = new QVBoxLayout(tsDetail);
        edName = new QLineEdit(tsDetail);
        edName->setObjectName(QStringLiteral("edName"));
        edCity = new QLineEdit(tsDetail);
        edCity->setObjectName(QStringLiteral("edCity"));
        page->addWidget(edName);
        page->addWidget(edCity);
        page->addStretch();
    }
    QLineEdit* edName;
    QLineEdit* edCity;
};

class ChildWindow : public TfmQzChildBase {
public:
    explicit ChildWindow(QObject* owner) : TfmQzChildBase(owner) { setWindowTitle(QStringLiteral("Voti")); }
    std::function<void()> onBeforeClose;
    void BeforeFormClose() override
    {
        if (onBeforeClose)
            onBeforeClose();
    }
    QVBoxLayout* Layout() const { return MainLayout(); }
};

class FrameTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        InstallBuiltLibrary();
        CreateMain();
        ShowActive(main.get(), {900, 640});
    }
    void TearDown() override
    {
        for (QWidget* child : main->MDIChildren())
            if (auto* w = dynamic_cast<TfmQzVuota*>(child))
                w->Close();
        FlushDeletes();
        dataSets.clear();
        ShellTest::TearDown();
    }

    ChildWindow* NewChild() { return QzCreateForm<ChildWindow>(main.get()); }
    // The child showed itself in the MDI area when created; the frames a test has added since are collected as a
    // new show would, and the child is made active at a size that shows them.
    void Open(ChildWindow* child, QSize size = {640, 420})
    {
        QMdiSubWindow* sub = child->SubWindow();
        EXPECT_TRUE(sub && sub->mdiArea() == main->MdiArea() && child->isVisible());
        child->FormShow();
        sub->resize(size);
        main->MdiArea()->setActiveSubWindow(sub);
        QApplication::processEvents();
    }

    // Rows (key, name, lock flag); the data set stays open for the test.
    TClientDataSet* Rows(const std::vector<std::pair<const char*, int>>& rows)
    {
        auto ds = std::make_unique<TClientDataSet>();
        ds->FieldDefs().Add(QStringLiteral("iid"), ftInteger);
        ds->FieldDefs().Add(QStringLiteral("snome"), ftString, 20);
        ds->FieldDefs().Add(QStringLiteral("ilocked"), ftInteger);
        ds->CreateDataSet();
        int key = 0;
        for (const auto& [name, locked] : rows) {
            ds->Append();
            ds->FieldByName(QStringLiteral("iid"))->SetAsInteger(++key);
            ds->FieldByName(QStringLiteral("snome"))->SetAsString(QString::fromLatin1(name));
            ds->FieldByName(QStringLiteral("ilocked"))->SetAsInteger(locked);
            ds->Post();
        }
        ds->First();
        dataSets.push_back(std::move(ds));
        return dataSets.back().get();
    }
    static int Key(TDataSet* ds) { return ds->FieldByName(QStringLiteral("iid"))->AsInteger(); }

    static void Focus(QWidget* w)
    {
        w->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }
    static void Press(int key, Qt::KeyboardModifiers mods = {})
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_TRUE(target);
        QTest::keyClick(target, Qt::Key(key), mods);
        QApplication::processEvents();
    }

    std::vector<std::unique_ptr<TClientDataSet>> dataSets;
};
