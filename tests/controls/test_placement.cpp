/*
 * Checks how a window's position, state and focused control go to an ini file or the registry and
 * come back, first through plain functions and then through TFormPlacement. A placement attached
 * to a form restores when the form is shown and saves when it is closed or destroyed, or when told
 * to directly. The tests therefore fill the store before showing the form and read it after the
 * form has gone. The last ones cover the links that save and load while the placement has its
 * store open, and the hook that fixes or limits the form's size.
 */
#include "controls/AppUtils.h"
#include "controls/Placemnt.h"
#include "controls/RxHook.h"
#include "tests/controls/ControlsFixture.h"

#include "platform/IniFile.h"
#include "platform/Registry.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

// Q_OBJECT gives the class a name of its own at run time. Without it className() would say
// QWidget, and the TfmMain sections expected below would not be found. As the class lives in a
// .cpp file, the moc output is included at the end.
class TfmMain : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};

namespace {

// Each test gets a new fixture and so a new temporary folder, which QTemporaryDir removes
// afterwards. No stored key passes from one test to the next.
class PlacementTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // Puts the registry store in the temporary folder as well, so the tests leave the user's
        // own settings alone.
        RegistryStore::SetFolder(dir.filePath(QStringLiteral("registry")));
        iniPath = dir.filePath(QStringLiteral("placement.ini"));
    }
    QTemporaryDir dir;
    QString iniPath;
};

// A form's section is its class name. A widget inside adds its own name directly, with the panels
// between left out, so Grid1 on Panel1 gives TfmMainGrid1; an object that is no widget adds its
// name after a dot. An object without a parent has only its own name, and null gives an empty
// section.
TEST_F(PlacementTest, DefaultSections)
{
    TfmMain form;
    QWidget panel(&form);
    panel.setObjectName(QStringLiteral("Panel1"));
    QWidget grid(&panel);
    grid.setObjectName(QStringLiteral("Grid1"));
    QObject component(&form);
    component.setObjectName(QStringLiteral("Comp1"));
    QObject loose;
    loose.setObjectName(QStringLiteral("Loose"));
    QWidget bare;
    bare.setObjectName(QStringLiteral("Bare"));
    QWidget child(&bare);
    child.setObjectName(QStringLiteral("Child"));

    EXPECT_EQ(DefaultStorageSection(nullptr), QString());
    EXPECT_EQ(DefaultStorageSection(&form), QStringLiteral("TfmMain"));
    EXPECT_EQ(DefaultStorageSection(&grid), QStringLiteral("TfmMainGrid1"));
    EXPECT_EQ(DefaultStorageSection(&component), QStringLiteral("TfmMain.Comp1"));
    EXPECT_EQ(DefaultStorageSection(&loose), QStringLiteral("Loose"));
    EXPECT_EQ(DefaultStorageSection(&child), QStringLiteral("QWidgetChild"));  // a top-level widget is a form
}

