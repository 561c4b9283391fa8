// The about box, the library-versions window, the details window and the splash, shown headless.
#include "framework/QzFAbout.h"

#include "InstallFixture.h"
#include "framework/QzCLink.h"
#include "framework/QzFBPLInfo.h"
#include "framework/QzFDetails.h"
#include "framework/QzFSplash.h"
#include "framework/QzUForms.h"
#include "framework/QzUMessages.h"
#include "platform/Clock.h"
#include "platform/VersionInfo.h"
#include "tests/support/TestHelpers.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <memory>

#include <gtest/gtest.h>

namespace {

// Opens the windows on a test installation, finds their labels and buttons by object name, and
// compares texts and pictures with values read from the image library and the build's version
// block. WindowsTest fixes the clock and clears the splash's static delay override around its
// tests, and LibraryVersionsTest adds files to the library folder before a window lists them.
// Modal windows are driven by callbacks registered before the click or call that opens them, so
// what a callback sees has to be copied out before the window is gone. Text turns a missing label
// into a readable marker, so the comparison fails instead of dereferencing null.
QString Text(const QWidget& window, const char* name)
{
    auto* label = window.findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

// Both sides of a picture comparison go through ARGB32, because QImage treats images of different
// formats as unequal even when their pixels match. A missing label gives a null image.
QImage Pixmap(const QWidget& window, const char* name)
{
    auto* label = window.findChild<QLabel*>(QLatin1String(name));
    return label ? label->pixmap().toImage().convertToFormat(QImage::Format_ARGB32) : QImage();
}

// Grabs the window into a PNG: into $TERVALIS_SCREENSHOT_DIR when set (to look at), else a temporary folder.
QImage QzFAboutGrab(QWidget& window, const QString& name)
{
    const QImage shot = window.grab().toImage();
    // Static, so the folder lasts until the process ends and every grab without the variable
    // shares it; the QTemporaryDir then removes it.
    static QTemporaryDir fallback;
    const QString folder = qEnvironmentVariableIsSet("TERVALIS_SCREENSHOT_DIR")
                               ? qEnvironmentVariable("TERVALIS_SCREENSHOT_DIR")
                               : fallback.path();
    // The folder is printed on failure because a variable naming a folder that does not exist
    // makes save() return false.
    EXPECT_TRUE(shot.save(folder + u'/' + name + QStringLiteral(".png"))) << folder.toStdString();
    // On a real display (under Xvfb) also what the screen shows, the window where it was placed.
    if (qEnvironmentVariableIsSet("TERVALIS_SCREENSHOT_DIR") && QGuiApplication::platformName() != u"offscreen")
        if (QScreen* screen = window.screen()) {
            // Gives the window system time to map and paint the window; a screen grab reads what
            // is displayed, unlike grab(), which renders the widget itself.
            QTest::qWait(200);
            screen->grabWindow(0).save(folder + u'/' + name + QStringLiteral("-screen.png"));
        }
    return shot;
}

QImage LibraryBitmap(const QString& file, const char* name)
{
    // A library that does not open gives a null image, so a test that relies on the picture should
    // first check that it is not null, as the splash test does.
    const auto library = ImageLibrary::Open(file);
    return library ? library->Bitmap(QString::fromLatin1(name)).convertToFormat(QImage::Format_ARGB32) : QImage();
}

class WindowsTest : public InstallTest {
protected:
    void SetUp() override
    {
        InstallTest::SetUp();
        Clock::Set(QDateTime(QDate(2026, 3, 15), QTime(10, 0)));
    }
    void TearDown() override
    {
        // The override is static and would outlast the test that set it. Resetting it here covers
        // a test that stops before its own reset; -1 means no override.
        TfmQzSplash::SetDelayOverride(-1);
        InstallTest::TearDown();
    }
};

TEST_F(WindowsTest, TheAboutBoxShowsTheProgramsTexts)
{
    InstallBuiltLibrary();
    TQzLink link;
    // The area has to be set before the box is created, since the logo is already chosen when
    // CreateAboutBox returns.
    link.SetAreaType(xayAlunni);
    std::unique_ptr<TfmQzAbout> box(link.CreateAboutBox());
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));

