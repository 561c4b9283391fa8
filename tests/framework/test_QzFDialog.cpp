// The dialog bases driven as a user would through the modal-run seam: the button row as designed, the results of
// the buttons, the close box and Escape, "Applica", and dialogs that free themselves or are left to their creator.
#include "ShellFixture.h"
#include "framework/QzFOkCancApplyDlg.h"
#include "framework/QzUMessages.h"
#include "platform/ui/ModalRunWindow.h"
#include "tests/support/TestHelpers.h"

#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Creates the dialogs, shows them modally and lets a callback act as the user, then checks the
// result, the number of Apply calls and the dialog's lifetime. ApplyDialog counts those calls and
// can be told to fail, with the count raised before the throw, so a failed attempt counts too.
// Drive performs one user action and reports how the dialog ended. A dialog that frees itself is
// only deleted once deferred deletions are flushed, while one left to its creator has free on
// close switched off and is held by a unique_ptr.
class ApplyDialog : public TfmQzOkCancApplyDlg {
public:
    int applies = 0;
    bool fail = false;
    void Apply() override
    {
        ++applies;
        if (fail)
            throw EQzError(QStringLiteral("Valore non ammesso"));
    }
};

using DialogTest = ShellTest;

// What the user does inside the run.
enum Act { ClickOk, ClickCancel, ClickApplyThenOk, Escape, CloseBox };

// Carries out one action on the shown dialog and returns its result, or 0 if it is still open. It
// takes the base class, so one function serves all three kinds of dialog.
int Drive(TfmQzDialog* d, Act act)
{
    d->show();
    switch (act) {
    case ClickOk:
        QTest::mouseClick(d->buOk, Qt::LeftButton);
        break;
    case ClickCancel:
        // Looked up by name because the base dialog has no such member. The case must use a kind
        // that has the button, since the pointer is not checked.
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("buCancel")), Qt::LeftButton);
        break;
    case ClickApplyThenOk:
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("buApply")), Qt::LeftButton);
        QTest::mouseClick(d->buOk, Qt::LeftButton);
        break;
    case Escape:
        QTest::keyClick(d, Qt::Key_Escape);
        break;
    case CloseBox:
        d->close();
        break;
    }
    return d->isVisible() ? 0 : d->result();
}

