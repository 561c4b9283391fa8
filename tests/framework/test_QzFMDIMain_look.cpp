// The main window as the teacher sees it: outlook bar with pages and commands, two entry windows, the task bar
// with their buttons and three status panels beside the logo. With TERVALIS_SCREENSHOT_DIR naming a folder the
// picture is kept there (run under Xvfb to see the real window system's drawing).
#include "ShellFixture.h"
#include "controls/RXCtrls.h"
#include "controls/mxOLButton.h"
#include "controls/mxOutlookBar.h"
#include "framework/QzCTaskBar.h"
#include "framework/QzUImgList.h"
#include "platform/ui/StatusBar.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A program's main window: its large images before the inherited creation, its product area and three status
// panels after it.
class DemoMain : public TfmQzMDIMain {
public:
    void FormCreate() override
    {
        LoadImageListFromImageDLL(*ilLargeImages,
                                  {QStringLiteral("VOTI E ASSENZE"), QStringLiteral("DEBITI"), QStringLiteral("STAMPE"),
                                   QStringLiteral("IMPORT"), QStringLiteral("EXPORT"), QStringLiteral("PERCORSO")},
                                  ImgKindIcon);
        TfmQzMDIMain::FormCreate();
        lkMain->SetAreaType(xayAlunni);
        for (int width : {300, 200, 100})
            AddStatusPanel(width);
        OnUpdateStatusPanel = [](TStatusPanel* panel) {
            const char* texts[] = {"", "Docente: Rossi Maria", "Scrutinio finale", "2025/2026"};
            panel->SetText(QString::fromUtf8(texts[panel->Index()]));
        };
    }
};

QImage QzFMDIMainLookGrab(QWidget& window, const QString& name)
{
    const QImage shot = window.grab().toImage();
    static QTemporaryDir fallback;
    const QString folder = qEnvironmentVariableIsSet("TERVALIS_SCREENSHOT_DIR")
                               ? qEnvironmentVariable("TERVALIS_SCREENSHOT_DIR")
                               : fallback.path();
    EXPECT_TRUE(shot.save(folder + u'/' + name + QStringLiteral(".png"))) << folder.toStdString();
    return shot;
}

using MDIMainLookTest = ShellTest;

TEST_F(MDIMainLookTest, TheMainWindowWithTwoEntryWindows)
{
    InstallBuiltLibrary();
    std::unique_ptr<DemoMain> window(QzCreateForm<DemoMain>());
    window->setWindowTitle(QStringLiteral("Tervalis"));
    window->SetOLBarWidth(201);
    // The command module fills the bar before the window's first layout, while the bar is still zero wide.
    const char* pages[] = {"Valutazione", "Ambiente di lavoro"};
    const char* commands[] = {"Voti e Assenze", "Debiti", "Stampa", "Percorso di lavoro", "Creazione Zip per Segreteria"};
    const int images[] = {0, 1, 2, 5, 4};
    const int first[] = {0, 3, 5};
    for (int h = 0; h < 2; ++h) {
        TmxOutlookBarHeader* header = window->mxOLBar->AddHeader(QString::fromLatin1(pages[h]));
        for (int b = first[h]; b < first[h + 1]; ++b) {
            auto* button = new TOutlookButton;
            button->SetCaption(QString::fromLatin1(commands[b]));
            button->SetLargeImages(window->ilLargeImages);
            button->SetImageIndex(images[b]);
            button->SetTransparent(false);
            header->AddButton(button);
        }
    }
    window->mxOLBar->SetActiveHeader(window->mxOLBar->GetHeader(0));
    ShowActive(window.get(), {1000, 680});
    window->UpdateStatusPanels();

    // Two entry windows opened by commands, each with its button.
    const char* captions[] = {"Voti e Assenze - 3A Matematica", "Debiti - 4B"};
    QList<TestChild*> children;
    for (int i = 0; i < 2; ++i) {
        auto* child = QzCreateForm<TestChild>(QString::fromUtf8(captions[i]), window.get());
        auto* grid = new QGridLayout(child);
        const char* labels[] = {"Alunno", "Voto", "Assenze"};
        for (int r = 0; r < 3; ++r) {
            grid->addWidget(new QLabel(QString::fromLatin1(labels[r])), r, 0);
            grid->addWidget(new QLineEdit, r, 1);
        }
        child->resize(380, 200);
        window->AddMDIChild(child);
        child->SubWindow()->move(20 + 60 * i, 20 + 120 * i);
        window->xtbMain->AddTask(child, images[i]);
        children.append(child);
    }
    QApplication::processEvents();

    ASSERT_FALSE(window->xtbMain->isHidden());
    ASSERT_EQ(window->xtbMain->Count(), 2);
    EXPECT_EQ(window->xtbMain->Task(0)->Button()->text(), QString::fromUtf8(captions[0]));
    EXPECT_TRUE(window->xtbMain->Task(1)->Button()->Down());
    EXPECT_EQ(window->xtbMain->width(), window->width());
    EXPECT_EQ(window->mxOLBar->width(), 201);
    TmxOutlookBarHeader* open = window->mxOLBar->GetHeader(0);
    for (int i = 0; i < open->ButtonCount(); ++i)
        EXPECT_EQ(open->GetButton(i)->width(), open->width() - 4) << i;  // spanning the bar, as filled at width 0
    EXPECT_EQ(window->ubMain->Panel(1)->Text(), QStringLiteral("Docente: Rossi Maria"));
    EXPECT_EQ(window->ubMain->Panel(0)->Width(), 1000 - 650);

    window->grab();  // the outlook bar places its buttons on its first paint
    const QImage shot = QzFMDIMainLookGrab(*window, QStringLiteral("mdi-main"));
    // The logo fills the last panel: more than one colour there.
    const QRect logo = window->ubMain->PanelRect(4).translated(window->ubMain->mapTo(window.get(), QPoint(0, 0)));
    QSet<QRgb> colours;
    for (int x = logo.left() + 3; x < logo.right() - 3; ++x)
        colours.insert(shot.pixel(x, logo.center().y()));
    EXPECT_GT(colours.size(), 2);

    // The Window menu as it opens: its own entries, then the two windows, the active one checked.
    window->miWin->popup(window->mapToGlobal(QPoint(100, 20)));
    QApplication::processEvents();
    const QImage menu = QzFMDIMainLookGrab(*window->miWin, QStringLiteral("mdi-window-menu"));
    EXPECT_GT(menu.height(), 100);
    window->miWin->hide();
}

}  // namespace