    const QHash<QString, QString> build = VersionInfo::BuildBlock();
    const QString fileVersion = build.value(VersionInfo::StringPath(QStringLiteral("FileVersion")));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Informazioni su Tervalis"));
    EXPECT_EQ(Text(*box, "laProductName"), QStringLiteral("Tervalis"));
    EXPECT_EQ(Text(*box, "laVersionCaption"), QStringLiteral("Versione del programma:"));
    EXPECT_EQ(Text(*box, "laVersion"),
              fileVersion.left(fileVersion.lastIndexOf(u'.')) + QStringLiteral(" - ") + TQzLink::ProgramFileDate());
    EXPECT_EQ(Text(*box, "laDBVersionCaption"), QStringLiteral("Versione del database:"));
    // This fixture sets no SQL connection, so the label falls back to its fixed text.
    EXPECT_EQ(Text(*box, "laDBVersion"), QStringLiteral("Non connesso al database"));
    EXPECT_EQ(Text(*box, "laCopyright"),
              QStringLiteral("Copyright \u00A9 2003-2026 NorvaCorlano. Tutti i diritti riservati."));
    EXPECT_EQ(Text(*box, "laSite"), QStringLiteral("Sede di produzione: Italia"));
    auto* ok = box->findChild<QPushButton*>(QStringLiteral("buOK"));
    // Stops the test here on a missing button, since the lines below dereference the pointer.
    ASSERT_TRUE(ok);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(box->findChild<QPushButton*>(QStringLiteral("buDetails"))->text(), QStringLiteral("&Dettagli..."));
    EXPECT_EQ(box->findChild<QPushButton*>(QStringLiteral("buVersions"))->text(), QStringLiteral("&Versioni..."));
    // The area's logo from the image library.
    EXPECT_EQ(Pixmap(*box, "imLogo"), LibraryBitmap(LibraryFile(), "QZABOUTLOGO_ALUNNI"));

    const QImage shot = QzFAboutGrab(*box, QStringLiteral("about"));
    // A grab is measured in device pixels: at a ratio of 2 the 540 by 260 box gives an image of
    // 1080 by 520.
    EXPECT_EQ(shot.size(), QSize(540, 260) * shot.devicePixelRatio());
    EXPECT_EQ(box->size(), QSize(540, 260));

    // OK closes the box.
    QTest::mouseClick(ok, Qt::LeftButton);
    // The box only hides. The unique_ptr still owns it, so its result can be read afterwards.
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(box->result(), QDialog::Accepted);
}

TEST_F(WindowsTest, TheLogoFollowsTheAreaAndOtherwiseStaysAsDesigned)
{
    const QImage designed = TfmQzAbout::DesignedLogo().convertToFormat(QImage::Format_ARGB32);
    struct Case {
        TQzAreaType area;
        bool library;
        const char* logo;  // the library's bitmap, or none for the designed logo
    } cases[] = {
        {xayPersonale, true, "QZABOUTLOGO_PERSONALE"},
        {xayOrganizzazione, true, "QZABOUTLOGO_ORGANIZZAZIONE"},
        {xayNone, true, nullptr},       // "QZABOUTLOGO_" is no picture of the library
        {xayAlunni, false, nullptr},    // without the library, no error either
    };
    for (const Case& c : cases) {
        // Each case starts from an empty place, otherwise the case without a library would find
        // the one installed by the case before.
        QFile::remove(LibraryFile());
        if (c.library)
            InstallBuiltLibrary();
        TQzLink link;
        link.SetAreaType(c.area);
        std::unique_ptr<TfmQzAbout> box(link.CreateAboutBox());
        // The expected picture is read from the built library, not the installed copy, so it does
        // not depend on the installation the box itself uses.
        const QImage expected = c.logo ? LibraryBitmap(BuiltLibrary(), c.logo) : designed;
        EXPECT_EQ(Pixmap(*box, "imLogo"), expected) << c.area;
    }
}