TEST_F(PlacementTest, QuotedValuesReadBackUnchanged)
{
    TIniFile ini(iniPath);
    TRegIniFile reg(QStringLiteral("Software\\Tervalis\\Test"));
    // Outer quotes are the risky part, as ini readers commonly strip a matching pair. The single
    // quote mark is the edge case: it both begins and ends the text without being a pair.
    const QString values[] = {QStringLiteral("\"tra virgolette\""), QStringLiteral("'apici'"),
                              QStringLiteral("\""), QStringLiteral("semplice")};
    for (const QString& v : values) {
        StoreWriteString(&ini, QStringLiteral("S"), QStringLiteral("K"), v);
        EXPECT_EQ(StoreReadString(&ini, QStringLiteral("S"), QStringLiteral("K"), {}), v) << v.toStdString();
        StoreWriteString(&reg, QStringLiteral("S"), QStringLiteral("K"), v);
        // Read straight from the registry, past StoreReadString, to show that nothing is added to
        // the stored text there. For the ini file only the round trip is checked.
        EXPECT_EQ(reg.ReadString(QStringLiteral("S"), QStringLiteral("K"), {}), v);  // written unchanged
    }
    // No store: defaults, and writes go nowhere.
    EXPECT_EQ(StoreReadString({}, QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(StoreReadInteger({}, QStringLiteral("S"), QStringLiteral("K"), 7), 7);
    StoreWriteString({}, QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("x"));
}

TEST_F(PlacementTest, KeysWrittenAndReadBack)
{
    TfmMain form;
    form.setGeometry(120, 90, 300, 200);
    TIniFile ini(iniPath);
    SaveWindowPlacement(&form, &ini, QStringLiteral("F"));
    const QString suffix = ScreenSizeSuffix();
    // Stored as left, top, right, bottom, with the far edges just outside the window: 120 + 300 =
    // 420 and 90 + 200 = 290. The same text goes under a second key that carries the screen size.
    EXPECT_EQ(ini.ReadString(QStringLiteral("F"), QStringLiteral("NormPos")), QStringLiteral("120,90,420,290"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("F"), QStringLiteral("NormPos") + suffix),
              QStringLiteral("120,90,420,290"));
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("F"), QStringLiteral("MinMaxPos")));
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("F"), QStringLiteral("MinMaxPos") + suffix));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("F"), QStringLiteral("Flags"), -1), 0);
    // A normal window is stored as 1; the tests below use 2 for minimized and 3 for maximized.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("F"), QStringLiteral("ShowCmd"), -1), 1);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("F"), QStringLiteral("PixelsPerInch"), -1), ScreenPixelsPerInch());

    TfmMain other;
    // Starts with another geometry, so a match afterwards can only come from the store.
    other.setGeometry(0, 0, 100, 100);
    RestoreWindowPlacement(&other, &ini, QStringLiteral("F"), true, true);
    EXPECT_EQ(other.geometry(), QRect(120, 90, 300, 200));
    EXPECT_EQ(other.windowState(), Qt::WindowNoState);
}

TEST_F(PlacementTest, ScreenSizeKeyWinsOverThePlainOne)
{
    TfmMain form;
    form.setGeometry(0, 0, 100, 100);
    TIniFile ini(iniPath);
    ini.WriteString(QStringLiteral("F"), QStringLiteral("NormPos"), QStringLiteral("10,20,210,120"));
    ini.WriteString(QStringLiteral("F"), QStringLiteral("NormPos(1x1)"), QStringLiteral("1,1,2,2"));
    // Saved on another screen only: the plain key.
    RestoreWindowPlacement(&form, &ini, QStringLiteral("F"), true, false);
    EXPECT_EQ(form.geometry(), QRect(10, 20, 200, 100));
    // Blanks separate the numbers as well as commas do. The key for the present screen now exists
    // and wins, giving 130 - 30 = 100 by 90 - 40 = 50.
    ini.WriteString(QStringLiteral("F"), QStringLiteral("NormPos") + ScreenSizeSuffix(), QStringLiteral("30 40 130 90"));
    RestoreWindowPlacement(&form, &ini, QStringLiteral("F"), true, false);
    EXPECT_EQ(form.geometry(), QRect(30, 40, 100, 50));
}

TEST_F(PlacementTest, OtherResolutionRestoresStateButNotPosition)
{
    TfmMain form;
    form.setGeometry(5, 5, 100, 100);
    TIniFile ini(iniPath);
    ini.WriteString(QStringLiteral("F"), QStringLiteral("NormPos"), QStringLiteral("10,20,210,120"));
    // A position saved at another pixel density does not fit this screen, so it is skipped while
    // the window state is still applied.
    ini.WriteInteger(QStringLiteral("F"), QStringLiteral("PixelsPerInch"), ScreenPixelsPerInch() + 24);
    ini.WriteInteger(QStringLiteral("F"), QStringLiteral("ShowCmd"), 3);
    // Given the form as parent, so it is deleted along with it.
    SetMainForm(new QWidget(&form));  // another form is the main one
    RestoreWindowPlacement(&form, &ini, QStringLiteral("F"), true, true);
    EXPECT_EQ(form.geometry(), QRect(5, 5, 100, 100));
    EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
}

TEST_F(PlacementTest, UnreadableValuesKeepTheCurrentOnes)
{
    TfmMain form;
    form.setGeometry(5, 6, 100, 100);
    TIniFile ini(iniPath);
    ini.WriteString(QStringLiteral("F"), QStringLiteral("NormPos"), QStringLiteral("x,50"));
    RestoreWindowPlacement(&form, &ini, QStringLiteral("F"), true, false);
    // Each number is read on its own and a bad or absent one keeps the current edge. Left stays 5,
    // top becomes 50, right stays 105 and bottom 106, so the height shrinks to 106 - 50 = 56.
    EXPECT_EQ(form.geometry(), QRect(5, 50, 100, 56));
}

