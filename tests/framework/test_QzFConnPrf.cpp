// The profile choice as the user makes it: the first profile selected on show, another chosen by keys or a click,
// Annulla choosing none. With TERVALIS_SCREENSHOT_DIR naming a folder the picture is kept there.
#include "ShellFixture.h"

#include "framework/QzFConnPrf.h"
#include "tests/support/TestHelpers.h"

#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

using ProfileChoiceTest = ShellTest;

// Opens the profile window through ShowModal and plays the user inside the callback of the modal
// run, then checks the result and the selected index once the run is over. The names below are
// handed to the window before it is shown, and the indexes in the cases refer to their order. The
// windows are told not to free themselves on closing, so the tests can still read them and then
// delete them.
const QStringList kProfiles{QStringLiteral("Docente"), QStringLiteral("Segreteria"), QStringLiteral("Dirigente")};

}  // namespace

TEST_F(ProfileChoiceTest, TheFirstProfileIsOfferedAndAnotherChosen)
{
    TestSupport::ModalRunRecorder runs;
    // Result 1 is OK and 2 is Annulla. Annulla leaves the index at 0, so a caller must look at the
    // result before using the index.
    const struct {
        const char* name;
        std::function<void(TfmQzConnPrf&)> act;
        int result;
        int index;
    } cases[] = {
        {"OK at once", [](TfmQzConnPrf& d) { QTest::mouseClick(d.buOK, Qt::LeftButton); }, 1, 0},
        {"down, then Enter",
         [](TfmQzConnPrf& d) {
             // Down moves from the preselected row 0 to row 1, and Enter in the list then accepts
             // it without a click on OK.
             QTest::keyClick(d.lbProfile, Qt::Key_Down);
             QTest::keyClick(d.lbProfile, Qt::Key_Return);
         },
         1, 1},
        {"a click on the last, then OK",
         [](TfmQzConnPrf& d) {
             // visualItemRect() is given in viewport coordinates, so the click goes to the
             // viewport and not to the list widget.
             const QPoint at = d.lbProfile->visualItemRect(d.lbProfile->item(2)).center();
             QTest::mouseClick(d.lbProfile->viewport(), Qt::LeftButton, {}, at);
             QTest::mouseClick(d.buOK, Qt::LeftButton);
         },
         1, 2},
        {"Annulla", [](TfmQzConnPrf& d) { QTest::mouseClick(d.buCancel, Qt::LeftButton); }, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* d = QzCreateForm<TfmQzConnPrf>();
        d->SetFreeOnClose(false);
        d->SetProfiles(kProfiles);
        runs.Drive([&](QObject*) {
            d->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Scelta Profilo"));
            EXPECT_EQ(d->ProfileIndex(), 0);
            EXPECT_EQ(d->buOK->text(), QStringLiteral("OK"));
            EXPECT_EQ(d->buCancel->text(), QStringLiteral("Annulla"));
            c.act(*d);
            // A window that is still open returns 0, which matches no case, so an action that
            // failed to close it shows up as a wrong result.
            return d->isVisible() ? 0 : d->result();
        });
        EXPECT_EQ(d->ShowModal(), c.result);
        EXPECT_EQ(d->ProfileIndex(), c.index);
        delete d;
    }
}

TEST_F(ProfileChoiceTest, TheWindowAsTheUserSeesIt)
{
    TestSupport::ModalRunRecorder runs;
    auto* d = QzCreateForm<TfmQzConnPrf>();
    d->SetFreeOnClose(false);
    d->SetProfiles(kProfiles);
    runs.Drive([&](QObject*) {
        d->show();
        QApplication::processEvents();
        static QTemporaryDir fallback;
        const QString folder = qEnvironmentVariableIsSet("TERVALIS_SCREENSHOT_DIR")
                                   ? qEnvironmentVariable("TERVALIS_SCREENSHOT_DIR")
                                   : fallback.path();
        EXPECT_TRUE(d->grab().save(folder + QStringLiteral("/profile_choice.png")));
        // The list fills the window above the button row.
        EXPECT_GT(d->lbProfile->height(), 100);
        // The button's position is mapped to the window because its own coordinates are relative
        // to its parent, and the two are compared in one system.
        EXPECT_LT(d->lbProfile->geometry().bottom(), d->buOK->mapTo(d, QPoint(0, 0)).y());
        QTest::mouseClick(d->buCancel, Qt::LeftButton);
        return d->result();
    });
    EXPECT_EQ(d->ShowModal(), 2);
    delete d;
}