TEST_F(WindowsTest, ExecuteShowsTheBoxModally)
{
    InstallBuiltLibrary();
    TQzLink link;
    link.SetAreaType(xayAlunni);
    TestSupport::ModalRunRecorder runs;
    QString title;
    // The callback takes the user's place during the modal run, and the value it returns is the
    // result of that run. It must be registered before Execute(), which does not return until the
    // run is over.
    runs.Drive([&title](QObject* window) {
        auto* box = qobject_cast<TfmQzAbout*>(window);
        EXPECT_TRUE(box);
        // The open box can be found by its class during the run; the same search after Execute()
        // must give null, which shows that Execute() freed it.
        EXPECT_EQ(FindFormOfClass<TfmQzAbout>(), box);
        title = box ? box->windowTitle() : QString();
        return int(MessageBoxes::mrOk);
    });
    EXPECT_TRUE(link.Execute());
    EXPECT_EQ(runs.Classes(), QList<QString>({QStringLiteral("TfmQzAbout")}));
    EXPECT_EQ(title, QStringLiteral("Informazioni su Tervalis"));
    EXPECT_EQ(FindFormOfClass<TfmQzAbout>(), nullptr);  // released
}

TEST_F(WindowsTest, DetailsNeedTheDatabase)
{
    // Must exist before the click, because it catches the message box that the failing details
    // button raises.
    TestSupport::MessageBoxRecorder boxes;
    TQzLink link;
    std::unique_ptr<TfmQzAbout> box(link.CreateAboutBox());
    box->show();
    QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("buDetails")), Qt::LeftButton);
    // An ASSERT, because Last() needs at least one recorded box.
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, QStringLiteral("SQLConnection property required for this operation"));
    EXPECT_EQ(FindFormOfClass<TfmQzDetails>(), nullptr);
    // The error ends only the details request; the about box stays open for the user.
    EXPECT_TRUE(box->isVisible());
}

TEST_F(WindowsTest, VersionsListTheLibraries)
{
    InstallBuiltLibrary();
    TQzLink link;
    std::unique_ptr<TfmQzAbout> box(link.CreateAboutBox());
    box->show();
    TestSupport::ModalRunRecorder runs;
    QStringList roots;
    runs.Drive([&roots](QObject* window) {
        auto* versions = qobject_cast<TfmBPLInfo*>(window);
        EXPECT_TRUE(versions);
        if (versions) {
            EXPECT_EQ(versions->windowTitle(), QStringLiteral("Versione delle librerie"));
            // The names are gathered while the window is open, since it no longer exists once the
            // click below returns.
            for (int i = 0; i < versions->Tree()->topLevelItemCount(); ++i)
                roots.append(versions->Tree()->topLevelItem(i)->text(0));
        }
        return int(MessageBoxes::mrCancel);
    });
    QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("buVersions")), Qt::LeftButton);
    EXPECT_EQ(runs.Count(), 1);
    EXPECT_EQ(roots, QStringList({QStringLiteral("QzLCommon")}));
    EXPECT_EQ(FindFormOfClass<TfmBPLInfo>(), nullptr);  // freed after its run
}

// ---- library versions ----