TEST_F(PlacementTest, MainFormStoredMinimizedIsMinimizedAfterShowing)
{
    TfmMain form;
    TIniFile ini(iniPath);
    ini.WriteInteger(QStringLiteral("F"), QStringLiteral("ShowCmd"), 2);
    form.show();
    RestoreWindowPlacement(&form, &ini, QStringLiteral("F"), false, true);
    // Not yet minimized: the change is posted to the event loop and takes effect only when the two
    // calls below let it run.
    EXPECT_FALSE(form.windowState() & Qt::WindowMinimized);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(form.windowState() & Qt::WindowMinimized);
}

TEST_F(PlacementTest, ShowRestoresAndCloseSaves)
{
    TfmMain form;
    form.setGeometry(50, 60, 200, 150);
    auto* edit = new QLineEdit(&form);
    edit->setObjectName(QStringLiteral("edNome"));
    auto* other = new QLineEdit(&form);
    other->setObjectName(QStringLiteral("edAltro"));
    other->move(0, 40);
    auto* placement = new TFormPlacement(&form);
    placement->SetIniFileName(iniPath);
    placement->Options |= fpActiveControl;
    int saves = 0, restores = 0;
    placement->OnSavePlacement = [&] { ++saves; };
    placement->OnRestorePlacement = [&] { ++restores; };
    EXPECT_EQ(placement->IniSection(), QStringLiteral("TfmMain"));

    // Written before the form is shown, because showing is what triggers the restore.
    TIniFile ini(iniPath);
    ini.WriteString(QStringLiteral("TfmMain"), QStringLiteral("NormPos"), QStringLiteral("70,80,370,280"));
    ini.WriteString(QStringLiteral("TfmMain"), QStringLiteral("ActiveControl"), QStringLiteral("edAltro"));
    form.show();
    // Focus is settled only in an active window, so the form is activated before its focus widget
    // is checked.
    QApplication::setActiveWindow(&form);
    EXPECT_EQ(restores, 1);
    EXPECT_TRUE(placement->Restored());
    EXPECT_EQ(form.geometry(), QRect(70, 80, 300, 200));
    EXPECT_EQ(form.focusWidget(), other);

    form.setGeometry(10, 20, 320, 240);
    edit->setFocus();
    EXPECT_TRUE(form.close());
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(ini.ReadString(QStringLiteral("TfmMain"), QStringLiteral("NormPos")), QStringLiteral("10,20,330,260"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("TfmMain"), QStringLiteral("ActiveControl")), QStringLiteral("edNome"));
    // By the time a closed form is saved it counts as no longer visible. A form destroyed while on
    // screen stores 1 instead.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("TfmMain"), QStringLiteral("Visible"), -1), 0);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("TfmMain"), QStringLiteral("FormVersion"), -1), 0);
}

// A form that refuses to close the first time.
class Stubborn : public QWidget {
public:
    bool refuse = true;

protected:
    void closeEvent(QCloseEvent* e) override
    {
        if (refuse)
            e->ignore();
        else
            QWidget::closeEvent(e);
    }
};

TEST_F(PlacementTest, RefusedCloseSavesNothing)
{
    Stubborn form;
    auto* placement = new TFormPlacement(&form);
    placement->SetIniFileName(iniPath);
    int saves = 0;
    placement->OnSavePlacement = [&] { ++saves; };
    form.show();
    EXPECT_FALSE(form.close());
    // Lets the event loop run, so a save that was merely put off by the refused close would be
    // counted here.
    QCoreApplication::processEvents();
    EXPECT_EQ(saves, 0);
    form.hide();  // a plain hide is no close
    EXPECT_EQ(saves, 0);
    form.show();
    form.refuse = false;
    EXPECT_TRUE(form.close());
    EXPECT_EQ(saves, 1);
}