TEST_F(DialogTest, TheButtonRowAsDesigned)
{
    struct Button {
        const char* name;
        const char* caption;
        int left;
    };
    struct Case {
        const char* name;
        std::function<TfmQzDialog*()> make;
        int clientWidth;
        std::vector<Button> buttons;
    };
    // The buttons stand 80 apart and the last one ends 5 before the right edge: 360 + 75 = 435 of
    // 440, and 352 + 75 = 427 of 432.
    const Case cases[] = {
        {"dialog", [] { return QzCreateForm<TfmQzDialog>(); }, 440, {{"buOk", "Chiudi", 360}}},
        {"ok-cancel", [] { return QzCreateForm<TfmQzOkCancDlg>(); }, 440,
         {{"buOk", "OK", 280}, {"buCancel", "Annulla", 360}}},
        {"ok-cancel-apply", [] { return QzCreateForm<ApplyDialog>(); }, 432,
         {{"buOk", "OK", 192}, {"buCancel", "Annulla", 272}, {"buApply", "Applica", 352}}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TfmQzDialog> d(c.make());
        d->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        EXPECT_EQ(d->width(), c.clientWidth) << c.name;
        EXPECT_EQ(d->height(), 321) << c.name;
        EXPECT_EQ(d->Panel1->height(), 33) << c.name;
        // QRect's bottom is the last row inside it: a panel 33 high in a dialog of 321 covers rows
        // 288 to 320.
        EXPECT_EQ(d->Panel1->geometry().bottom(), d->height() - 1) << c.name;
        for (const Button& b : c.buttons) {
            auto* button = d->findChild<QPushButton*>(QLatin1String(b.name));
            ASSERT_TRUE(button) << c.name << " " << b.name;
            EXPECT_EQ(button->text(), QLatin1String(b.caption)) << c.name;
            EXPECT_EQ(button->geometry(), QRect(b.left, 4, 75, 25)) << c.name << " " << b.name;
        }
        EXPECT_TRUE(d->buOk->isDefault()) << c.name;
        EXPECT_EQ(d->acAid->shortcut(), QKeySequence(Qt::Key_F1));
        // Anchored to the right: a wider dialog keeps the buttons' distance from the right edge.
        d->resize(c.clientWidth + 100, 321);
        QApplication::processEvents();
        for (const Button& b : c.buttons)
            EXPECT_EQ(d->findChild<QPushButton*>(QLatin1String(b.name))->x(), b.left + 100) << c.name;
        // Leaves the deletion to the unique_ptr alone.
        d->SetFreeOnClose(false);
    }
}

TEST_F(DialogTest, ResultsOfButtonsCloseBoxAndEscape)
{
    struct Case {
        const char* name;
        int kind;  // 0 "Chiudi" only, 1 OK and Cancel, 2 with "Applica"
        Act act;
        int result;
        int applies;
    };
    // OK applies by itself, so pressing Applica first makes two calls. The close box gives 2 even
    // for the dialog that has no cancel button.
    const Case cases[] = {
        {"close button", 0, ClickOk, 1, 0},
        {"close box, no cancel button", 0, CloseBox, 2, 0},
        {"ok", 1, ClickOk, 1, 0},
        {"cancel", 1, ClickCancel, 2, 0},
        {"escape", 1, Escape, 2, 0},
        {"close box", 1, CloseBox, 2, 0},
        {"ok applies once", 2, ClickOk, 1, 1},
        {"apply then ok", 2, ClickApplyThenOk, 1, 2},
        {"cancel applies nothing", 2, ClickCancel, 2, 0},
        {"escape applies nothing", 2, Escape, 2, 0},
        {"close box applies nothing", 2, CloseBox, 2, 0},
    };
    for (const Case& c : cases) {
        TestSupport::ModalRunRecorder runs;
        // The branches create different classes, and a conditional expression needs one common
        // type, hence the cast to the base.
        TfmQzDialog* d = c.kind == 0   ? QzCreateForm<TfmQzDialog>()
                         : c.kind == 1 ? static_cast<TfmQzDialog*>(QzCreateForm<TfmQzOkCancDlg>())
                                       : QzCreateForm<ApplyDialog>();
        QPointer<TfmQzDialog> alive(d);
        runs.Drive([&](QObject*) { return Drive(d, c.act); });
        // The dialog may still be used after this returns, because its deletion is deferred and
        // not done inside ShowModal().
        EXPECT_EQ(d->ShowModal(), c.result) << c.name;
        // Null for the two kinds without Applica, which have no count to check.
        if (auto* apply = dynamic_cast<ApplyDialog*>(d)) {
            EXPECT_EQ(apply->applies, c.applies) << c.name;
        }
        // Free on close: the dialog outlives the run for its caller, then goes.
        EXPECT_FALSE(alive.isNull()) << c.name;
        // Runs the deferred deletion that the event loop would otherwise carry out later.
        FlushDeletes();
        EXPECT_TRUE(alive.isNull()) << c.name;
    }
}

TEST_F(DialogTest, EscapeDoesNothingWithoutACancelButton)
{
    TestSupport::ModalRunRecorder runs;
    QPointer<TfmQzDialog> d = QzCreateForm<TfmQzDialog>();
    bool openAfterEscape = false;
    runs.Drive([&](QObject*) {
        d->show();
        QTest::keyClick(d, Qt::Key_Escape);
        // Recorded between the two keys, since the dialog is closed by the time ShowModal()
        // returns.
        openAfterEscape = d->isVisible();
        QTest::keyClick(d, Qt::Key_Return);  // the default button, "Chiudi"
        return d->result();
    });
    EXPECT_EQ(d->ShowModal(), 1);
    EXPECT_TRUE(openAfterEscape);
}

TEST_F(DialogTest, ApplyGreysItselfAndAFailingApplyKeepsTheDialogOpen)
{
    TestSupport::ModalRunRecorder runs;
    TestSupport::MessageBoxRecorder boxes;
    auto* d = QzCreateForm<ApplyDialog>();
    // Switched off before the dialog closes, otherwise both the dialog and the unique_ptr would
    // delete it.
    d->SetFreeOnClose(false);
    std::unique_ptr<ApplyDialog> owned(d);
    bool greyed = false;
    bool openAfterFailure = false;
    runs.Drive([&](QObject*) {
        d->show();
        QTest::mouseClick(d->buApply, Qt::LeftButton);
        // Read straight after a successful apply and before the failing one.
        greyed = !d->buApply->isEnabled();
        d->fail = true;
        // OK calls Apply(), which now throws: the text ends up in a message box and the closing is
        // abandoned, so the user can correct the value and try again.
        QTest::mouseClick(d->buOk, Qt::LeftButton);
        openAfterFailure = d->isVisible();
        d->fail = false;
        QTest::mouseClick(d->buOk, Qt::LeftButton);
        return d->result();
    });
    EXPECT_EQ(d->ShowModal(), 1);
    EXPECT_TRUE(greyed);
    EXPECT_TRUE(openAfterFailure);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, QStringLiteral("Valore non ammesso"));
    // One call from Applica, one from the OK that failed and one from the OK that succeeded.
    EXPECT_EQ(d->applies, 3);
    // Left to its creator: still there to be read.
    FlushDeletes();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->result(), 1);
}