class LibraryVersionsTest : public WindowsTest {
protected:
    // Writes a file whose content is no library at all: its name can be listed, but there are no
    // version texts to read. A failing ASSERT leaves only this helper, and the calling test goes
    // on.
    void Touch(const QString& name)
    {
        QFile file(LibDir() + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("package");
    }
    // Reads the value column of the property table from top to bottom. Every row must have an item
    // in column 1, even a blank one, since it is dereferenced unchecked.
    static QStringList Rows(const TfmBPLInfo& window)
    {
        QStringList rows;
        for (int row = 0; row < window.Properties()->rowCount(); ++row)
            rows.append(window.Properties()->item(row, 1)->text());
        return rows;
    }
};

TEST_F(LibraryVersionsTest, NamesSplitIntoLibraryVersionAndExtension)
{
    // The extension is what follows the last dot, and the version what follows the last hyphen
    // before it. "a-b-c.x.dll" first gives up "dll", then "a-b-c.x" splits into "a-b" and "c.x".
    // Without a hyphen the version is empty, and a leading hyphen leaves the name empty.
    const char* cases[][4] = {
        {"rtl-7.0.bpl", "rtl", "7.0", "bpl"},
        {"QzLCommon.dll", "QzLCommon", "", "dll"},
        {"noextension", "noextension", "", ""},
        {"a-b-c.x.dll", "a-b", "c.x", "dll"},
        {"-1.bpl", "", "1", "bpl"},
    };
    for (const auto& c : cases) {
        QString name, version, extension;
        TfmBPLInfo::SplitLibraryName(QString::fromLatin1(c[0]), name, version, extension);
        EXPECT_EQ(name, QString::fromLatin1(c[1])) << c[0];
        EXPECT_EQ(version, QString::fromLatin1(c[2])) << c[0];
        EXPECT_EQ(extension, QString::fromLatin1(c[3])) << c[0];
    }
    // Upper and lower case extensions are both recognised: "BPL" here, "dll" below. An extension
    // outside the known ones gets the unknown type text.
    EXPECT_EQ(TfmBPLInfo::TypeName(QStringLiteral("BPL")), QStringLiteral("Borland Package Library (BPL)"));
    EXPECT_EQ(TfmBPLInfo::TypeName(QStringLiteral("dll")), QStringLiteral("Dynamic Link Library (DLL)"));
    EXPECT_EQ(TfmBPLInfo::TypeName(QStringLiteral("so")), QStringLiteral("Tipo sconosciuto"));
}

TEST_F(LibraryVersionsTest, EachLibraryIsARootWithItsVersions)
{
    InstallBuiltLibrary();
    Touch(QStringLiteral("qzpkg-1.0.bpl"));
    Touch(QStringLiteral("qzpkg-1.1.bpl"));
    // Has an extension the window does not list, so the count of roots below must stay at two.
    Touch(QStringLiteral("readme.txt"));
    TfmBPLInfo window;
    window.show();
    QTreeWidget* tree = window.Tree();
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    // Each new root goes to the top: the packages were listed first.
    QTreeWidgetItem* common = tree->topLevelItem(0);
    QTreeWidgetItem* package = tree->topLevelItem(1);
    EXPECT_EQ(common->text(0), QStringLiteral("QzLCommon"));
    EXPECT_EQ(package->text(0), QStringLiteral("qzpkg"));
    // The two package files differ only in the version part of their names, so they share one root
    // with a child for each version.
    ASSERT_EQ(package->childCount(), 2);
    EXPECT_EQ(package->child(0)->text(0), QStringLiteral("versione 1.0"));
    EXPECT_EQ(package->child(1)->text(0), QStringLiteral("versione 1.1"));
    ASSERT_EQ(common->childCount(), 1);
    // QzLCommon has no version in its file name, so only the prefix with its trailing space
    // remains.
    EXPECT_EQ(common->child(0)->text(0), QStringLiteral("versione "));
    // QStringList(5) is five empty strings: with nothing selected the rows are there but blank.
    EXPECT_EQ(Rows(window), QStringList(5));

    tree->setCurrentItem(common->child(0));
    const QHash<QString, QString> build = VersionInfo::BuildBlock();
    // Here the file version appears with all its parts, while the about box cuts the last one off.
    EXPECT_EQ(Rows(window), QStringList({QStringLiteral("Dynamic Link Library (DLL)"),
                                         build.value(VersionInfo::StringPath(QStringLiteral("FileVersion"))),
                                         QStringLiteral("Immagini comuni del framework"),
                                         build.value(VersionInfo::StringPath(QStringLiteral("LegalCopyright"))),
                                         QStringLiteral("Italia")}));
    QzFAboutGrab(window, QStringLiteral("library-versions"));

    // A package without version texts shows none, not those of the library selected before.
    tree->setCurrentItem(package->child(1));
    // The type still shows because it follows from the extension alone; the other four rows would
    // need texts inside the file.
    EXPECT_EQ(Rows(window), QStringList({QStringLiteral("Borland Package Library (BPL)"), QString(), QString(),
                                         QString(), QString()}));
    tree->setCurrentItem(package);
    // A root stands for a name and not for one file, so selecting it blanks the type as well.
    EXPECT_EQ(Rows(window), QStringList(5));
}

TEST_F(LibraryVersionsTest, LongNamesAreKeptWhole)
{
    // A name of 32 characters, and 44 with "-2024.10.dll" behind it, must come back uncut both in
    // the tree and when the file is opened for its version.
    const QString name = QStringLiteral("LibreriaDalNomeMoltoLungoDavvero");
    ImageLibraryWriter writer;
    writer.SetVersionValue(VersionInfo::StringPath(QStringLiteral("FileVersion")), QStringLiteral("3.2.1.0"));
    ASSERT_TRUE(writer.Save(LibDir() + name + QStringLiteral("-2024.10.dll")));
    TfmBPLInfo window;
    ASSERT_EQ(window.Tree()->topLevelItemCount(), 1);
    QTreeWidgetItem* root = window.Tree()->topLevelItem(0);
    EXPECT_EQ(root->text(0), name);
    window.Tree()->setCurrentItem(root->child(0));
    // Row 1 comes from the version value stored in the file, not from the 2024.10 in its name.
    EXPECT_EQ(Rows(window).at(1), QStringLiteral("3.2.1.0"));
}

TEST_F(LibraryVersionsTest, AMissingFolderListsNothing)
{
    // The folder goes before the window is built, because the constructor already fills the tree;
    // none of these tests needs show() for that.
    QDir(LibDir()).removeRecursively();
    TfmBPLInfo window;
    EXPECT_EQ(window.Tree()->topLevelItemCount(), 0);
}

// ---- splash ----

TEST_F(WindowsTest, TheSplashShowsItsPictureInAFramedPanel)
{
    InstallBuiltLibrary();
    const QImage picture = LibraryBitmap(LibraryFile(), "QZSPLASH");
    // Two null images compare equal, so without this check a library lacking the picture would let
    // the comparison below pass.
    ASSERT_FALSE(picture.isNull());
    TfmQzSplash splash;
    splash.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
    EXPECT_GT(splash.BorderWidth(), 0);
    // The border counts on both sides: a width of 3 adds 6 to the picture's width and 6 to its
    // height.
    EXPECT_EQ(splash.size(), picture.size() + QSize(2, 2) * splash.BorderWidth());
    EXPECT_EQ(Pixmap(splash, "imSplash"), picture);
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::FramelessWindowHint));

    const QImage shot = QzFAboutGrab(splash, QStringLiteral("splash")).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(shot.size(), splash.size() * shot.devicePixelRatio());
    // The picture sits inside the border.
    const int b = splash.BorderWidth();
    // Shifting by the border finds the same point of the picture: with a border of 3, pixel 13,13
    // of the window shows pixel 10,10 of the picture.
    EXPECT_EQ(shot.pixel(b + 10, b + 10), picture.pixel(10, 10));
    EXPECT_EQ(shot.pixel(b + 240, b + 280), picture.pixel(240, 280));
}