TEST_F(PlacementTest, NothingRestoredNothingSaved)
{
    TIniFile ini(iniPath);
    {
        TfmMain form;
        auto* placement = new TFormPlacement(&form);
        placement->SetIniFileName(iniPath);
        // Nothing has been restored yet, so with Active on the save is skipped. Otherwise a form
        // that was never shown could overwrite good stored values with its defaults.
        placement->SavePlacement();
        EXPECT_FALSE(placement->Saved());
    }  // never shown: destroying it saves nothing either
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("TfmMain")));

    TfmMain form;
    auto* placement = new TFormPlacement(&form);
    placement->SetIniFileName(iniPath);
    // With Active off the placement no longer waits for a restore, and an explicit save goes
    // through.
    placement->Active = false;
    placement->SavePlacement();  // explicitly, with Active off
    EXPECT_TRUE(placement->Saved());
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("TfmMain"), QStringLiteral("NormPos")));
}

TEST_F(PlacementTest, HigherVersionIgnoresTheStoreButSavesAgain)
{
    TIniFile ini(iniPath);
    ini.WriteInteger(QStringLiteral("TfmMain"), QStringLiteral("FormVersion"), 1);
    ini.WriteString(QStringLiteral("TfmMain"), QStringLiteral("NormPos"), QStringLiteral("70,80,370,280"));
    TfmMain form;
    form.setGeometry(10, 10, 100, 100);
    auto* placement = new TFormPlacement(&form);
    placement->SetIniFileName(iniPath);
    // Higher than the stored 1, so the old position is taken as out of date and not applied.
    placement->Version = 2;
    int restores = 0;
    placement->OnRestorePlacement = [&] { ++restores; };
    form.show();
    EXPECT_EQ(restores, 0);
    // The form counts as restored although nothing was read and no event was raised. Without this
    // the close below would save nothing and the old version would stay in the store for good.
    EXPECT_TRUE(placement->Restored());
    EXPECT_EQ(form.geometry(), QRect(10, 10, 100, 100));
    form.close();
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("TfmMain"), QStringLiteral("FormVersion"), 0), 2);
    EXPECT_EQ(ini.ReadString(QStringLiteral("TfmMain"), QStringLiteral("NormPos")), QStringLiteral("10,10,110,110"));
}

TEST_F(PlacementTest, DestroyedFormSavesWithVisible)
{
    TIniFile ini(iniPath);
    {
        TfmMain form;
        form.setGeometry(15, 25, 100, 100);
        auto* placement = new TFormPlacement(&form);
        placement->SetIniFileName(iniPath);
        form.show();
    }
    // The form leaves its block while still shown and without a close, so destruction does the
    // saving and Visible is 1.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("TfmMain"), QStringLiteral("Visible"), -1), 1);
    EXPECT_EQ(ini.ReadString(QStringLiteral("TfmMain"), QStringLiteral("NormPos")), QStringLiteral("15,25,115,125"));
}

TEST_F(PlacementTest, RegistryStore)
{
    TfmMain form;
    form.setGeometry(40, 50, 200, 100);
    auto* placement = new TFormPlacement(&form);
    placement->UseRegistry = true;
    // With UseRegistry on, the name is a registry key path and not a file.
    placement->SetIniFileName(QStringLiteral("Software\\Tervalis\\Forme"));
    placement->SetIniSection(QStringLiteral("Principale"));
    // Lets the explicit save work for a form that is never shown.
    placement->Active = false;
    placement->SavePlacement();
    TRegIniFile reg(QStringLiteral("Software\\Tervalis\\Forme"));
    EXPECT_EQ(reg.ReadString(QStringLiteral("Principale"), QStringLiteral("NormPos"), {}),
              QStringLiteral("40,50,240,150"));
    EXPECT_EQ(placement->ReadStoredInteger(QStringLiteral("ShowCmd"), -1), 1);

    placement->WriteStoredString(QStringLiteral("Altro"), QStringLiteral("Chiave"), QStringLiteral("\"v\""));
    EXPECT_EQ(placement->ReadStoredString(QStringLiteral("Altro"), QStringLiteral("Chiave"), {}),
              QStringLiteral("\"v\""));

    // A second form with its own placement but the same key and section, so it takes over what the
    // first one saved.
    TfmMain second;
    auto* again = new TFormPlacement(&second);
    again->UseRegistry = true;
    again->SetIniFileName(QStringLiteral("Software\\Tervalis\\Forme"));
    again->SetIniSection(QStringLiteral("Principale"));
    again->RestorePlacement();
    EXPECT_EQ(second.geometry(), QRect(40, 50, 200, 100));
}