TEST_F(DialogTest, F1AsksForTheHelpOfTheFocusedControl)
{
    TestSupport::HelpRecorder help;
    std::unique_ptr<TfmQzOkCancDlg> d(QzCreateForm<TfmQzOkCancDlg>());
    d->SetFreeOnClose(false);
    d->show();
    d->activateWindow();
    // Qt delivers a shortcut only in the active window, so F1 sent any earlier could be lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
    d->buCancel->setFocus();
    QTest::keyClick(d->buCancel, Qt::Key_F1);
    EXPECT_EQ(help.Count(), 1);
}

}  // namespace

namespace {

// The real modal loop: the user's click ends it with OK, and the dialog lives until its caller has finished.
TEST_F(DialogTest, ARealModalLoopEndsWithTheButtonsResult)
{
    // For this test the runs go to the real modal window function instead of a callback.
    ModalRuns::ScopedResponder real(&ModalRunWindow::Run);
    for (const int button : {1, 2}) {
        QPointer<TfmQzOkCancDlg> d = QzCreateForm<TfmQzOkCancDlg>();
        // Queued before ShowModal(), which blocks: the click is delivered only once the modal loop
        // processes events. Passing the dialog as context cancels the call if the dialog is gone
        // by then.
        QTimer::singleShot(0, d, [&] {
            QTest::mouseClick(button == 1 ? d->buOk : d->buCancel, Qt::LeftButton);
        });
        // The loop value serves both as the button to press and as the expected result: 1 for OK,
        // 2 for Annulla.
        EXPECT_EQ(d->ShowModal(), button);
        EXPECT_FALSE(d.isNull());
        FlushDeletes();
        EXPECT_TRUE(d.isNull());
    }
}

}  // namespace

namespace {

// The three dialogs as the user sees them, saved when a screenshot folder is given.
TEST_F(DialogTest, Screenshot)
{
    const QString folder = qEnvironmentVariable("TERVALIS_SCREENSHOTS");
    std::unique_ptr<TfmQzDialog> dialogs[] = {std::unique_ptr<TfmQzDialog>(QzCreateForm<TfmQzDialog>()),
                                              std::unique_ptr<TfmQzDialog>(QzCreateForm<TfmQzOkCancDlg>()),
                                              std::unique_ptr<TfmQzDialog>(QzCreateForm<ApplyDialog>())};
    int n = 0;
    for (auto& d : dialogs) {
        d->SetFreeOnClose(false);
        d->setWindowTitle(QStringLiteral("Dialogo"));
        d->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        const QImage image = d->grab().toImage();
        // The image is in device pixels, so the dialog's size is scaled by the ratio before
        // comparing.
        EXPECT_EQ(image.size(), d->size() * image.devicePixelRatio());
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            // The counter rises only when files are saved, giving dialog_1 to dialog_3 in the
            // order of the array.
            EXPECT_TRUE(image.save(QDir(folder).filePath(QStringLiteral("dialog_%1.png").arg(++n))));
        }
    }
}

}  // namespace