TEST_F(WindowsTest, TheSplashFailsWithoutItsPicture)
{
    // No library is installed yet, so the constructor itself throws and no window comes into
    // being.
    EXPECT_THROW(TfmQzSplash splash, EQzError);
    ImageLibraryWriter writer;
    // The library now opens but holds only another picture, which leads to the more specific error
    // naming the resource.
    writer.AddBitmap(QStringLiteral("QZMINILOGO"), QImage(8, 8, QImage::Format_ARGB32));
    InstallLibrary(writer);
    // Written as try and catch because the message is checked too, which EXPECT_THROW does not
    // allow.
    try {
        TfmQzSplash splash;
        ADD_FAILURE() << "no error";
    } catch (const EResNotFound& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Resource QZSPLASH not found"));
    }
}

TEST_F(WindowsTest, TheSplashDelayCanBeSetToNothing)
{
    InstallBuiltLibrary();
    // Declared before the splash is made: the splash becomes its child and is deleted with it, so
    // the raw pointer below needs no delete.
    QWidget owner;
    TfmQzSplash::SetDelayOverride(0);
    EXPECT_EQ(TfmQzSplash::DelayOverride(), 0);
    // Owned by the window, shown at once; the override stands in for the two seconds a main window asks.
    TfmQzSplash* splash = TfmQzSplash::ShowSplash(&owner, 2);
    ASSERT_TRUE(splash);
    EXPECT_EQ(splash->parent(), &owner);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_TRUE(splash->isWindow());
    // Lifted before the second splash, so that the missing wait there comes from the 0 passed in
    // and not from the override.
    TfmQzSplash::SetDelayOverride(-1);
    EXPECT_EQ(TfmQzSplash::DelayOverride(), -1);
    // With no delay asked there is no wait either.
    std::unique_ptr<TfmQzSplash> second(TfmQzSplash::ShowSplash(nullptr, 0));
    EXPECT_TRUE(second->isVisible());
}

}  // namespace