TEST_F(PlacementTest, LinksShareTheStore)
{
    TfmMain form;
    auto* placement = new TFormPlacement(&form);
    placement->SetIniFileName(iniPath);
    placement->Active = false;
    TIniLink link;
    EXPECT_EQ(link.SectionPrefix(), QString());
    EXPECT_TRUE(link.StoreObject().IsNull());
    link.SetStorage(placement);
    // The form's default section does not count here: the prefix stays empty until a section is
    // set explicitly, and then ends in a backslash so that a link's own name can follow.
    EXPECT_EQ(link.SectionPrefix(), QString());  // no section of its own
    placement->SetIniSection(QStringLiteral("Voti"));
    EXPECT_EQ(link.SectionPrefix(), QStringLiteral("Voti\\"));
    link.SaveHandler = [&] {
        // The placement calls this handler in the middle of its save, when the store is open. A
        // failed ASSERT leaves only the handler, but the test is still marked as failed.
        ASSERT_FALSE(link.StoreObject().IsNull());
        StoreWriteString(link.StoreObject(), link.SectionPrefix() + QStringLiteral("Griglia"),
                         QStringLiteral("Colonna1"), QStringLiteral("1 80 1"));
    };
    QString loaded;
    link.LoadHandler = [&] {
        loaded = StoreReadString(link.StoreObject(), link.SectionPrefix() + QStringLiteral("Griglia"),
                                 QStringLiteral("Colonna1"), {});
    };
    // Saving runs SaveHandler and restoring runs LoadHandler, so the text must pass through the
    // file to arrive in loaded.
    placement->SavePlacement();
    placement->RestorePlacement();
    EXPECT_EQ(loaded, QStringLiteral("1 80 1"));
    EXPECT_TRUE(link.StoreObject().IsNull());  // the store is open only while saving or loading
}

TEST_F(PlacementTest, PreventResizeFixesTheSizeAndDropsMaximize)
{
    TfmMain form;
    form.resize(300, 200);
    auto* placement = new TFormPlacement(&form);
    placement->SetIniFileName(iniPath);
    // The hook exists only while there is something to enforce, here the fixed size; it goes again
    // once that is turned off.
    EXPECT_EQ(placement->WindowHook(), nullptr);
    placement->SetPreventResize(true);
    ASSERT_NE(placement->WindowHook(), nullptr);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Equal minimum and maximum sizes are what keep the user from resizing the window. Qt needs
    // CustomizeWindowHint to leave out the maximize button.
    EXPECT_EQ(form.minimumSize(), form.size());
    EXPECT_EQ(form.maximumSize(), form.size());
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(form.windowFlags() & Qt::CustomizeWindowHint);

    placement->SetPreventResize(false);
    EXPECT_EQ(placement->WindowHook(), nullptr);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(form.minimumSize(), QSize(0, 0));
    // Changing the flags of a shown widget hides it in Qt, so the placement has to show the form
    // again.
    EXPECT_TRUE(form.isVisible());
}

TEST_F(PlacementTest, MinMaxInfoLimitsTheSize)
{
    TfmMain form;
    form.resize(300, 200);
    auto* placement = new TFormPlacement(&form);
    placement->SetIniFileName(iniPath);
    // Setting a limit is enough to install the hook. Only the limits that are set apply: here the
    // smallest width and the greatest height.
    placement->MinMaxInfo().SetValue(TWinMinMaxInfo::MinTrackWidth, 250);
    placement->MinMaxInfo().SetValue(TWinMinMaxInfo::MaxTrackHeight, 400);
    ASSERT_NE(placement->WindowHook(), nullptr);
    form.show();
    EXPECT_EQ(form.minimumWidth(), 250);
    EXPECT_EQ(form.maximumHeight(), 400);
    form.resize(100, 900);
    // Each side is held by its own limit: 100 is raised to 250 and 900 is cut to 400.
    EXPECT_EQ(form.size(), QSize(250, 400));
    TWinMinMaxInfo none;
    // Assigning an empty set clears both limits at once, which removes the hook and frees the
    // form's size.
    placement->MinMaxInfo().Assign(none);
    EXPECT_EQ(placement->WindowHook(), nullptr);
    EXPECT_EQ(form.minimumWidth(), 0);
}

}  // namespace

#include "test_placement.moc"
