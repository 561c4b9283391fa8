// The teacher's program from its start: working folder, status panels, the school's package unpacked, the return
// package, the refusals and the command bar, each driven as the teacher drives it.
#include "tests/grading/PrintFixture.h"

#include "framework/QzFChildGen.h"
#include "framework/QzUMessages.h"
#include "framework/QzCPageControl.h"
#include "grading/qidMReport.h"
#include "grading/qovFCarDeb.h"
#include "grading/qovFSelItem.h"
#include "grading/qovRCarDeb1.h"
#include "grading/qovRCarNot.h"
#include "grading/qovRCarVot.h"
#include "grading/qovUUtil.h"
#include "grading/qovUSGGrid.h"
#include "grading/import/qidUImport.h"
#include "grading/templates/qidUTemplateLoad.h"
#include "platform/IniFile.h"
#include "platform/InputBox.h"
#include "tests/grading/OtherTeacherPackage.h"
#include "tests/support/RefusingFolder.h"
#include "tests/support/SchoolFolders.h"

#include <QAction>
#include <QBuffer>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QCalendarWidget>
#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabBar>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

using namespace GradingTest;
using ZipFixtures::Item;

namespace {

// Shared by the three commands that refuse without a working folder: print, return package and
// grades. The comparison is on the whole text, so the carriage returns count, down to the two at
// its end.
const QString kNoFolder = QStringLiteral(
    "Impossibile proseguire!\r\rPercorso di lavoro non impostato.\r\rImpostarlo da \"Utilità - Percorso di "
    "lavoro\".\r\r");

QString PercValue(const QString& iniPath)
{
    TIniFile ini(iniPath);
    return ini.ReadString(QStringLiteral("Percorso"), QStringLiteral("Percorso"), QStringLiteral("<none>"));
}

// Gives a file a chosen modification time, in whole seconds, because the import decides by time
// whether the folder's copy or the package's entry stays. The ASSERT leaves only this helper when
// it fails: the calling test is marked failed but runs on with the wrong time.
void SetModified(const QString& path, time_t when)
{
    struct utimbuf times {when, when};
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
}

// Gives these tests a suite of their own name and is the base the import tests, and through them
// the return package tests, build on.
class ProgramTest : public ProgramFixture {};

// ---- working folder

TEST_F(ProgramTest, FirstStartAsksForTheFolderAndStoresItWithItsSlash)
{
    // One first start: what the teacher does with the proposed folder and the path that must come
    // out of it. `stored` is checked in every place that keeps the folder, not only in the ini
    // file.
    struct Case {
        const char* what;
        std::optional<QString> typed;  // none: the proposed folder as it stands
        QString stored;
    };
    // A path with a space and with two levels that nothing in this test creates, so the later
    // check that the stored folder is a directory also covers their creation by the program.
    const QString typed = Root() + QStringLiteral("Voti nuovi/2026");
    const QList<Case> cases = {
        {"proposed folder", std::nullopt, DefaultFolder()},
        {"typed without slash", typed, typed + u'/'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the second pass would find the folder stored by the first one, and no
        // dialog would open.
        QFile::remove(PercIni());
        QString shown;
        // The answer is laid down before Start() because the dialog runs inside it; afterwards
        // there is nothing left to answer. `shown` receives the folder the dialog proposed.
        AnswerFolderDialog(&shown, c.typed, true);
        // The recorded dialogs add up over the passes, unlike the message boxes, which are cleared
        // at the end of each one; hence a difference is checked here and a total there.
        const int runsBefore = runs->Count();
        Start();
        EXPECT_EQ(Texts(), QStringList{QStringLiteral("Impostare il percorso di lavoro.")});
        EXPECT_EQ(boxes->Last().icon, MessageBoxes::Icon::Warning);
        ASSERT_EQ(runs->Count(), runsBefore + 1);
        EXPECT_EQ(runs->Classes().last(), QStringLiteral("TfmqidWDir"));
        EXPECT_EQ(shown, DefaultFolder());
        // One value has to reach the ini file, the disk, the activations module, Info.ini and the
        // data sets. The slash matters because file names are simply appended: ".../2026" with
        // "Info.ini" would otherwise become ".../2026Info.ini".
        EXPECT_EQ(PercValue(PercIni()), c.stored);
        EXPECT_TRUE(QFileInfo(c.stored).isDir());
        EXPECT_EQ(dmqovActivations()->WorkDir, c.stored);
        EXPECT_EQ(Dm()->xIniFile->FileName(), c.stored + QStringLiteral("Info.ini"));
        EXPECT_EQ(dmqovDataSets()->scdClsSes->FileName(), c.stored + QStringLiteral("ClsSes.xml"));
        // The running program goes before the next pass starts another over the same ini file, and
        // its messages are cleared so that the next pass can compare the whole list of texts.
        program.reset();
        Flush();
        boxes->Clear();
    }
}

// Refusing the first folder dialog must leave the program running with nothing set: one dialog
// run, no stored path, an empty working folder and the panels of a folder without data.
TEST_F(ProgramTest, CancelledFolderLeavesNoFolderNoPanelsAndNoImport)
{
    // A package in the process's current folder stays where it is.
    const QString current = Root() + QStringLiteral("cwd/");
    // The process is moved into a folder holding a package on purpose. An empty working folder
    // joined to a file name gives a relative path, which the system resolves against the current
    // folder, so an import not stopped by the missing folder would find and unpack this one.
    QDir().mkpath(current);
    ASSERT_TRUE(ZipFixtures::Build(current + QStringLiteral("1x.zip"), {Item("Info.ini", "[Docente]\r\nId=9\r\nNome=X\r\n")}));
    const QString before = QDir::currentPath();
    QDir::setCurrent(current);
    AnswerFolderDialog(nullptr, std::nullopt, false);
    Start();
    // The current folder belongs to the whole process, so it is put back as soon as the start is
    // over and before the checks, whose paths are built from Root().
    QDir::setCurrent(before);
    EXPECT_EQ(runs->Count(), 1);
    // Both outcomes are accepted: no ini file at all, or an ini file without the key. When the
    // file is absent the second half is not evaluated, so the check itself does not open it.
    EXPECT_FALSE(QFileInfo::exists(PercIni()) && PercValue(PercIni()) != QStringLiteral("<none>"));
    EXPECT_TRUE(Dm()->WorkingFolder().isEmpty());
    EXPECT_EQ(Panel(1), QStringLiteral(" [DATI ASSENTI]"));
    EXPECT_EQ(Panel(2), QString());
    EXPECT_EQ(Panel(3), QString());
    // The package still there and no Info.ini beside it show together that nothing was unpacked;
    // either one alone would let a half-done import through.
    EXPECT_TRUE(QFileInfo::exists(current + QStringLiteral("1x.zip")));
    EXPECT_FALSE(QFileInfo::exists(current + QStringLiteral("Info.ini")));
}

// The OK button has to follow the text as it is typed and judge it without its blanks, and the
// Enter key must not get round the disabled button.
TEST_F(ProgramTest, BlankEditIsNotAccepted)
{
    SetWorkingFolder(Root() + QStringLiteral("work/"));
    Start();
    // The dialog is created and shown directly instead of through its command, so the test keeps
    // control between key presses rather than waiting inside a modal run. It is told not to free
    // itself on closing because the test looks at it after Enter and deletes it at the end.
    auto* dialog = QzCreateForm<TfmqidWDir>(Main());
    dialog->SetFreeOnClose(false);
    dialog->show();
    EXPECT_EQ(dialog->Edit1->Text(), Root() + QStringLiteral("work/"));
    dialog->Edit1->selectAll();
    // Emptying the edit and then typing three spaces gives a text that is not empty but is blank,
    // the case a plain test for an empty string would accept.
    QTest::keyClick(dialog->Edit1, Qt::Key_Delete);
    QTest::keyClicks(dialog->Edit1, QStringLiteral("   "));
    EXPECT_FALSE(dialog->buOk->isEnabled());
    // Enter goes to the dialog rather than to the edit, as for a default button. With OK disabled
    // the dialog has to stay open and the ini file has to keep the earlier folder.
    QTest::keyClick(dialog, Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(PercValue(PercIni()), Root() + QStringLiteral("work/"));
    // The edit now holds three spaces followed by "/x": the first visible character is enough to
    // enable the button, leading blanks or not.
    QTest::keyClicks(dialog->Edit1, QStringLiteral("/x"));
    EXPECT_TRUE(dialog->buOk->isEnabled());
    delete dialog;
}

// A path written into the ini file by hand may lack the final slash that the dialog adds when it
// stores one, so the slash has to be supplied on reading as well.
TEST_F(ProgramTest, HandWrittenFolderWithoutSlashIsUsedWithOne)
{
    const QString work = Root() + QStringLiteral("work");
    CopyDemoInto(work + u'/');
    // The ini file is written byte by byte in Windows-1252 with CRLF line ends, without passing
    // through the program's own writer, which would hide how the reader copes with a path it did
    // not write.
    WriteBytes(PercIni(), Win1252::Encode(QStringLiteral("[Percorso]\r\nPercorso=%1\r\n").arg(work)));
    Start();
    // No dialog run at all: a stored folder is taken as it is, and the teacher's name in the panel
    // shows that Info.ini was found through the completed path.
    EXPECT_EQ(runs->Count(), 0);
    EXPECT_EQ(dmqovActivations()->WorkDir, work + u'/');
    EXPECT_EQ(Panel(1), QStringLiteral(" Docente: Ferri Paolo"));
}

// ---- status panels

TEST_F(ProgramTest, StatusPanelsFollowInfoIni)
{
    // Contents of Info.ini and the three panels they must give. The panel texts include their
    // leading space, and the session and year panels are empty, without their label, when the
    // value is missing or blank.
    struct Case {
        const char* what;
        std::optional<QString> ini;  // none: no Info.ini
        QString teacher, session, year;
    };
    const QList<Case> cases = {
        {"present", QStringLiteral("[Docente]\r\nNome=Rossi Anna\r\nSessione=Scrutinio finale\r\nAnno=2025/2026\r\n"),
         QStringLiteral(" Docente: Rossi Anna"), QStringLiteral(" Sessione: Scrutinio finale"),
         QStringLiteral(" A.S.: 2025/2026")},
        {"accented", QStringLiteral("[Docente]\r\nNome=Nicolò Carità\r\nSessione=Pagella\r\nAnno=2026\r\n"),
         QStringLiteral(" Docente: Nicolò Carità"), QStringLiteral(" Sessione: Pagella"), QStringLiteral(" A.S.: 2026")},
        {"blank", QStringLiteral("[Docente]\r\nNome=   \r\nSessione=\r\nAnno= \r\n"), QStringLiteral(" [DATI ASSENTI]"),
         QString(), QString()},
        {"missing", std::nullopt, QStringLiteral(" [DATI ASSENTI]"), QString(), QString()},
    };
    const QString work = Root() + QStringLiteral("work/");
    SetWorkingFolder(work);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The passes share one folder, so the previous Info.ini has to go first; otherwise the
        // "missing" case would show the values of the "blank" one's file.
        QFile::remove(work + QStringLiteral("Info.ini"));
        if (c.ini)
            WriteBytes(work + QStringLiteral("Info.ini"), Win1252::Encode(*c.ini));
        Start();
        EXPECT_EQ(Panel(1), c.teacher);
        EXPECT_EQ(Panel(2), c.session);
        EXPECT_EQ(Panel(3), c.year);
        // The report variables read the same file.
        ASSERT_NE(program->Report(), nullptr);
        for (const char* name : {"Docente", "Sessione", "Anno"}) {
            QVariant value;
            program->Report()->frReport1GetValue(QString::fromLatin1(name), value);
            // The first letter picks the panel: D for panel 1, S for panel 2, and A falls through
            // to panel 3. A further name starting with one of these letters would need another way
            // to tell them apart.
            const QString shown = Panel(name[0] == 'D' ? 1 : name[0] == 'S' ? 2 : 3);
            // Panels that are empty or hold the bracketed placeholder have no value to compare, so
            // the blank and missing cases check the panels alone.
            if (!shown.isEmpty() && !shown.startsWith(QStringLiteral(" ["))) {
                // The panel is a label followed by the value, so the value has to be its ending: "
                // A.S.: 2026" ends with "2026". The separate test for an empty value is needed
                // because every string ends with an empty one.
                EXPECT_TRUE(shown.endsWith(value.toString()) && !value.toString().isEmpty()) << name;
            }
        }
        program.reset();
        Flush();
    }
    // Missing or blank data is shown in the panels only; over all four starts no message may
    // appear.
    EXPECT_EQ(boxes->Count(), 0);
}

// ---- the school's package

class ImportTest : public ProgramTest {
protected:
    // The base goes first because it prepares the root that Work() builds on. The folder is then
    // stored before any Start(), so these tests meet no first-start dialog and the import runs
    // during the start itself.
    void SetUp() override
    {
        ProgramTest::SetUp();
        SetWorkingFolder(Work());
    }
    // Ends with a slash, and the tests append names to it directly.
    QString Work() const { return Root() + QStringLiteral("work/"); }
    QByteArray Read(const QString& name) const { return ReadBytes(Work() + name); }
    // The demo school's files as a package holds them, an hour newer than the folder's copies.
    static QList<Item> SchoolItems()
    {
        // Being newer is what lets these entries win: an import for the same teacher keeps a file
        // of the folder that is newer than the package's. With the time of the copy itself the
        // outcome would hang on which was written first.
        return ZipFixtures::Items(SchoolFolders::SchoolFiles(SamplesDir() + QStringLiteral("/school")), time(nullptr) + 3600);
    }

    // The refusal of `package` in the working folder, empty when it was installed: through the program's command
    // module and its ZIP component, or through the import library's own extraction with the program's template
    // loader.
    QString ImportThrough(bool program, const QString& package) const
    {
        // Here `program` is the parameter choosing the road and hides the fixture's member of the
        // same name; the running program is reached through Dm() instead, so it has to be started
        // before this road is taken.
        if (program) {
            try {
                Dm()->ImportPackage(Work());
            } catch (const Exception& e) {
                // The program's road reports a refusal by exception and the library's by the
                // message in its result. Both are brought to a string, empty on success, so that
                // the tests can compare them.
                return e.Message();
            }
            return {};
        }
        // The library does not know the program's template loader by itself. The hook lends it the
        // same check, without which the cases with a broken template could not give the same
        // message on both roads.
        qidImport::TImportHooks hooks;
        hooks.templateProblem = &qidTemplateProblem;
        // The library calls back to have the package unpacked into a staging folder of its
        // choosing and reported on. Here its own extraction does that step, where the other road
        // uses the program's ZIP component.
        return qidImport::ImportPackage(Work(), package, [&](const QString& target, qidImport::TStageReport& r) {
            qidImport::StageWithLibrary(package, target, r);
        }, hooks).message;
    }
};

// Three packages at once: one is chosen by name, installed and deleted, and the others wait
// untouched for a later start.
TEST_F(ImportTest, OnlyTheFirstPackageIsUnpackedAndDeleted)
{
    // The names are chosen for their order. Compared without regard to case "1a.ZIP" comes before
    // "1B.zip", while by character codes "B" would come before "a". "0z.zip" sorts ahead of both
    // but does not begin with 1, and the winner's extension is in capitals.
    ASSERT_TRUE(ZipFixtures::Build(Work() + QStringLiteral("1B.zip"), {Item("b.txt", "b")}));
    ASSERT_TRUE(ZipFixtures::Build(Work() + QStringLiteral("1a.ZIP"),
                                   {Item("Info.ini", "[Docente]\r\nId=7\r\nNome=Bianchi\r\n"), Item("a.txt", "a")}));
    ASSERT_TRUE(ZipFixtures::Build(Work() + QStringLiteral("0z.zip"), {Item("z.txt", "z")}));
    Start();
    EXPECT_EQ(boxes->Count(), 0);
    EXPECT_FALSE(QFileInfo::exists(Work() + QStringLiteral("1a.ZIP")));
    EXPECT_EQ(Read(QStringLiteral("a.txt")), QByteArray("a"));
    // The second package has to remain, unopened: a loop over all the packages found would already
    // have removed it and written b.txt.
    EXPECT_TRUE(QFileInfo::exists(Work() + QStringLiteral("1B.zip")));
    EXPECT_FALSE(QFileInfo::exists(Work() + QStringLiteral("b.txt")));
    EXPECT_FALSE(QFileInfo::exists(Work() + QStringLiteral("z.txt")));
    EXPECT_EQ(Panel(1), QStringLiteral(" Docente: Bianchi"));
}

// For the same teacher's package, or a folder without one, the import goes file by file: the newer
// copy stays. The package is deleted only when something was installed and nothing failed.
TEST_F(ImportTest, NewerFilesAreKeptOlderReplacedAndThePackageKeptUnlessComplete)
{
    // A fixed hour, with the folder's files set 86400 seconds, one day, before or after it. That
    // is far more than the two-second steps of ZIP times or an hour of daylight saving, so neither
    // can turn the comparison round.
    const time_t packed = ZipFixtures::Noon(2025, 10, 1);
    // `prepare` sets up the folder after it has been emptied and the package built. An empty
    // `newer` means that a.txt must be absent, while an empty `older` means that b.txt is not
    // looked at.
    struct Case {
        const char* what;
        QList<Item> items;
        std::function<void(const QString& work)> prepare;
        bool deleted;
        QByteArray newer, older;  // what a.txt and b.txt hold afterwards ("" when absent)
    };
    const QList<Case> cases = {
        {"one newer kept, one older replaced",
         {Item("Info.ini", "[Docente]\r\nId=7\r\nNome=Bianchi\r\n").Modified(packed), Item("a.txt", "packed a").Modified(packed),
          Item("b.txt", "packed b").Modified(packed)},
         [&](const QString& w) {
             // a.txt is a day newer than its entry and stays "mine a"; b.txt is a day older and
             // becomes "packed b". Info.ini is not in the folder and is simply installed, so the
             // package counts as done with and goes.
             WriteBytes(w + QStringLiteral("a.txt"), "mine a");
             SetModified(w + QStringLiteral("a.txt"), packed + 86400);
             WriteBytes(w + QStringLiteral("b.txt"), "mine b");
             SetModified(w + QStringLiteral("b.txt"), packed - 86400);
         },
         true, "mine a", "packed b"},
        {"nothing extracted: every file newer",
         {Item("Info.ini", "[Docente]\r\nId=7\r\nNome=Bianchi\r\n").Modified(packed), Item("a.txt", "packed a").Modified(packed)},
         [&](const QString& w) {
             WriteBytes(w + QStringLiteral("a.txt"), "mine a");
             SetModified(w + QStringLiteral("a.txt"), packed + 86400);
             // Info.ini has to be newer too: were it missing or older it would be extracted,
             // something would have been installed, and the package would be deleted.
             WriteBytes(w + QStringLiteral("Info.ini"), "[Docente]\r\nNome=Ferri\r\n");
             SetModified(w + QStringLiteral("Info.ini"), packed + 86400);
         },
         false, "mine a", ""},
        // Whole or not at all: a file that cannot be put in place keeps the others out too.
        {"a failed entry",
         {Item("Info.ini", "[Docente]\r\nId=7\r\nNome=Bianchi\r\n").Modified(packed), Item("a.txt", "packed a").Modified(packed),
          Item("b.txt", "packed b").Modified(packed)},
         [&](const QString& w) { QDir().mkpath(w + QStringLiteral("b.txt")); }, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is rebuilt for each pass, since files with set times, or the directory named
        // b.txt of the last case, would otherwise change the outcome of another.
        QDir(Work()).removeRecursively();
        QDir().mkpath(Work());
        ASSERT_TRUE(ZipFixtures::Build(Work() + QStringLiteral("1_pkg.zip"), c.items));
        c.prepare(Work());
        Start();
        EXPECT_EQ(QFileInfo::exists(Work() + QStringLiteral("1_pkg.zip")), !c.deleted);
        EXPECT_EQ(Read(QStringLiteral("a.txt")), c.newer);
        // Skipped when nothing is expected of b.txt: in the second case it is in neither place,
        // and in the last one it is a directory and has no bytes to read.
        if (!c.older.isEmpty()) {
            EXPECT_EQ(Read(QStringLiteral("b.txt")), c.older);
        }
        program.reset();
        Flush();
    }
}

// Archives as other programs write them, with a folder of their own, backslashes and names in
// capitals, have to end up flat in the working folder; one with spoiled data has to change
// nothing.
TEST_F(ImportTest, PackagesOfOtherToolsLandInTheWorkingFolderAndDamagedOnesChangeNothing)
{
    const QString package = QStringLiteral("1_pkg.zip");
    // Section and keys in capitals and blanks around the equals sign: the teacher's number and
    // name have to be read from this form as well, both for the question and for the panel.
    const QByteArray info = "[DOCENTE]\r\nID = 7\r\nNOME = Bianchi Anna\r\n";
    struct Case {
        const char* what;
        QList<Item> items;
        bool damage;  // the second entry's data spoiled
        bool deleted;
        QString teacher;
        QByteArray a;  // what a.txt holds afterwards
        QString box;   // start of the message shown, if any
    };
    const QString question = QStringLiteral("Il pacchetto \"1_pkg.zip\" è del docente Bianchi Anna (7), ma la cartella "
                                            "di lavoro contiene il lavoro del docente Ferri.");
    // The first package spells one entry with a slash and one with a backslash under the folder
    // "Scuola", and both have to lose it. In the second the data is stored uncompressed, so a
    // changed byte still reads as content and is betrayed only by its checksum.
    const QList<Case> cases = {
        // Another teacher's package: installed once the teacher says yes.
        {"a folder of its own, upper-case names",
         {Item{"Scuola/", {}, Item::Folder}, Item{"Scuola/INFO.INI", info}, Item{"Scuola\\A.TXT", "packed a"}}, false,
         true, QStringLiteral(" Docente: Bianchi Anna"), "packed a", question},
        {"damaged data",
         {Item("Info.ini", info), Item("a.txt", QByteArray(3000, 'p')).Stored()}, true, false,
         QStringLiteral(" Docente: Ferri"), "mine a", QStringLiteral("Il pacchetto \"1_pkg.zip\" non è stato importato")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = boxes->Count();
        QDir(Work()).removeRecursively();
        QDir().mkpath(Work());
        WriteBytes(Work() + QStringLiteral("Info.ini"), "[Docente]\r\nNome=Ferri\r\n");
        WriteBytes(Work() + QStringLiteral("a.txt"), "mine a");
        // The folder's files are given dates long past, so that a file left as it was cannot be
        // explained by its being newer than the entry.
        SetModified(Work() + QStringLiteral("a.txt"), ZipFixtures::Noon(2001, 1, 1));
        SetModified(Work() + QStringLiteral("Info.ini"), ZipFixtures::Noon(2001, 1, 1));
        ASSERT_TRUE(ZipFixtures::Build(Work() + package, c.items));
        if (c.damage) {
            QByteArray bytes = ReadBytes(Work() + package);
            // The search starts at byte 4 to pass over the first entry's signature at 0 and finds
            // the second local header. From there DataStart gives the first byte of a.txt's data,
            // and 100 bytes further on is well inside its 3000.
            const qsizetype at = ZipFixtures::DataStart(bytes, bytes.indexOf("PK\x03\x04", 4)) + 100;
            // The exclusive or is sure to change the byte, whatever it is: the letter p, 0x70,
            // becomes 0x25. The length and the headers stay right, so nothing but the content is
            // wrong.
            bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
            WriteBytes(Work() + package, bytes);
        }
        // The answer serves the question about the other teacher's work. The damaged package has
        // to be refused before that question is put, as the number and the text of the boxes show
        // below.
        boxes->Answer(IDYES);
        Start();
        EXPECT_EQ(QFileInfo::exists(Work() + package), !c.deleted);
        EXPECT_EQ(Panel(1), c.teacher);
        QStringList names = QDir(Work()).entryList(QDir::Files);
        names.removeAll(package);
        // The file may carry the folder's spelling or the package's, "a.txt" or "A.TXT", so it is
        // looked up without regard to case and then read under the name it really has.
        EXPECT_EQ(Read(names.filter(QStringLiteral("a.txt"), Qt::CaseInsensitive).value(0)), c.a);
        // No directory may remain: neither the package's own "Scuola" nor one used while
        // unpacking.
        EXPECT_TRUE(QDir(Work()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
        if (c.box.isEmpty()) {
            EXPECT_EQ(boxes->Count(), before);
        } else {
            // Another teacher's work replaced: the question, then where that work is kept.
            ASSERT_EQ(boxes->Count(), before + (c.deleted ? 2 : 1));
            // Requests add up over the passes, so the first one of this pass stands at the index
            // equal to the count taken before it.
            const MessageBoxes::Request& first = boxes->Requests()[before];
            EXPECT_TRUE(first.text.startsWith(c.box)) << first.text.toStdString();
            if (c.deleted)
                EXPECT_EQ(first.icon, MessageBoxes::Icon::Question);
            else
                EXPECT_TRUE(first.text.contains(QStringLiteral("a.txt"))) << first.text.toStdString();
        }
        program.reset();
        Flush();
    }
}

// Teacher 17's package over Ferri Paolo's folder (the demo school, with a hidden file, a subfolder and an earlier
// return package, its grades newer than the package's): "Sì" replaces the work whole. The folder then holds the
// package's files byte for byte and nothing else, Ferri's work stands whole in the folder beside it that the
// question and the message name (numbered when its name is taken), and the next return package holds teacher
// 17's files alone. "No" leaves the folder and the package as they were.
TEST_F(ImportTest, AnotherTeachersPackageReplacesTheWorkWholeAndKeepsItBeside)
{
    const time_t packed = ZipFixtures::Noon(2025, 10, 1);
    const QString out = Root() + QStringLiteral("uscita/");
    // Each pass rebuilds the whole scene. `answer` decides which half of the checks applies, and
    // `taken` whether the kept folder's name must be numbered.
    const struct {
        const char* what;
        bool whole;  // the whole school, else Info.ini with the grades and the proposals
        bool taken;  // a folder of the kept folder's name stands there already
        int answer;
    } cases[] = {
        {"the grades alone", false, false, IDYES},
        {"the whole school, the name taken", true, true, IDYES},
        {"the whole school, refused", true, false, IDNO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The pattern "work*" covers the working folder and the kept folders of earlier passes,
        // named "work - ...". One left standing would make the next pass find its name taken and
        // expect the wrong path.
        for (const QString& name : QDir(Root()).entryList({QStringLiteral("work*"), QStringLiteral("uscita")},
                                                          QDir::Dirs | QDir::NoDotAndDotDot))
            QDir(Root() + name).removeRecursively();
        QDir().mkpath(out);
        CopyDemoInto(Work());
        WriteBytes(Work() + QStringLiteral(".nascosto"), "nascosto");
        QDir().mkpath(Work() + QStringLiteral("Sotto"));
        WriteBytes(Work() + QStringLiteral("Sotto/dentro.txt"), "dentro");
        // The earlier return package, the hidden file and the subfolder are things an ordinary
        // import passes over, and for that reason they would be the first to be lost if the work
        // were moved file by file.
        ASSERT_TRUE(ZipFixtures::Build(Work() + QStringLiteral("OUT_5002.ZIP"), {Item("vecchio.xml", "old")}));
        // A day newer than the package: in an import for the same teacher this file would be kept.
        // Here it has to give way, or one teacher's grades would remain among another's files.
        SetModified(Work() + QStringLiteral("ClsVot.xml"), packed + 86400);
        // Taken before the package is laid in the folder, so it describes the work alone. It is
        // later compared both with the kept folder and, once the package has been set aside, with
        // the untouched one.
        const SchoolFolders::Snapshot before = SchoolFolders::Take(Work());
        const SchoolFolders::Snapshot package = OtherTeacherFiles(c.whole);
        ASSERT_TRUE(ZipFixtures::Build(Work() + QStringLiteral("1_scuola.zip"), ZipFixtures::Items(package, packed)));
        const QByteArray packageBytes = Read(QStringLiteral("1_scuola.zip"));
        // The kept folder carries today's date. It is noted before the import and compared again
        // after it, since a run across midnight would build a name different from the expected
        // one.
        const QString day = QDate::currentDate().toString(Qt::ISODate);
        const QString name = Root() + QStringLiteral("work - Ferri Paolo (5002) - ") + day;
        // A folder with a foreign file already has the name, so the work has to go to the same
        // name with " (2)" and this one has to keep its single file.
        if (c.taken) {
            QDir().mkpath(name);
            WriteBytes(name + QStringLiteral("/altro.txt"), "altro");
        }
        const QString kept = c.taken ? name + QStringLiteral(" (2)") : name;

        boxes->Answer(c.answer);
        Start();
        if (QDate::currentDate().toString(Qt::ISODate) != day)
            GTEST_SKIP() << "the day changed while the package was imported";
        ASSERT_GE(boxes->Count(), 1);
        EXPECT_EQ(boxes->Requests()[0].icon, MessageBoxes::Icon::Question);
        // The question is compared whole because it is a promise: it names the exact folder,
        // number included, in which the work will be found after a yes.
        EXPECT_EQ(boxes->Requests()[0].text,
                  QStringLiteral("Il pacchetto \"1_scuola.zip\" è del docente Bianchi Anna (17), ma la cartella di lavoro "
                                 "contiene il lavoro del docente Ferri Paolo (5002).\r\rIl lavoro di Ferri Paolo (5002) "
                                 "sarà spostato, intero, nella cartella \"%1\".\r\rSostituire il lavoro di Ferri Paolo "
                                 "(5002) con il pacchetto?")
                      .arg(kept));
        if (c.answer == IDNO) {
            EXPECT_EQ(boxes->Count(), 1);
            SchoolFolders::Snapshot now = SchoolFolders::Take(Work());
            // take() removes the package from the snapshot as it returns its bytes, so the next
            // comparison is with the folder as it stood before the package was added.
            EXPECT_EQ(now.take(QStringLiteral("1_scuola.zip")), packageBytes);
            EXPECT_EQ(now, before);
            EXPECT_FALSE(QFileInfo::exists(kept));
            EXPECT_EQ(Panel(1), QStringLiteral(" Docente: Ferri Paolo"));
        } else {
            ASSERT_EQ(boxes->Count(), 2);
            EXPECT_EQ(boxes->Last().icon, MessageBoxes::Icon::Information);
            EXPECT_EQ(boxes->Last().text,
                      QStringLiteral("Il lavoro del docente Ferri Paolo (5002) è stato sostituito con il pacchetto "
                                     "\"1_scuola.zip\" del docente Bianchi Anna (17).\r\rIl lavoro di Ferri Paolo "
                                     "(5002) è conservato, intero, nella cartella \"%1\".")
                          .arg(kept));
            // Equality of the whole snapshots says three things at once: all the package's files
            // have arrived, none of the earlier work is left, and the package itself is gone.
            EXPECT_EQ(SchoolFolders::Take(Work()), package);
            EXPECT_EQ(SchoolFolders::Take(kept), before);
            if (c.taken) {
                EXPECT_EQ(SchoolFolders::Take(name), (SchoolFolders::Snapshot{{QStringLiteral("altro.txt"), "altro"}}));
            }
            EXPECT_EQ(Panel(1), QStringLiteral(" Docente: Bianchi Anna"));
            // The next return package: teacher 17's files, none of Ferri's.
            AnswerFolderBrowser(out);
            // The archive is now called OUT_17.ZIP: the number comes from the Info.ini just
            // installed, not from the one read when the program started.
            Click(Dm()->xaaZipCreate);
            SchoolFolders::Snapshot archived;
            // The entries are gathered in a map by name, so their order does not count here; what
            // matters is that names and bytes are those of the package.
            for (const auto& [entry, data] : ArchiveEntries(out + QStringLiteral("OUT_17.ZIP")))
                archived.insert(entry, data);
            EXPECT_EQ(archived, package);
        }
        program.reset();
        Flush();
        boxes->Clear();
    }
}

// `parent` read-only while `folder` below it stays writable: where the test runs as root, which writes through
// any mode, a read-only bind mount of the parent with the folder bound writable again; else the parent's mode.
struct ReadOnlyParent {
    // The paths are kept in the system's encoding because the destructor needs them again. Each
    // flag records a step that succeeded, and only those steps are undone.
    QByteArray parent, folder;
    bool parentMounted = false, folderMounted = false, moded = false;

    ReadOnlyParent(const QString& p, const QString& f) : parent(QFile::encodeName(p)), folder(QFile::encodeName(f))
    {
        if (::geteuid() != 0) {
            // With mode 0555 names can no longer be created in or removed from the parent, while
            // the folder below keeps its own mode and stays writable.
            moded = ::chmod(parent.constData(), 0555) == 0;
            return;
        }
        // The parent is first bound onto itself because only a mount point can be remounted
        // read-only; the remount with MS_BIND then touches this one mount and not the whole file
        // system under it.
        parentMounted = ::mount(parent.constData(), parent.constData(), nullptr, MS_BIND, nullptr) == 0;
        if (parentMounted && ::mount(nullptr, parent.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0) {
            // This comes after the parent's mount, which would otherwise cover it. The new binding
            // takes over the read-only flag of the mount it is made from, so the remount that
            // follows, without MS_RDONLY, is what makes the folder writable again.
            folderMounted = ::mount(folder.constData(), folder.constData(), nullptr, MS_BIND, nullptr) == 0;
            if (folderMounted)
                ::mount(nullptr, folder.constData(), nullptr, MS_REMOUNT | MS_BIND, nullptr);
        }
    }
    ~ReadOnlyParent()
    {
        // Undone in reverse order, since the folder's mount lies on the parent's. MNT_DETACH lets
        // go even when something still holds the mount open, so that the temporary folder can be
        // cleared away afterwards.
        if (folderMounted)
            ::umount2(folder.constData(), MNT_DETACH);
        if (parentMounted)
            ::umount2(parent.constData(), MNT_DETACH);
        if (moded)
            ::chmod(parent.constData(), 0755);
    }
    // Asks the system for the result instead of trusting the steps above: a mount may be refused
    // in a container, and a test run without this state would prove nothing.
    bool Holds() const { return ::access(parent.constData(), W_OK) != 0 && ::access(folder.constData(), W_OK) == 0; }
};

// Where nothing can be written beside the working folder, another teacher's work cannot be kept: the package is
// refused before any question, in Italian, and the folder and the package stay byte for byte.
TEST_F(ImportTest, ReplacementIsRefusedWhereTheWorkCannotBeKeptBeside)
{
    // A parent made just for this test, below the root, so that the ini file and the other things
    // under the root remain writable while it is locked.
    const QString parent = Root() + QStringLiteral("sola lettura");
    const QString work = parent + QStringLiteral("/work/");
    SetWorkingFolder(work);
    CopyDemoInto(work);
    ASSERT_TRUE(ZipFixtures::Build(work + QStringLiteral("1_scuola.zip"),
                                   ZipFixtures::Items(OtherTeacherFiles(true), ZipFixtures::Noon(2025, 10, 1))));
    // The snapshot is of the parent, not of the working folder, so that a folder begun beside the
    // work and left there would show up as well.
    const SchoolFolders::Snapshot before = SchoolFolders::Take(parent);
    const ReadOnlyParent readOnly(parent, work);
    // Everything has to be in place before the lock, since neither the folder nor the package
    // could be prepared in a parent that refuses new names.
    if (!readOnly.Holds())
        GTEST_SKIP() << "the folder cannot be made read-only here";
    Start();
    // The system's reason: the parent's mode, or its read-only mount where the test runs as root.
    const QString reason = readOnly.moded ? QStringLiteral("permesso negato") : QStringLiteral("disco protetto da scrittura");
    EXPECT_EQ(Texts(),
              QStringList{QStringLiteral(
                              "Il pacchetto \"1_scuola.zip\" non è stato importato: è del docente Bianchi Anna (17) e "
                              "sostituirebbe il lavoro del docente Ferri Paolo (5002), che non si può conservare "
                              "accanto alla cartella di lavoro: non si può scrivere nella cartella \"%1\": %2.\r\rLa "
                              "cartella di lavoro non è stata modificata; il pacchetto resta al suo posto.")
                              .arg(parent, reason)});
    EXPECT_EQ(SchoolFolders::Take(parent), before);
    EXPECT_EQ(Panel(1), QStringLiteral(" Docente: Ferri Paolo"));
}

// A file with a package's name that is no archive at all: one message, nothing touched, and the
// program starts as if it were not there.
TEST_F(ImportTest, InvalidPackageIsReportedAndKept)
{
    // 300 equal letters hold none of the signatures by which a ZIP archive is recognised, so the
    // refusal comes before any entry is read.
    WriteBytes(Work() + QStringLiteral("1_bad.zip"), QByteArray(300, 'x'));
    CopyDemoInto(Work());
    Start();
    ASSERT_EQ(boxes->Count(), 1);
    EXPECT_EQ(boxes->Last().text, QStringLiteral("Il pacchetto \"1_bad.zip\" non è stato importato: non è un archivio "
                                                 "ZIP.\r\rLa cartella di lavoro non è stata modificata; il pacchetto "
                                                 "resta al suo posto."));
    EXPECT_TRUE(QFileInfo::exists(Work() + QStringLiteral("1_bad.zip")));
    // The program goes on: panels filled, commands there.
    EXPECT_EQ(Panel(1), QStringLiteral(" Docente: Ferri Paolo"));
    EXPECT_NE(Dm()->xafWDir->Control(), nullptr);
}

// The refusal of the package "1_scuola.zip" for its entries, one line each.
QString EntriesRefused(const QStringList& lines)
{
    // Mirrors the message piece by piece: the heading, then a carriage return, a dash and the
    // reason for each line, then a blank line and the closing words. As whole texts are compared,
    // the order of the lines passed in counts too.
    QString text = QStringLiteral("Il pacchetto \"1_scuola.zip\" non è stato importato");
    for (const QString& line : lines)
        text += QStringLiteral("\r- ") + line;
    return text + QStringLiteral("\r\rLa cartella di lavoro non è stata modificata; il pacchetto resta al suo posto.");
}

// The archive at `path` with every occurrence of the entry name `from` renamed to `to` (same length) in its
// headers: names that libzip would not write twice.
bool RenameEntries(const QString& path, const QByteArray& from, const QByteArray& to)
{
    // Only equal lengths are accepted because the headers record the length of the name and the
    // offsets of what follows; with the same length they all remain right. A name that is not
    // found is a failure too, else the test would go on with an archive that was not changed.
    QByteArray bytes = ReadBytes(path);
    if (from.size() != to.size() || bytes.count(from) == 0)
        return false;
    // The replacement runs over all the bytes of the file, data included, so the name to replace
    // has to be one that cannot turn up in the contents; "ClsVot.xmZ" serves for that.
    bytes.replace(from, to);
    WriteBytes(path, bytes);
    return true;
}

// Each package through both roads into the working folder: the import library's own extraction and the program's
// ZIP component (templates loaded by the program's loader on both). The message is the same on both roads, in
// Italian: the reason first and nothing else for the whole package; otherwise one line per reason, the first two,
// each naming up to three of its entries whole (control characters written out) and
// counting the rest, then the files of the other reasons counted. The working folder stays byte for byte as it
// was, the package is kept, and never a password asked.
TEST_F(ImportTest, HostilePackagesAreRefusedInItalianOnBothRoads)
{
    // The demo is copied and the program started before any package exists, so the start imports
    // nothing. After that each package is imported by a direct call, without starting again.
    CopyDemoInto(Work());
    Start();
    ASSERT_EQ(boxes->Count(), 0);
    const QString package = Work() + QStringLiteral("1_scuola.zip");
    const QList<Item> school = SchoolItems();
    // Turns a change to the list of entries into a builder. The school is captured by reference
    // and copied at each call, because each case is built twice and must not find its own earlier
    // change. The change is captured by value, since the argument is gone once this function has
    // returned.
    const auto with = [&](const std::function<void(QList<Item>&)>& change) {
        return [&school, change](const QString& p) {
            QList<Item> items = school;
            change(items);
            return ZipFixtures::Build(p, items);
        };
    };
    // Alters the data of the entry with this name and leaves the others. With a misspelt name
    // nothing would change, and the case would fail because the package is then accepted.
    const auto replace = [](QList<Item>& items, const QByteArray& name, const std::function<QByteArray(QByteArray)>& f) {
        for (Item& i : items)
            if (i.name == name)
                i.data = f(i.data);
    };
    // 132 characters, 260 bytes.
    const QString longName = QString(128, u'è') + QStringLiteral(".xml");
    // `lines` and `says` exclude each other: with lines the message is compared whole, with none
    // the package is refused as a whole and only a part of the reason is looked for.
    struct Case {
        const char* what;
        std::function<bool(const QString&)> build;
        QStringList lines;  // the message's lines, one per entry
        QString says = {};  // or a part of the reason for the whole package
    };
    // Except where a builder writes an archive of its own, a case is the complete, valid school
    // with one thing wrong, so the refusal can come from nothing else. Two expectations hang on
    // exact figures: the long name has 132 characters but 260 bytes, and the limit of 255 is on
    // bytes; the column in the XML message depends on the length of the sample packet ahead of the
    // spoiled spot, so editing that sample moves it.
    const QList<Case> cases = {
        {"an entry climbing out", with([](QList<Item>& i) { i.append(Item("../evil.xml", "<DATAPACKET/>")); }),
         {QStringLiteral("\"../evil.xml\": porterebbe fuori dalla cartella")}},
        {"dots and names climbing out",
         with([](QList<Item>& i) {
             // Four of the five climb out, hence three names and "un altro".
             // "a/b/../../../evil2.xml" goes down two levels and up three, ending one above the
             // folder, and the backslash counts as a separator. "sub/.." comes back to the folder
             // itself, so it gets a reason of its own.
             for (const char* name : {"..", "sub/..", "./../evil1.xml", "a/b/../../../evil2.xml", "..\\evil3.xml"})
                 i.append(Item(name, "<DATAPACKET/>"));
         }),
         {QStringLiteral("\"..\", \"./../evil1.xml\", \"a/b/../../../evil2.xml\" e un altro: porterebbe fuori dalla "
                         "cartella"),
          QStringLiteral("\"sub/..\": non è il nome di un file: contiene \"..\" o \".\"")}},
        {"a link pointing outside",
         with([](QList<Item>& i) { i.append(Item("Extra.xml", "../../../etc/passwd", Item::Link)); }),
         {QStringLiteral("\"Extra.xml\": è un collegamento, e un pacchetto della scuola non ne contiene")}},
        {"an encrypted entry", with([](QList<Item>& i) { i.last().Encrypted("segreto"); }),
         {QStringLiteral("\"Voti.frf\": è cifrato, e un pacchetto della scuola non lo è")}},
        {"a hidden file", with([](QList<Item>& i) { i.append(Item("conf/.bashrc", "rm -rf ~")); }),
         {QStringLiteral("\"conf/.bashrc\": è un file nascosto, che un pacchetto della scuola non contiene")}},
        {"control characters", with([](QList<Item>& i) {
             // The two bytes have to appear in the message as the visible texts \x01 and \x0A.
             // Written out raw, the line feed would break the message into a line that looks like
             // a statement of its own.
             i.append(Item("Cls\x01Vot.xml", "<DATAPACKET/>"));
             i.append(Item("Cls\nNot.xml", "<DATAPACKET/>"));
         }),
         {QStringLiteral("\"Cls\\x01Vot.xml\", \"Cls\\x0ANot.xml\": il nome contiene caratteri di controllo")}},
        {"a name too long for a file",
         with([&](QList<Item>& i) { i.append(Item(longName.toUtf8(), "<DATAPACKET/>")); }),
         {QStringLiteral("\"%1\": il nome è troppo lungo per un file (260 byte, al massimo 255)").arg(longName)}},
        {"an empty name",
         [&](const QString& p) {
             QList<ZipFixtures::StreamedItem> items;
             for (const Item& i : school)
                 items.append(ZipFixtures::StreamedItem{i.name, i.data});
             // An entry without a name cannot be quoted, so the reason speaks of "a file of the
             // package" instead of showing empty quotation marks.
             items.append(ZipFixtures::StreamedItem{"", "<DATAPACKET/>"});
             return ZipFixtures::BuildStreamed(p, items);
         },
         {QStringLiteral("un file del pacchetto ha un nome vuoto")}},
        {"a package inside", with([](QList<Item>& i) { i.append(Item("1_altro.zip", "PK\x05\x06")); }),
         {QStringLiteral("\"1_altro.zip\": è un pacchetto dentro il pacchetto")}},
        {"names alike but for case",
         with([](QList<Item>& i) { i.append(Item("dati/CLSVOT.XML", "<DATAPACKET/>")); }),
         {QStringLiteral("\"dati/CLSVOT.XML\": si estrarrebbe con lo stesso nome di \"ClsVot.xml\" a meno di "
                         "maiuscole e minuscole")}},
        {"an entry twice",
         [&](const QString& p) {
             QList<Item> items = school;
             // The second entry is added under a name of the same ten characters and then renamed
             // in the finished file, which gives two entries called ClsVot.xml.
             items.append(Item("ClsVot.xmZ", "<DATAPACKET/>"));
             return ZipFixtures::Build(p, items) && RenameEntries(p, "ClsVot.xmZ", "ClsVot.xml");
         },
         {QStringLiteral("\"ClsVot.xml\": è ripetuto nel pacchetto")}},
        {"a thousand Info.ini in folders",
         with([](QList<Item>& i) {
             // The number is padded to four digits, d0000 to d0999. Once the folders are dropped,
             // each of these would be written as Info.ini, like the school's own. Three are named
             // and 997 counted, which makes the thousand.
             for (int n = 0; n < 1000; ++n)
                 i.append(Item(QStringLiteral("d%1/Info.ini").arg(n, 4, 10, QLatin1Char('0')).toLatin1(), "[Docente]"));
         }),
         {QStringLiteral("\"d0000/Info.ini\", \"d0001/Info.ini\", \"d0002/Info.ini\" e altri 997: si estrarrebbe con lo "
                         "stesso nome di \"Info.ini\"")}},
        {"six hidden files",
         with([](QList<Item>& i) {
             // Six entries for one reason: three named, three counted. Together with the case of
             // four it covers both the singular and the plural ending of the sentence.
             for (int n = 0; n < 6; ++n)
                 i.append(Item(".f" + QByteArray::number(n), "x"));
         }),
         {QStringLiteral("\".f0\", \".f1\", \".f2\" e altri 3: è un file nascosto, che un pacchetto della scuola non "
                         "contiene")}},
        {"three reasons",
         with([](QList<Item>& i) {
             // Four entries for three reasons. The first two reasons get a line each; the third is
             // not described, and its one file is only counted in the last line.
             i.append(Item("../a.xml", "<DATAPACKET/>"));
             i.append(Item("1_a.zip", "PK\x05\x06"));
             i.append(Item("2_b.zip", "PK\x05\x06"));
             i.append(Item("Cls\x01.xml", "<DATAPACKET/>"));
         }),
         {QStringLiteral("\"../a.xml\": porterebbe fuori dalla cartella"),
          QStringLiteral("\"1_a.zip\", \"2_b.zip\": è un pacchetto dentro il pacchetto"),
          QStringLiteral("e un altro file con problemi.")}},
        {"a template cut to a third",
         with([&](QList<Item>& i) { replace(i, "Voti.frf", [](QByteArray d) { return d.left(d.size() / 3); }); }),
         {QStringLiteral("\"Voti.frf\": il modello di stampa non si carica: Formato FRF non supportato")}},
        {"an empty template", with([&](QList<Item>& i) { replace(i, "Note.frf", [](QByteArray) { return QByteArray(); }); }),
         {QStringLiteral("\"Note.frf\": il modello di stampa non si carica: il file è vuoto")}},
        {"a template of garbage",
         with([&](QList<Item>& i) {
             replace(i, "Debiti.frf", [](QByteArray) {
                 // The lengths are given because the second piece begins with a zero byte, at
                 // which a plain C string would end. The first has 11 bytes: one control byte and
                 // the ten letters.
                 return QByteArray("\x05spazzatura", 11) + QByteArray("\0\x07\x01\x02", 4);
             });
         }),
         {QStringLiteral("\"Debiti.frf\": il modello di stampa non si carica: Formato FRF non supportato")}},
        {"packets without fields the program reads",
         with([&](QList<Item>& i) {
             // One field renamed in ClsVot.xml and five in ClsNot.xml. The five are reported as
             // three names and "altri 2", in the packet's own order rather than that of this loop,
             // and the line for ClsNot.xml comes first.
             replace(i, "ClsVot.xml", [](QByteArray d) { return d.replace("sValSDesc", "sAltro"); });
             replace(i, "ClsNot.xml", [](QByteArray d) {
                 for (const char* f : {"sDocNome", "dNotData", "iNotId", "bNotNota", "dEnd"})
                     d.replace(f, QByteArray("x") + f);
                 return d;
             });
         }),
         {QStringLiteral("\"ClsNot.xml\": mancano i campi iNotId, bNotNota, dNotData e altri 2"),
          QStringLiteral("\"ClsVot.xml\": manca il campo sValSDesc")}},
        {"a packet that is not XML",
         with([&](QList<Item>& i) { replace(i, "ClsVot.xml", [](QByteArray d) { return d.replace("<ROWDATA>", "<ROWDATA><<"); }); }),
         {QStringLiteral("\"ClsVot.xml\": Il file \"ClsVot.xml\" non è un pacchetto dati valido (riga 1): XML non "
                         "ben formato alla colonna 812")}},
        {"2 GiB announced",
         [](const QString& p) { return ZipFixtures::BuildShared(p, "ClsVot.xml", QByteArray(1 << 20, '\0'), 1, 0x80000000u); },
         {}, QStringLiteral("l'archivio estrarrebbe 2048 MiB")},
        {"overlapping entries",
         [](const QString& p) { return ZipFixtures::BuildShared(p, "ClsVot.xml", QByteArray(1 << 20, '\0'), 200); },
         {}, QStringLiteral("occupano gli stessi byte")},
        {"more data than the header says",
         [](const QString& p) { return ZipFixtures::BuildShared(p, "dati/ClsVot.xml", QByteArray(1 << 20, ' '), 1, 1000); },
         {}, QStringLiteral("\"dati/ClsVot.xml\" contiene più dati")},
        {"5000 files",
         with([](QList<Item>& i) {
             // The limit is 4096 entries. With 5000 harmless text files added, the number alone is
             // the reason, and no list of names is given.
             for (int n = 0; n < 5000; ++n)
                 i.append(Item("f" + QByteArray::number(n) + ".txt", "x"));
         }),
         {}, QStringLiteral("ne contiene al massimo 4096")},
        {"not an archive", [](const QString& p) { return ZipFixtures::WriteAll(p, "PK\x03\x04 non un archivio"); },
         {}, QStringLiteral("non è un archivio ZIP")},
    };
    // Taken once, with no package in the folder; each import below has to leave exactly this
    // behind.
    const QMap<QString, QByteArray> before = SchoolFolders::Take(Work());
    bool asked = false;
    // Answers a password prompt as if it had been cancelled and notes that it came. It stays in
    // force to the end of the test, so an encrypted entry can neither stop the run in a dialog nor
    // pass unnoticed.
    InputBoxes::ScopedResponder noPassword([&](const InputBoxes::Request&) {
        asked = true;
        return std::optional<QString>();
    });
    for (const Case& c : cases) {
        QStringList messages;
        // The library's road is taken first and the program's second, the order in which the two
        // messages are compared at the end.
        for (const bool program : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (program ? ", the program's road" : ", the library's road"));
            ASSERT_TRUE(c.build(package));
            // The bytes are kept to show later that the package was only read. It is built anew
            // for each road, so the second never depends on what the first did to it.
            const QByteArray packed = ReadBytes(package);
            const QString message = ImportThrough(program, package);
            if (c.lines.isEmpty()) {
                EXPECT_TRUE(message.startsWith(QStringLiteral("Il pacchetto \"1_scuola.zip\" non è stato importato: ")))
                    << message.toStdString();
                EXPECT_TRUE(message.contains(c.says)) << message.toStdString();
                EXPECT_TRUE(message.endsWith(QStringLiteral("il pacchetto resta al suo posto."))) << message.toStdString();
                // Two carriage returns are the one blank line before the closing words. More would
                // mean that a list of entries had slipped in, since each entry line brings one of
                // its own.
                EXPECT_EQ(message.count(u'\r'), 2) << message.toStdString();
            } else {
                EXPECT_EQ(message, EntriesRefused(c.lines));
            }
            // Words that would show a text of the ZIP library, the XML parser or the system passed
            // through untranslated. The word boundaries keep them from matching inside Italian
            // words such as "disco".
            static const QRegularExpression english(
                QStringLiteral("\\b(?:the|is|not|refused|Skipped|archive|Entries|overlap|password|disk|error|Cannot|"
                               "Error|Premature|Opening|tag|expected)\\b"));
            EXPECT_FALSE(english.match(message).hasMatch()) << message.toStdString();
            // A few lines the teacher reads at a glance, however many files are wrong: a few names listed whole,
            // the rest counted.
            static const QRegularExpression quotedName(QStringLiteral("\"[^\"]*\""));
            // Quoted names are taken out before measuring, since one name alone may have over a
            // hundred characters; the limit of 300 is on the wording around them.
            EXPECT_LE(QString(message).remove(quotedName).size(), 300) << message.toStdString();
            EXPECT_EQ(ReadBytes(package), packed);
            QMap<QString, QByteArray> now = SchoolFolders::Take(Work());
            now.remove(QStringLiteral("1_scuola.zip"));
            EXPECT_EQ(now, before);
            EXPECT_FALSE(asked);
            QFile::remove(package);
            messages.append(message);
        }
        // Each road has been checked by itself; this compares the two with each other, which also
        // covers the part of a whole-package message that was only looked at for a fragment.
        EXPECT_EQ(messages.value(0), messages.value(1)) << c.what;
    }
}

// A package as a new office writes it, each packet holding only the columns the program's windows, frames, print
// and transfer are known to read or write, or that the office's database statements, the sibling programs'
// windows or its own templates use. Installed on both roads; without one column the program reads it is refused,
// naming the file and the column; without one the program does not read it is installed all the same.
TEST_F(ImportTest, PacketsAreAskedOnlyTheColumnsTheProgramReads)
{
    CopyDemoInto(Work());
    Start();
    ASSERT_EQ(boxes->Count(), 0);
    // The expected requirements of the import, packet by packet. A column is listed on the side of
    // its use in that packet: iCmpScaId is demanded of ClsVot.xml but not of ClsAss.xml. A packet
    // may also have one side empty.
    struct Packet {
        const char* file;
        const char* read;   // read or written by the teacher's program
        const char* other;  // read only by the database statements, the sibling programs or templates
    };
    const Packet packets[] = {
        {"ClsSes.xml", "iClsSesId iAnsSesDwgId iClsId sClsDesc sSesDesc iAnsId sAnnoScol iAcsId iAcsAnnoCorso iSfiId",
         "iSesId sSesNote sSfiLDesc sSfiSDesc iClsSesVot iClsSesVtp iClsSesTas iClsSesAss iClsSesAiu iClsSesNot "
         "iClsSesDeb iClsSesEsi iClsSesCre iClsSesGdz"},
        {"MatCls.xml", "iClsSesMatId sMatLDesc sMatSDesc sMatCodUser iClsId", "sMatCodMin"},
        {"ClsMat.xml", "iClsSesMatId iMatId sMatLDesc sMatSDesc sMatCodUser iCmpScaId iScaId iCmpScaTass "
                       "iCmpScaInMedia sCmpLDesc sCmpSDesc sScaDesc iClsId iMatRmaId",
         "iMatRmaPstOrdine sMatCodMin iAnsSesDwgId iClsSesId iMatInMedia"},
        {"ClsAlu.xml", "iSitPosReg sAnaCognome sAnaNome iAnaId iSitId iPstId iClsId", ""},
        {"AluMat.xml", "iClsSesMatId iMatId iCmpScaId iClsSesId iAnaId iAnsId iClsId",
         "sMatLDesc sMatSDesc sMatCodUser sMatCodMin iScaId iCmpScaTass iCmpScaInMedia sCmpLDesc sCmpSDesc sScaDesc "
         "iSitId iMatRmaId iMatInMedia"},
        {"MatRmaPst.xml", "", "iMatRmaPstInMedia iMatRmaId iPstId"},
        {"Ans.xml", "iAnsId dAnsNorvaInizio dAnsNorvaFine", "sAnnoScol"},
        {"ClsDwg.xml", "iClsId", ""},
        {"LivVot_Tas.xml", "iCmpScaId iCmpScaTass iValId sValSDesc sValLDesc iValDato bValSuff bValInMed", ""},
        {"LivVtp.xml", "iCmpScaId iValId sValSDesc sValLDesc iValDato bValSuff bValInMed iScaLivId sLivSDesc sLivLDesc",
         ""},
        {"ClsVot.xml", "iPkId iSitId iValId iClsId sValSDesc sValLDesc bValSuff iValDato bValInMed iClsSesMatId "
                       "iCmpScaId iClsSesId dInsert dStart dEnd", ""},
        {"ClsVtp.xml", "iPkId iSitId iValId iClsId sValSDesc sValLDesc bValSuff iValDato bValInMed iClsSesMatId "
                       "iCmpScaId iClsSesId dInsert dStart dEnd", ""},
        {"ClsTas.xml", "iPkId iSitId iValId iClsId sValSDesc sValLDesc bValSuff iValDato bValInMed iClsSesMatId "
                       "iCmpScaId iClsSesId dInsert dStart dEnd", ""},
        {"ClsAss.xml", "iPkId iSitId iValId iClsId sValSDesc sValLDesc iClsSesMatId iClsSesId dInsert dStart dEnd",
         "bValSuff iValDato bValInMed iCmpScaId"},
        {"ClsAiu.xml", "iPkId iSitId iValId iClsId sValSDesc sValLDesc iClsSesMatId iClsSesId dInsert dStart dEnd",
         "bValSuff iValDato bValInMed iCmpScaId"},
        {"ClsNot.xml", "iNotId iSitId iClsSesMatId iClsId bNotNota dNotData iAnaId sDocNome iClsSesId dInsert dStart "
                       "dEnd", ""},
        {"ClsDeb.xml", "iDebId iMatId sMatSDesc sMatLDesc sMatCodUser iDesSufficiente dDebAttr dDebVer iDesDedId "
                       "sDedLDesc iDtpDtdId sDtdLDesc iAnaId_Attr sDocAttr sDocVer iAnaId_Ver bDebNota dInsert "
                       "dStart dEnd iClsId iAnaId iAnsId iSitId",
         "sDedSDesc sDtdSDesc"},
        {"DebTip.xml", "", "iDtpDtdId sDtdLDesc sDtdSDesc sDtpLDescNorva sDtpSDescNorva"},
        {"DebEsi.xml", "iDesDedId sDedLDesc sDesLDescNorva", "sDedSDesc sDesSDescNorva"},
        {"DocCls.xml", "iAnaId sDocNome iClsId", "iMatId"},
        {"DocIst.xml", "iAnaId sDocNome", ""},
        {"MVotDeb.xml", "", "iAnaId iAnsId iMatId iScaLivValore"},
        {"MVtpDeb.xml", "", "iAnaId iAnsId iMatId fPrpScaLivValore"},
    };
    // Empty parts are skipped so that an empty list gives no columns; otherwise it would give one
    // column without a name and, further down, a case that leaves out nothing.
    const auto columns = [](const char* list) { return QString::fromLatin1(list).split(u' ', Qt::SkipEmptyParts); };
    // One row of plain values; the texts of notes and debts as memos.
    const auto packet = [](const QStringList& fields) {
        // Builds the field descriptions and the attributes of the single row side by side, so that
        // both have the same columns. The type is guessed from the first letter of the name, with
        // i4 and the value 1 for whatever no rule covers.
        QByteArray meta, row;
        for (const QString& f : fields) {
            const QByteArray name = f.toLatin1();
            QByteArray type = "fieldtype=\"i4\"", value = "1";
            // The memo names are tested first and by their full name, because other columns
            // beginning with b are flags and have to stay integers. Their value is cleared, which
            // leaves them declared in the metadata but absent from the row.
            if (f == QLatin1String("bNotNota") || f == QLatin1String("bDebNota")) {
                type = "fieldtype=\"bin.hex\" SUBTYPE=\"Text\"";
                value.clear();
            } else if (f.startsWith(u's')) {
                type = "fieldtype=\"string\" WIDTH=\"250\"";
                value = "testo";
            } else if (f.startsWith(u'd')) {
                type = "fieldtype=\"dateTime\"";
                // iValDato begins with i but is declared as a floating number, so it is named here
                // beside the f columns; by its letter alone it would become an integer.
                value = "20250901T00:00:00000";
            } else if (f.startsWith(u'f') || f == QLatin1String("iValDato")) {
                type = "fieldtype=\"r8\"";
            }
            meta += "<FIELD attrname=\"" + name + "\" " + type + "/>";
            if (!value.isEmpty())
                row += ' ' + name + "=\"" + value + '"';
        }
        return "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>" + meta +
               "</FIELDS><PARAMS/></METADATA><ROWDATA><ROW" + row + "/></ROWDATA></DATAPACKET>";
    };
    // Its own templates: one empty page each, as the office's designer writes them.
    QByteArray sheet;
    {
        // The template is written by the program's own report engine rather than taken from the
        // samples, so it is sure to load and to ask for no field. The block ends the report and
        // the buffer before the bytes in `sheet` are used.
        TfrReport report;
        report.Pages.Add();
        QBuffer buffer(&sheet);
        buffer.open(QIODevice::WriteOnly);
        report.SaveTemplateToStream(buffer);
    }
    // The whole package; or, for one packet without one column, that packet beside the teacher's Info.ini.
    const auto items = [&](const QString& file, const QString& without) {
        // Info.ini carries the number and the name of the teacher whose demo is in the folder, so
        // the import is an ordinary one and no question about replacing another's work comes up.
        QList<Item> list = {Item("Info.ini", "[Docente]\r\nId=5002\r\nNome=Ferri Paolo\r\nAnno=2025/2026\r\n"
                                             "Sessione=Scrutinio finale\r\n\r\n[ExpDoc]\r\nVot=1\r\nNot=1\r\n")};
        // The templates go only into the whole package. The cases of one column hold just Info.ini
        // and that packet, so an accepted package also shows that a partial one may be installed.
        if (file.isEmpty())
            for (const char* name : {"Voti.frf", "Note.frf", "Debiti.frf"})
                list.append(Item(name, sheet));
        for (const Packet& p : packets) {
            // Both lists go into the packet and the one column is then taken out, so the file
            // differs from an accepted one in that column alone.
            QStringList fields = columns(p.read) + columns(p.other);
            if (file == QLatin1String(p.file))
                fields.removeAll(without);
            if (file.isEmpty() || file == QLatin1String(p.file))
                list.append(Item(p.file, packet(fields)));
        }
        for (Item& i : list)
            i.Modified(time(nullptr) + 3600);
        return list;
    };
    struct Case {
        QString file, column;  // the column left out, none for the whole package
        bool read;
    };
    // The first case names no file and stands for the whole package with every column; being
    // marked as not read, it is expected to be installed.
    QList<Case> cases = {{QString(), QString(), false}};
    for (const Packet& p : packets) {
        // One case for each column of each packet, on either side of the table. Moving a name from
        // one list to the other in the table is enough to turn its expected outcome.
        for (const QString& c : columns(p.read))
            cases.append({QString::fromLatin1(p.file), c, true});
        for (const QString& c : columns(p.other))
            cases.append({QString::fromLatin1(p.file), c, false});
    }
    const QString package = Work() + QStringLiteral("1_scuola.zip");
    const QMap<QString, QByteArray> before = SchoolFolders::Take(Work());
    for (const Case& c : cases) {
        const QList<Item> list = items(c.file, c.column);
        for (const bool program : {false, true}) {
            SCOPED_TRACE((c.file.isEmpty() ? QStringLiteral("every column") : c.file + QStringLiteral(" without ") + c.column)
                             .toStdString() + (program ? ", the program's road" : ", the library's road"));
            // The folder is put back before each import because an accepted package leaves its own
            // files there, and the next comparison would start from those.
            ASSERT_TRUE(SchoolFolders::Lay(Work(), before));
            ASSERT_TRUE(ZipFixtures::Build(package, list));
            const QString message = ImportThrough(program, package);
            if (c.read) {
                // A single line with the single missing column: the other columns of the packet,
                // though holding only plain values, must not be complained about.
                EXPECT_EQ(message, EntriesRefused({QStringLiteral("\"%1\": manca il campo %2").arg(c.file, c.column)}));
                QMap<QString, QByteArray> now = SchoolFolders::Take(Work());
                now.remove(QStringLiteral("1_scuola.zip"));
                EXPECT_EQ(now, before);
            } else {
                EXPECT_EQ(message, QString());
                // An accepted package is recognised by three things together: no message, the
                // package deleted, and each entry in the folder with the bytes that were packed.
                EXPECT_FALSE(QFileInfo::exists(package));
                for (const Item& i : list)
                    EXPECT_EQ(Read(QString::fromLatin1(i.name)), i.data) << i.name.constData();
            }
        }
    }
    EXPECT_EQ(boxes->Count(), 0);
}

// An Info.ini that does not name its teacher, over a teacher's working folder: refused on both roads with the
// key it lacks, and the folder stays byte for byte with its teacher in the status bar.
TEST_F(ImportTest, InfoIniWithoutItsTeacherIsRefusedAndTheFolderKeepsItsOwn)
{
    CopyDemoInto(Work());
    Start();
    const QString package = Work() + QStringLiteral("1_scuola.zip");
    const QMap<QString, QByteArray> before = SchoolFolders::Take(Work());
    // Follows the lines of each case, so the year and the session fall into [Docente] as long as
    // that section is still open. The file is then plainly an Info.ini and lacks nothing but what
    // the case leaves out.
    const QByteArray rest = "Anno=2025/2026\r\nSessione=Primo quadrimestre\r\n\r\n[ExpDoc]\r\nVot=1\r\n";
    // An Id that is not a number counts as no Id, and a name of blanks as no name. In the last
    // case the added lines close [Docente] at once, so even the year and the session of the rest
    // land in [ExpDoc].
    const struct {
        const char* what;
        QByteArray docente;  // the lines of section [Docente] before the rest
        QString reason;
    } cases[] = {
        {"without Id", "Nome=Ferri Paolo\r\n",
         QStringLiteral("non dice il numero del docente (chiave Id della sezione [Docente])")},
        {"with an Id that is no number", "Id=Ferri\r\nNome=Ferri Paolo\r\n",
         QStringLiteral("non dice il numero del docente (chiave Id della sezione [Docente])")},
        {"without Nome", "Id=5002\r\n",
         QStringLiteral("non dice il nome del docente (chiave Nome della sezione [Docente])")},
        {"with a blank Nome", "Id=5002\r\nNome=  \r\n",
         QStringLiteral("non dice il nome del docente (chiave Nome della sezione [Docente])")},
        {"without both", "",
         QStringLiteral("non dice né il numero né il nome del docente (chiavi Id e Nome della sezione [Docente])")},
        {"the section alone", "\r\n[ExpDoc]\r\n",
         QStringLiteral("non dice né il numero né il nome del docente (chiavi Id e Nome della sezione [Docente])")},
    };
    for (const auto& c : cases) {
        for (const bool program : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (program ? ", the program's road" : ", the library's road"));
            QList<Item> items = SchoolItems();
            // Only Info.ini is exchanged; the rest of the school stays valid, so the one line of
            // the refusal has to come from this file.
            for (Item& i : items)
                if (i.name == "Info.ini")
                    i.data = "[Docente]\r\n" + c.docente + rest;
            ASSERT_TRUE(ZipFixtures::Build(package, items));
            const QByteArray packed = ReadBytes(package);
            const QString message = ImportThrough(program, package);
            EXPECT_EQ(message, EntriesRefused({QStringLiteral("\"Info.ini\": ") + c.reason}));
            EXPECT_EQ(ReadBytes(package), packed);
            QMap<QString, QByteArray> now = SchoolFolders::Take(Work());
            now.remove(QStringLiteral("1_scuola.zip"));
            EXPECT_EQ(now, before);
            // The import is called directly here, without the start or the command after which the
            // panels were seen to change, so they are refreshed by hand. They then show what the
            // folder holds now, not a text left from the start.
            Main()->UpdateStatusPanels();
            EXPECT_EQ(Panel(1), QStringLiteral(" Docente: Ferri Paolo"));
            QFile::remove(package);
        }
    }
}

// The working folder on a disk that refuses to be written: on both roads the refusal says why in the system's
// Italian words and names what the teacher knows (the package's file, the working folder), never the staging
// folder behind them; the folder and the package stay as they were and nothing is left beside them.
TEST_F(ImportTest, RefusingDisksAreSaidInItalianOnBothRoads)
{
    CopyDemoInto(Work());
    Start();
    ASSERT_EQ(boxes->Count(), 0);
    const QString package = Work() + QStringLiteral("1_scuola.zip");
    const QList<Item> school = SchoolItems();
    // The message gives the folder without its final slash, which cleanPath removes; the expected
    // reasons are built from this form.
    const QString folder = QDir::cleanPath(Work());
    // The three disks refuse at different moments. The full one fails while an entry is being
    // unpacked, the read-only one before any file is named, and the forbidden folder when the
    // first file is to be written there; the wording follows the step that failed.
    const struct {
        const char* what;
        RefusingFolder::Kind kind;
        QString reason;
    } cases[] = {
        {"a full disk", RefusingFolder::Full, QStringLiteral("impossibile estrarre \"AluMat.xml\": disco pieno")},
        {"a read-only disk", RefusingFolder::ReadOnly,
         QStringLiteral("impossibile scrivere nella cartella di lavoro \"%1\": disco protetto da scrittura").arg(folder)},
        {"a folder that may not be written in", RefusingFolder::Denied,
         QStringLiteral("impossibile scrivere \"AluMat.xml\" nella cartella di lavoro \"%1\": permesso negato").arg(folder)},
    };
    // The content of the root, hidden names included, before any import. Staging folders are made
    // out of the teacher's sight, so one left behind would show in this list and not in that of
    // the working folder.
    const QStringList beside = QDir(Root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // Not every machine can produce each kind of refusal. Those it cannot are collected with their
    // reason, the others are still checked, and the test is reported as skipped only at the end.
    QStringList unavailable;
    for (const auto& c : cases) {
        for (const bool program : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (program ? ", the program's road" : ", the library's road"));
            ASSERT_TRUE(ZipFixtures::Build(package, school));
            QString message;
            {
                // The refusal lasts as long as this object. The package is built before it, while
                // the folder can still be written, and removed after the block, when it can be
                // again.
                RefusingFolder disk(Work(), c.kind);
                if (!disk.Ready()) {
                    unavailable.append(QStringLiteral("%1: %2").arg(QLatin1String(c.what), disk.Why()));
                    break;
                }
                // The snapshot is taken with the refusal already in force and compared before it
                // ends, so both see the folder in the same state.
                const QMap<QString, QByteArray> before = SchoolFolders::Take(Work());
                message = ImportThrough(program, package);
                EXPECT_EQ(SchoolFolders::Take(Work()), before);
            }
            // Compared whole, so a path of the staging folder or an untranslated system text
            // anywhere in the message would be caught.
            EXPECT_EQ(message, QStringLiteral("Il pacchetto \"1_scuola.zip\" non è stato importato: %1.\r\rLa cartella di "
                                              "lavoro non è stata modificata; il pacchetto resta al suo posto.")
                                   .arg(c.reason));
            EXPECT_EQ(QDir(Root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), beside);
            QFile::remove(package);
        }
    }
    EXPECT_EQ(boxes->Count(), 0);
    if (!unavailable.isEmpty())
        GTEST_SKIP() << unavailable.join(QStringLiteral("; ")).toStdString();
}

// Changing the folder while the program runs has to do what a start does: store the path with its
// slash, import the package found there and show the new teacher.
TEST_F(ImportTest, NewFolderHoldingAPackageIsUnpackedAndThePanelsFollow)
{
    CopyDemoInto(Work());
    Start();
    EXPECT_EQ(Panel(1), QStringLiteral(" Docente: Ferri Paolo"));
    // Typed without a slash, like a path entered by hand; below, the ini file and the activations
    // module are both expected to have it with one.
    const QString other = Root() + QStringLiteral("altro");
    QDir().mkpath(other);
    // The new folder holds no teacher's work, so this package of a teacher other than the one
    // shown so far replaces nothing and must bring no question.
    ASSERT_TRUE(ZipFixtures::Build(other + QStringLiteral("/1_nuovo.zip"),
                                   {Item("Info.ini", "[Docente]\r\nId=8\r\nNome=Verdi Luca\r\nSessione=Finale\r\nAnno=2027\r\n"
                                                     "[ExpDoc]\r\nVot=1\r\n")}));
    AnswerFolderDialog(nullptr, other, true);
    Click(Dm()->xafWDir);
    EXPECT_EQ(boxes->Count(), 0);
    EXPECT_EQ(PercValue(PercIni()), other + u'/');
    EXPECT_FALSE(QFileInfo::exists(other + QStringLiteral("/1_nuovo.zip")));
    EXPECT_EQ(Panel(1), QStringLiteral(" Docente: Verdi Luca"));
    EXPECT_EQ(Panel(2), QStringLiteral(" Sessione: Finale"));
    EXPECT_EQ(Panel(3), QStringLiteral(" A.S.: 2027"));
    EXPECT_EQ(dmqovActivations()->WorkDir, other + u'/');
}

// ---- return package

class ReturnPackageTest : public ImportTest {
protected:
    // The base goes first since the root and the working folder come from it. The destination lies
    // beside the working folder, so that a listing of it shows only what the command wrote.
    void SetUp() override
    {
        ImportTest::SetUp();
        QDir().mkpath(Out());
    }
    QString Out() const { return Root() + QStringLiteral("uscita/"); }
    void WriteInfo(const QString& id)
    {
        // `id` is a whole line with its line end, such as "Id=17" and CRLF, or an empty string for
        // an Info.ini without the key; passing the bare number would spoil the line with the name.
        WriteBytes(Work() + QStringLiteral("Info.ini"),
                   Win1252::Encode(QStringLiteral("[Docente]\r\n%1Nome=Ferri\r\n").arg(id)));
    }
    static QStringList Names(const QList<std::pair<QString, QByteArray>>& entries)
    {
        // Keeps the order of the archive, so a comparison with a list checks the order of the
        // entries as well as their names.
        QStringList names;
        for (const auto& e : entries)
            names.append(e.first);
        return names;
    }
};

// The archive takes its name from the Id in Info.ini, with 0 when the key is absent, and holds the
// files of the working folder itself, hidden ones too, but none from its subfolders.
TEST_F(ReturnPackageTest, ArchiveNamedByTheTeacherHoldsExactlyTheFolderFiles)
{
    struct Case {
        const char* what;
        QString idLine;
        QString name;
    };
    const QList<Case> cases = {
        {"id 17", QStringLiteral("Id=17\r\n"), QStringLiteral("OUT_17.ZIP")},
        {"no id", QString(), QStringLiteral("OUT_0.ZIP")},
    };
    // The names show the order of the archive: "b.xml" comes before "ClsVot.xml", as it does
    // without regard to case, whereas by character codes the capital would go first.
    WriteBytes(Work() + QStringLiteral("ClsVot.xml"), "<voti/>");
    WriteBytes(Work() + QStringLiteral("b.xml"), "b");
    WriteBytes(Work() + QStringLiteral(".nascosto"), "h");
    QDir().mkpath(Work() + QStringLiteral("Sotto"));
    WriteBytes(Work() + QStringLiteral("Sotto/dentro.xml"), "no");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteInfo(c.idLine);
        // Emptied for each pass, so that the listing at the end may hold this pass's archive and
        // nothing else.
        QDir(Out()).removeRecursively();
        QDir().mkpath(Out());
        Start();
        QString title;
        AnswerFolderBrowser(Out(), &title);
        Click(Dm()->xaaZipCreate);
        EXPECT_EQ(title, QStringLiteral("Selezionare la cartella di esportazione"));
        const QString archive = Out() + c.name;
        // The one message is the confirmation with the full path of the archive; any warning
        // raised along the way would make the count two.
        ASSERT_EQ(boxes->Count(), 1);
        EXPECT_EQ(boxes->Last().text, QStringLiteral("File esportato: ") + archive);
        EXPECT_EQ(boxes->Last().icon, MessageBoxes::Icon::Information);
        const auto entries = ArchiveEntries(archive);
        EXPECT_EQ(Names(entries), (QStringList{QStringLiteral(".nascosto"), QStringLiteral("b.xml"),
                                               QStringLiteral("ClsVot.xml"), QStringLiteral("Info.ini")}));
        // Read from the working folder after the export, so it also shows that Info.ini and the
        // others went in as they are on the disk.
        for (const auto& [name, data] : entries)
            EXPECT_EQ(data, Read(name)) << name.toStdString();
        // Nothing left beside it.
        EXPECT_EQ(QDir(Out()).entryList(QDir::Files | QDir::Hidden), QStringList{c.name});
        program.reset();
        Flush();
        boxes->Clear();
    }
}

// Remains of interrupted saves are cleared when the program starts, and those that appear later
// are left out of the archive. Both have to judge by the form of the name alone, since the content
// tells nothing.
TEST_F(ReturnPackageTest, WhatCutShortSavesLeftGoesAtStartAndIsNeverPacked)
{
    // Left by saves killed before their rename: a safe write's new file, an entry being unpacked, an archive
    // being built. A file of the teacher's that merely looks alike stays.
    const QStringList leftovers = {QStringLiteral("ClsVot.xml.~k3J9aQ"), QStringLiteral("Info.ini.~000000"),
                                   QStringLiteral(".tvzip.Ab12Cd"), QStringLiteral(".OUT_5002.ZIP.x1Y2z3")};
    WriteInfo(QStringLiteral("Id=5002\r\n"));
    WriteBytes(Work() + QStringLiteral("ClsVot.xml"), "<voti/>");
    WriteBytes(Work() + QStringLiteral("ClsVot.xml.backup"), "copia");
    for (const QString& name : leftovers)
        WriteBytes(Work() + name, "<nuovo/>");
    Start();
    for (const QString& name : leftovers)
        EXPECT_FALSE(QFileInfo::exists(Work() + name)) << name.toStdString();
    // A remainder is dropped and not put in the place of its file: ClsVot.xml keeps its own
    // content and does not take the half-finished one.
    EXPECT_EQ(Read(QStringLiteral("ClsVot.xml")), QByteArray("<voti/>"));
    EXPECT_EQ(Read(QStringLiteral("ClsVot.xml.backup")), QByteArray("copia"));

    // Left while the program runs (another kill): never packed.
    for (const QString& name : leftovers)
        WriteBytes(Work() + name, "<nuovo/>");
    AnswerFolderBrowser(Out());
    Click(Dm()->xaaZipCreate);
    // The remains are back in the folder at this point, and the list is exact: the teacher's copy
    // goes into the archive and they do not.
    EXPECT_EQ(Names(ArchiveEntries(Out() + QStringLiteral("OUT_5002.ZIP"))),
              (QStringList{QStringLiteral("ClsVot.xml"), QStringLiteral("ClsVot.xml.backup"),
                           QStringLiteral("Info.ini")}));
}

// When the destination is the working folder itself, the archive being written and the one it
// replaces both lie among the files to be packed, and neither may become an entry.
TEST_F(ReturnPackageTest, OlderArchiveReplacedAndTheWorkingFolderAsDestination)
{
    WriteInfo(QStringLiteral("Id=5\r\n"));
    WriteBytes(Work() + QStringLiteral("ClsVot.xml"), "<voti/>");
    // An earlier archive in the working folder itself: replaced, never packed into the new one.
    ASSERT_TRUE(ZipFixtures::Build(Work() + QStringLiteral("OUT_5.ZIP"), {Item("vecchio.xml", "old")}));
    Start();
    AnswerFolderBrowser(Work());
    Click(Dm()->xaaZipCreate);
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("File esportato: ") + Work() + QStringLiteral("OUT_5.ZIP")});
    EXPECT_EQ(Names(ArchiveEntries(Work() + QStringLiteral("OUT_5.ZIP"))),
              (QStringList{QStringLiteral("ClsVot.xml"), QStringLiteral("Info.ini")}));
    // Three files: the two packed ones and the new archive. A temporary file of the build, hidden
    // or not, would make a fourth.
    EXPECT_EQ(QDir(Work()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

// Cancelling is no error: no message follows, and the archive of an earlier export has to survive,
// so the new one cannot be written over it while it is being built.
TEST_F(ReturnPackageTest, CancelledBuildLeavesTheEarlierArchiveByteForByte)
{
    WriteInfo(QStringLiteral("Id=9\r\n"));
    // Five files of 200000 bytes, a million in all, give the build enough to do for the progress
    // window to appear and its button to be pressed.
    for (int i = 0; i < 5; ++i)
        WriteBytes(Work() + QStringLiteral("f%1.xml").arg(i), QByteArray(200000, char('a' + i)));
    const QString archive = Out() + QStringLiteral("OUT_9.ZIP");
    ASSERT_TRUE(ZipFixtures::Build(archive, {Item("vecchio.xml", "old")}));
    const QByteArray before = ReadBytes(archive);
    Start();
    // The teacher presses Cancel on the progress window as soon as it shows.
    QTimer press;
    // The click below does not return until the export is over, so the button has to be pressed
    // from inside the event loop. The window does not exist yet at this point; the timer therefore
    // looks for it by object name each time it fires.
    QObject::connect(&press, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("ProgressForm") && w->isVisible())
                if (auto* cancel = w->findChild<QPushButton*>(QStringLiteral("CancelButton")))
                    cancel->click();
    });
    // An interval of zero fires whenever the event loop has nothing else to do. It has to run
    // before the command starts, and it is stopped as soon as the command has returned.
    press.start(0);
    AnswerFolderBrowser(Out());
    Click(Dm()->xaaZipCreate);
    press.stop();
    EXPECT_EQ(boxes->Count(), 0) << Texts().join(u'|').toStdString();
    EXPECT_EQ(ReadBytes(archive), before);
    // The hidden names are listed too, because an archive under construction has one; what the
    // cancelled build had written must be gone.
    EXPECT_EQ(QDir(Out()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("OUT_9.ZIP")});
}

// The return package onto a disk that refuses: the teacher reads the archive he asked for, never the temporary
// file behind it, and the system's reason in Italian; nothing is left in the folder.
TEST_F(ReturnPackageTest, RefusingDisksAreSaidInItalian)
{
    CopyDemoInto(Work());
    Start();
    const QString archive = Out() + QStringLiteral("OUT_5002.ZIP");
    // `free` is the room left on the disk. With 0 already the first write fails, with 8192 bytes
    // the build gets going and fails later, and the teacher has to read the same sentence in both.
    const struct {
        const char* what;
        RefusingFolder::Kind kind;
        qint64 free;
        QString reason;
    } cases[] = {
        {"a full disk", RefusingFolder::Full, 0, QStringLiteral("disco pieno")},
        // Room for the empty archive, not for the files.
        {"a disk with 8 KB free", RefusingFolder::Full, 8192, QStringLiteral("disco pieno")},
        {"a read-only disk", RefusingFolder::ReadOnly, 0, QStringLiteral("disco protetto da scrittura")},
        {"a folder that may not be written in", RefusingFolder::Denied, 0, QStringLiteral("permesso negato")},
    };
    QStringList unavailable;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared at the head of the loop, so that a pass left early by `continue` cannot hand its
        // messages on to the next.
        boxes->Clear();
        // Lives for one pass: the folder becomes normal again at the end of it, before the next
        // kind of refusal is set up on the same path.
        RefusingFolder disk(Out(), c.kind, c.free);
        if (!disk.Ready()) {
            unavailable.append(QStringLiteral("%1: %2").arg(QLatin1String(c.what), disk.Why()));
            continue;
        }
        const QMap<QString, QByteArray> before = SchoolFolders::Take(Out());
        AnswerFolderBrowser(Out());
        Click(Dm()->xaaZipCreate);
        // The texts are joined, so that a second message would spoil the comparison. The full
        // equality also means that the name shown is that of the archive asked for, not of the
        // file written behind it.
        EXPECT_EQ(Texts().join(u'|').toStdString(),
                  QStringLiteral("Impossibile creare \"%1\": %2.").arg(archive, c.reason).toStdString());
        EXPECT_EQ(SchoolFolders::Take(Out()), before);
    }
    if (!unavailable.isEmpty())
        GTEST_SKIP() << unavailable.join(QStringLiteral("; ")).toStdString();
}

// An empty answer stands for a folder choice that was cancelled. The one recorded run is the
// choice itself: no progress window may follow, no message, and no file in the destination.
TEST_F(ReturnPackageTest, CancelledFolderChoiceDoesNothing)
{
    WriteInfo(QStringLiteral("Id=9\r\n"));
    Start();
    AnswerFolderBrowser(QString());
    Click(Dm()->xaaZipCreate);
    EXPECT_EQ(boxes->Count(), 0);
    EXPECT_EQ(runs->Count(), 1);
    EXPECT_TRUE(QDir(Out()).isEmpty());
}

// ---- refusals

// An entry window in the MDI area, as the entry windows are.
class EntryStandIn : public TfmQzChildGen {
public:
    using TfmQzChildGen::TfmQzChildGen;
};

TEST_F(ProgramTest, ClosingIsRefusedWhileAnEntryWindowIsOpen)
{
    SetWorkingFolder(Root() + QStringLiteral("work/"));
    Start();
    // A minimal window takes the place of a real entry window, since the refusal must depend on
    // there being a child in the MDI area and not on what it shows. It is created on the main
    // window and then added to the area.
    auto* child = QzCreateForm<EntryStandIn>(Main());
    Main()->AddMDIChild(child);
    Flush();
    // close() gives false when the window refuses the closing event, so the answer and the
    // visibility check the refusal from both sides.
    EXPECT_FALSE(Main()->close());
    EXPECT_TRUE(Main()->isVisible());
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("Impossibile proseguire!\r\rChiudere tutte le finestre di caricamento "
                                                  "attive \rper poter chiudere il programma.")});
    // Once the child has gone the same call succeeds, and the box count stays at one: the second
    // attempt must neither warn nor ask.
    ASSERT_TRUE(TfmQzMDIGen::CloseChild(child));
    Flush();
    EXPECT_TRUE(Main()->close());
    EXPECT_EQ(boxes->Count(), 1);
}

// A command that may not run now has to say why and stop there: exactly one text and no dialog
// opened, whichever command and whichever obstacle it is.
TEST_F(ProgramTest, CommandsRefuseWithTheirTexts)
{
    // `open` brings about the obstacle after the start and `command` fetches the control to press.
    // Both are functions because the modules they work on are created anew with each start and do
    // not exist when the table is built.
    struct Case {
        const char* what;
        bool folder;
        std::function<void(TdmqovActivations&)> open;
        std::function<TQzAttControls*(TdmqidActivations&)> command;
        QString text;
    };
    // For the cases whose obstacle is the missing folder: nothing is open, so there is nothing to
    // set.
    const auto none = [](TdmqovActivations&) {};
    const QList<Case> cases = {
        {"print, no folder", false, none, [](TdmqidActivations& d) { return d.xafPrint; }, kNoFolder},
        {"print, subject window", true, [](TdmqovActivations& a) { a.SubjectWindowOpen = true; },
         [](TdmqidActivations& d) { return d.xafPrint; },
         QStringLiteral("Impossibile proseguire!\r\rChiudere le finestre di caricamento per procedere alla "
                        "stampa.\r\r")},
        {"print, debts window", true, [](TdmqovActivations& a) { a.DebtsWindowOpen = true; },
         [](TdmqidActivations& d) { return d.xafPrint; },
         QStringLiteral("Impossibile proseguire!\r\rChiudere le finestre di caricamento per procedere alla "
                        "stampa.\r\r")},
        {"return package, no folder", false, none, [](TdmqidActivations& d) { return d.xaaZipCreate; }, kNoFolder},
        {"grades, no folder", false, none,
         [](TdmqidActivations&) { return dmqovActivations()->xafCarMat; }, kNoFolder},
        {"working folder, subject window", true, [](TdmqovActivations& a) { a.SubjectWindowOpen = true; },
         [](TdmqidActivations& d) { return d.xafWDir; },
         QStringLiteral("Impossibile proseguire!\r\rChiudere le finestre di caricamento per cambiare il percorso di "
                        "lavoro.\r\r")},
        {"working folder, debts window", true, [](TdmqovActivations& a) { a.DebtsWindowOpen = true; },
         [](TdmqidActivations& d) { return d.xafWDir; },
         QStringLiteral("Impossibile proseguire!\r\rChiudere le finestre di caricamento per cambiare il percorso di "
                        "lavoro.\r\r")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(PercIni());
        // With the ini file removed, the start would ask for a folder. Either one is stored first
        // or the question is answered with a cancel, which is how the cases without a folder get
        // there.
        if (c.folder)
            SetWorkingFolder(Root() + QStringLiteral("work/"));
        else
            runs->Answer(2);  // the first start's folder dialog, cancelled
        Start();
        // A start without a folder brings its own warning; it is cleared so that only the text of
        // the command remains to be compared.
        boxes->Clear();
        const int runsBefore = runs->Count();
        // Only the flags are set, no window is opened: they are what the commands look at, and the
        // texts can be checked without any data in the folder.
        c.open(*dmqovActivations());
        Click(c.command(*Dm()));
        EXPECT_EQ(Texts(), QStringList{c.text});
        // A refusal after the command's dialog had opened would give the same text, so the number
        // of runs is checked as well.
        EXPECT_EQ(runs->Count(), runsBefore);
        program.reset();
        Flush();
    }
}

// ---- command bar

TEST_F(ProgramTest, HeadersButtonsAndMenuEntriesInTheirOrder)
{
    SetWorkingFolder(Root() + QStringLiteral("work/"));
    Start();
    TmxOutlookBar* bar = Main()->mxOLBar;
    // Every page is a header; the package pages' stay hidden.
    QList<TmxOutlookBarHeader*> shown;
    // isHidden() tells a header that was hidden expressly; isVisible() would also depend on
    // whether the windows around it are shown. The ASSERT on the count comes before any access by
    // index.
    for (int h = 0; h < bar->GetHeaderCount(); ++h)
        if (!bar->GetHeader(h)->isHidden())
            shown.append(bar->GetHeader(h));
    ASSERT_EQ(shown.size(), 2);
    // One expectation for two places: the bar's headers with their buttons, and the submenus with
    // their entries further down, which have to agree in text and order.
    const QList<std::pair<QString, QStringList>> expected = {
        {QStringLiteral("Valutazione"), {QStringLiteral("Voti e Assenze"), QStringLiteral("Debiti"), QStringLiteral("Stampa")}},
        {QStringLiteral("Ambiente di lavoro"),
         {QStringLiteral("Percorso di lavoro"), QStringLiteral("Creazione Zip per Segreteria")}},
    };
    for (int h = 0; h < 2; ++h) {
        TmxOutlookBarHeader* header = shown[h];
        EXPECT_EQ(header->Caption(), expected[h].first);
        QStringList buttons;
        for (int b = 0; b < header->ButtonCount(); ++b)
            buttons.append(header->GetButton(b)->Caption());
        EXPECT_EQ(buttons, expected[h].second);
    }
    EXPECT_EQ(bar->ActiveHeader(), bar->GetHeader(0));
    EXPECT_EQ(bar->GetHeader(0), shown[0]);
    const int headers = bar->GetHeaderCount();
    // The same under "File" > "Barra dei Menù".
    QList<std::pair<QString, QStringList>> menu;
    for (QAction* page : Main()->miApplBar->actions()) {
        // Actions without a submenu are no pages, and the pages that are hidden on the bar have to
        // be hidden here as well, or the comparison fails by its length.
        if (!page->menu() || !page->isVisible())
            continue;
        QStringList entries;
        for (QAction* a : page->menu()->actions())
            entries.append(a->text());
        menu.append({page->text(), entries});
    }
    EXPECT_EQ(menu, expected);
    // The images of the commands: their icons by index.
    EXPECT_EQ(dmqovActivations()->xafCarMat->ImageIndex(), 0);
    EXPECT_EQ(dmqovActivations()->xafCarDeb->ImageIndex(), 1);
    EXPECT_EQ(Dm()->xafPrint->ImageIndex(), 2);
    EXPECT_EQ(Dm()->xafWDir->ImageIndex(), 5);
    EXPECT_EQ(Dm()->xaaZipCreate->ImageIndex(), 4);
    // Buttons take their header's width, on both headers, and follow when the bar is widened.
    for (int wide : {201, 320}) {
        // The limit is the bar's width less 40 pixels for margins: more than 161 at 201 and more
        // than 280 at 320. A button that kept its first width would pass at most the smaller one.
        Main()->SetOLBarWidth(wide);
        for (TmxOutlookBarHeader* header : shown) {
            // Each header is made the active one and the pending events are handled before
            // measuring, so that its buttons have been laid out for the new width.
            bar->SetActiveHeader(header);
            Flush();
            for (int b = 0; b < header->ButtonCount(); ++b)
                EXPECT_GT(header->GetButton(b)->width(), wide - 40) << wide << " " << header->Caption().toStdString();
        }
    }
    bar->SetActiveHeader(shown[0]);

    // A second activation builds nothing and asks nothing.
    Main()->FormActivate();
    Flush();
    EXPECT_EQ(bar->GetHeaderCount(), headers);
    EXPECT_EQ(bar->GetHeader(0)->ButtonCount(), 3);
    EXPECT_EQ(boxes->Count(), 0);
    EXPECT_EQ(runs->Count(), 0);
}

// ---- end to end

// The rows of a data packet as written.
QStringList PacketRows(const QByteArray& bytes)
{
    // Takes each ROW element as the text that was written, which shows changes in the order of
    // attributes or in spacing that a parsed comparison would lose. It relies on rows that close
    // themselves and on no raw ">" inside a value.
    static const QRegularExpression row(QStringLiteral("<ROW [^>]*/>"));
    QStringList rows;
    // Latin-1 gives one character for each byte, so equal strings mean equal bytes.
    const QString xml = QString::fromLatin1(bytes);
    for (auto m = row.globalMatch(xml); m.hasNext();)
        rows.append(m.next().captured(0));
    return rows;
}

// The row of a pupil (by iSitId) in an entry grid, -1 when absent.
int PupilRow(TqurStringGrid* grid, int sitId)
{
    // The search begins below the header rows, and the pupil's record hangs on column 0. The null
    // check is for rows that carry no such record.
    for (int r = grid->nRowIntest; r < grid->RowCount(); ++r)
        if (auto ana = grid->Objects<TRecAna>(0, r); ana && ana->iSitId == sitId)
            return r;
    return -1;
}

// The column of a grade component (by iCmpScaId) in a grade grid of the subject window, -1 when absent.
int ComponentColumn(TqurStringGrid* grid, int cmpId)
{
    // The component's record hangs on the last header row, the one just above the first pupil, and
    // the search begins to the right of the heading columns.
    for (int c = grid->nColIntest; c < grid->ColCount(); ++c)
        if (auto cmp = grid->Objects<TRecCmp>(c, grid->nRowIntest - 1); cmp && cmp->iCmpScaId == cmpId)
            return c;
    return -1;
}

// The teacher's whole road through the program's own set-up on a fresh installation: the demo package unpacked;
// "Voti e Assenze" on 3A's mathematics, a proposal typed and the proposals passed to grades, grades typed and a
// wrong one refused, a note picked, the window closed with "Salva", ClsVot.xml and ClsNot.xml checked row by row,
// the window opened again showing the same; "Debiti", a debt settled through the picker, closed with Yes,
// ClsDeb.xml checked row by row and reopened; the grade sheet printed to PDF with the typed grade in its pupil's
// row; the return package, built last, holding the saved files.
class RoadTest : public PrintingProgramFixture {
protected:
    // A fresh installation has no stored path; the proposed folder is accepted as it stands and is
    // therefore the working one.
    QString Work() const { return DefaultFolder(); }
    QByteArray Read(const char* name) const { return ReadBytes(Work() + QString::fromLatin1(name)); }

    void SelectTab(TfmqovCarMat* w, QWidget* page)
    {
        // Clicks the middle of the tab itself, found through the page's index, so that whatever
        // happens on leaving a tab happens as it does for the teacher; setting the page in code
        // could pass it by.
        QTabBar* bar = w->pcMain->TabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(w->pcMain->IndexOf(page)).center());
        ASSERT_EQ(w->pcMain->ActivePage(), page);
    }
};

// One long run on purpose: each part works on the files the previous one saved, so a value lost
// between window, file, print and archive shows up further along.
TEST_F(RoadTest, GradesNotesDebtsAndTheSheetFromTheDemoPackageToTheReturnPackage)
{
    // The package has to be in the proposed folder before the start, because accepting that folder
    // and importing from it are one movement of the program.
    QDir().mkpath(DefaultFolder());
    ASSERT_TRUE(QFile::copy(SamplesDir() + QStringLiteral("/1_demo.zip"), DefaultFolder() + QStringLiteral("1_demo.zip")));
    AnswerFolderDialog(nullptr, std::nullopt, true);
    Start();
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("Impostare il percorso di lavoro.")});
    EXPECT_FALSE(QFileInfo::exists(Work() + QStringLiteral("1_demo.zip")));
    // The print's progress window is a dialog of its own, which would be caught by the recorder of
    // dialog runs and upset the counts that follow.
    program->Report()->frReport1->ShowProgress = false;
    // Checked against the samples right after the import, so that a difference found later has to
    // come from the windows and not from the unpacking.
    for (const char* name : {"ClsVot.xml", "ClsVtp.xml", "ClsNot.xml", "ClsDeb.xml", "LivVot_Tas.xml"})
        ASSERT_EQ(Read(name), ReadBytes(SamplesDir() + QStringLiteral("/school/") + QString::fromLatin1(name))) << name;
    // The packets as they arrived. Each save below must leave the rows outside the chosen subject
    // as they are here.
    const QByteArray shippedGrades = Read("ClsVot.xml");
    const QByteArray shippedProposals = Read("ClsVtp.xml");
    const QByteArray shippedNotes = Read("ClsNot.xml");
    // The scale of the grades: level by component and short description.
    QMap<std::pair<QString, QString>, QMap<QString, QString>> scale;
    // The file also holds levels with another iCmpScaTass; only those with 0 belong to the grades
    // and are taken. The key needs the component as well as the short description, since the same
    // "6" exists for each component.
    for (const auto& level : PacketFields(Read("LivVot_Tas.xml")))
        if (level.value(QStringLiteral("iCmpScaTass")) == u"0")
            scale.insert({level.value(QStringLiteral("iCmpScaId")), level.value(QStringLiteral("sValSDesc"))}, level);
    // Both numbers are needed to mark the rows of this class and this subject; all the rest is
    // what a save has no business touching.
    const auto isMaths = [](const QMap<QString, QString>& row) {
        return row.value(QStringLiteral("iClsSesId")) == u"301" && row.value(QStringLiteral("iClsSesMatId")) == u"3012";
    };
    // Rows outside 3A's mathematics: as raw text and as fields.
    const auto others = [&](const QByteArray& bytes) {
        const QStringList raw = PacketRows(bytes);
        const auto fields = PacketFields(bytes);
        // The raw rows and the parsed ones are paired by position, so their number has to agree.
        // The check is an EXPECT because a lambda that returns a value cannot use ASSERT, and the
        // loop below is bounded by both sizes for the same reason.
        EXPECT_EQ(raw.size(), fields.size());
        QList<std::pair<QString, QMap<QString, QString>>> kept;
        for (int i = 0; i < fields.size() && i < raw.size(); ++i)
            if (!isMaths(fields[i]))
                kept.append({raw[i], fields[i]});
        return kept;
    };
    // The counterpart of `others`: the rows the save may rewrite, in the order they have in the
    // file, which is checked further down.
    const auto mathsRows = [&](const QByteArray& bytes) {
        QList<QMap<QString, QString>> rows;
        for (const auto& row : PacketFields(bytes))
            if (isMaths(row))
                rows.append(row);
        return rows;
    };

    // ---- "Voti e Assenze": 3A, mathematics, a subject with proposals.
    boxes->Clear();
    // The first class and the second subject in the chooser; the window's session then has to show
    // 3012, the number on which the row filters above are built.
    ChooseSubject(0, 1);
    TfmqovCarMat* w = SubjectWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join(u'|').toStdString();
    EXPECT_EQ(w->Session.ClsSesMatId, 3012);
    EXPECT_EQ(w->pcMain->ActivePage(), w->tsVot);
    TqurStringGrid* vot = w->frqovCarMatVot->grGrid;
    TqurStringGrid* vtp = w->frqovCarMatVtp->grGrid;
    // Columns and rows are looked up by their numbers in the data, 201 and 202 for the components
    // and the iSitId for the pupils, so the checks do not depend on how many heading columns the
    // grid has.
    const int written = ComponentColumn(vot, 201), oral = ComponentColumn(vot, 202);
    ASSERT_GT(written, 0);
    ASSERT_GT(oral, written);
    // The proposals grid has to put the written component in the same column, because `written` is
    // used for both grids from here on.
    ASSERT_EQ(ComponentColumn(vtp, 201), written);
    const int alberti = PupilRow(vot, 2001), barbieri = PupilRow(vot, 2002), cantu = PupilRow(vot, 2004);
    ASSERT_GT(alberti, 0);
    ASSERT_EQ(vot->RowCount() - vot->nRowIntest, 20) << "3A's pupils";
    EXPECT_EQ(vot->Cells(written, cantu), QStringLiteral("7-"));
    EXPECT_EQ(vtp->Cells(written, barbieri), QStringLiteral("5"));

    // A proposal typed on the proposals tab.
    SelectTab(w, w->tsVtp);
    TypeInto(vtp, written, barbieri, QStringLiteral("6"));
    QTest::keyClick(vtp->InplaceEditor(), Qt::Key_Return);
    // The Enter key commits the cell and marks the grid as changed. This mark is what makes the
    // pass, a little below, ask about saving the proposals first.
    EXPECT_TRUE(vtp->Modificato);
    EXPECT_TRUE(Texts().isEmpty());

    // The pass from the grades tab: the proposals saved first, then the warning; the grades are the proposals.
    SelectTab(w, w->tsVot);
    // Two answers for two questions, used in the order in which they come: first the saving of the
    // proposals, then the replacement of the grades.
    boxes->Answer(IDYES);
    boxes->Answer(IDYES);
    ClickTool(w->frqovCarMatVot, "tbPassaggio");
    EXPECT_EQ(Texts(), (QStringList{QStringLiteral("Confermi il salvataggio dei voti proposti?"),
                                    QStringLiteral("Attenzione!\r\rQuesta procedura sostituirà i voti della materia con "
                                                   "i voti proposti.\r\rContinuare?")}));
    // Neither grid is left with changes: the proposals have been saved, and the grades taken from
    // them are already in the file, so closing now would have nothing to offer.
    EXPECT_FALSE(vtp->Modificato);
    EXPECT_FALSE(vot->Modificato);
    EXPECT_EQ(others(Read("ClsVtp.xml")), others(shippedProposals));
    EXPECT_EQ(others(Read("ClsVot.xml")), others(shippedGrades));
    // The proposals as saved: one per pupil and component, Barbieri's written one typed.
    QMap<std::pair<int, int>, QString> expected;  // (iSitId, iCmpScaId) -> sValSDesc
    // Read back from the file just saved and not from the grid. From here on this map says what
    // each cell must hold, and each grade typed later is entered in it too.
    for (const auto& row : mathsRows(Read("ClsVtp.xml")))
        expected.insert({row.value(QStringLiteral("iSitId")).toInt(), row.value(QStringLiteral("iCmpScaId")).toInt()},
                        row.value(QStringLiteral("sValSDesc")));
    // Twenty pupils with two components each.
    ASSERT_EQ(expected.size(), 40);
    EXPECT_EQ(expected.value({2002, 201}), QStringLiteral("6"));
    for (int r = vot->nRowIntest; r < vot->RowCount(); ++r)
        for (int c : {written, oral}) {
            const int sit = vot->Objects<TRecAna>(0, r)->iSitId;
            const int cmp = vot->Objects<TRecCmp>(c, 1)->iCmpScaId;
            EXPECT_EQ(vot->Cells(c, r), expected.value({sit, cmp})) << sit << "/" << cmp;
        }

    // Grades typed: Alberti's written 7+ is on the scale, and Enter moves on.
    boxes->Clear();
    TypeInto(vot, written, alberti, QStringLiteral("7+"));
    QTest::keyClick(vot->InplaceEditor(), Qt::Key_Return);
    // Moving on is the sign that Enter was accepted. The check is only that the cell has been
    // left, not where the focus went.
    EXPECT_NE(std::make_pair(vot->Col(), vot->Row()), std::make_pair(written, alberti));
    // The typed text alone is not enough: the cell's record has to be tied to the level of the
    // scale, since the number is what goes into the file beside the description.
    EXPECT_EQ(vot->Objects<TRecVot>(written, alberti)->iValId, 1029);
    // Cantù's written 11 is not: Enter stays on the cell, silently, the text kept.
    TypeInto(vot, written, cantu, QStringLiteral("11"));
    QTest::keyClick(vot->InplaceEditor(), Qt::Key_Return);
    EXPECT_EQ(std::make_pair(vot->Col(), vot->Row()), std::make_pair(written, cantu));
    EXPECT_EQ(vot->Cells(written, cantu), QStringLiteral("11"));
    EXPECT_TRUE(Texts().isEmpty());
    // "Salva griglia": the warning names pupil, subject and component; nothing asked, nothing written.
    const QByteArray passed = Read("ClsVot.xml");
    // One wrong cell holds back the whole grid: the valid 7+ typed before is not written either,
    // so the file stays as the pass left it. The focus is expected on the cell that has to be
    // corrected.
    ClickTool(w->frqovCarMatVot, "tbSave");
    EXPECT_EQ(Texts(), QStringList{QString::fromUtf8("Attenzione!\r\rImpossibile eseguire il salvataggio dei dati.\r\r"
                                                     "Dato non valido: \r\rAlunno: CANTÙ NICCOLÒ\rMateria: MATEMATICA "
                                                     "\rComponente: SCRITTO \r")});
    ASSERT_EQ(boxes->Count(), 1);
    EXPECT_EQ(boxes->Last().icon, MessageBoxes::Icon::Warning);
    EXPECT_EQ(Read("ClsVot.xml"), passed);
    EXPECT_EQ(std::make_pair(vot->Col(), vot->Row()), std::make_pair(written, cantu));
    EXPECT_EQ(vot->Cells(written, cantu), QStringLiteral("11"));
    boxes->Clear();
    // Corrected: 6½, as the scale has it.
    TypeInto(vot, written, cantu, QString::fromUtf8("6½"));
    QTest::keyClick(vot->InplaceEditor(), Qt::Key_Return);
    EXPECT_NE(std::make_pair(vot->Col(), vot->Row()), std::make_pair(written, cantu));
    // Accepting a grade fills the whole record from its level: long description, number, value and
    // sufficiency. The file is later expected to carry these same values.
    const auto typed = vot->Objects<TRecVot>(written, cantu);
    EXPECT_EQ(typed->sValSDesc, QString::fromUtf8("6½"));
    EXPECT_EQ(typed->sValLDesc, QStringLiteral("Sei e mezzo"));
    EXPECT_EQ(typed->iValId, 1026);
    EXPECT_DOUBLE_EQ(typed->iValDato, 6.5);
    EXPECT_TRUE(typed->bValSuff);
    // The refused save must not have cleared the mark; the typed grades are still to be saved when
    // the window closes.
    EXPECT_TRUE(vot->Modificato);
    expected[{2001, 201}] = QStringLiteral("7+");
    expected[{2004, 201}] = QString::fromUtf8("6½");

    // A note for Bianchi Sofia through the picker along her row: date, teacher, text.
    SelectTab(w, w->tsNot);
    TqurStringGrid* notes = w->frqovCarMatNot->grGrid;
    const int bianchi = PupilRow(notes, 2003);
    ASSERT_GT(bianchi, 0);
    // The picker begins at the column that has the focus and goes on along the row: date, teacher,
    // text. Starting from column 1 it passes through all three.
    ASSERT_TRUE(notes->FocusCell(1, bianchi));
    ClickTool(w->frqovCarMatNot, "tbSelDati");
    TfmqovSelItem* picker = TfmqovSelItem::Current();
    ASSERT_NE(picker, nullptr);
    picker->mcData->setSelectedDate(QDate(2026, 2, 10));
    QTest::mouseClick(picker->buOk, Qt::LeftButton);
    // Three letters are enough to find the teacher in the list; the OK that follows takes the
    // entry found and moves on to the text.
    QTest::keyClicks(picker->eFind, QStringLiteral("gre"));
    QTest::mouseClick(picker->buOk, Qt::LeftButton);
    const QString noteText = QString::fromUtf8("Verifica del 10 febbraio: più ordine nei calcoli.");
    picker->meNota->setFocus();
    TypeText(picker->meNota, noteText);
    EXPECT_EQ(picker->meNota->toPlainText(), noteText);
    QTest::mouseClick(picker->buOk, Qt::LeftButton);
    // The first column, the pupil's name, is left out. The last one does not show the text but
    // only that there is one.
    EXPECT_EQ(notes->Rows(bianchi).mid(1), (QStringList{"10/02/2026", "Greco Anna", "Si"}));
    EXPECT_TRUE(notes->Modificato);
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join(u'|').toStdString();

    // Closed with "Salva": grades and notes offered, both saved.
    QStringList ticked;
    // Laid down before Close(), because the dialog runs inside it. The first function notes which
    // kinds of data are ticked, the second presses the button.
    AnswerSave([&](TfmqovCarSave* d) { ticked = Ticked(d); },
               [](TfmqovCarSave* d) { QTest::mouseClick(d->buOk, Qt::LeftButton); });
    const int runsBefore = runs->Count();
    EXPECT_TRUE(w->Close());
    Flush();
    EXPECT_EQ(runs->Count(), runsBefore + 1);
    // Only what was changed is offered. The proposals were saved during the pass and must not turn
    // up here again.
    EXPECT_EQ(ticked, (QStringList{QStringLiteral("Voti"), QStringLiteral("Note")}));
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join(u'|').toStdString();
    EXPECT_EQ(Main()->MDIChildCount(), 0);
    EXPECT_FALSE(dmqovActivations()->SubjectWindowOpen);

    // ClsVot.xml: every other row as shipped; the subject's rows down the written column then the oral one, in
    // register order, keyed from 1, each level as the scale has it.
    const QByteArray savedGrades = Read("ClsVot.xml");
    EXPECT_EQ(others(savedGrades), others(shippedGrades));
    const auto grades = mathsRows(savedGrades);
    ASSERT_EQ(grades.size(), 40);
    for (int i = 0; i < grades.size(); ++i) {
        const auto& row = grades[i];
        // The register runs from 2001 to 2020, once for each component: row 23 is pupil 2004 with
        // component 202 and has the key 24. A save that went pupil by pupil would fail at the
        // second row.
        const int sit = 2001 + i % 20;
        const int cmp = i < 20 ? 201 : 202;
        SCOPED_TRACE(QStringLiteral("row %1: %2/%3").arg(i).arg(sit).arg(cmp).toStdString());
        EXPECT_EQ(row.value(QStringLiteral("iPKId")), QString::number(i + 1));
        EXPECT_EQ(row.value(QStringLiteral("iSitId")), QString::number(sit));
        EXPECT_EQ(row.value(QStringLiteral("iCmpScaId")), QString::number(cmp));
        EXPECT_EQ(row.value(QStringLiteral("sValSDesc")), expected.value({sit, cmp}));
        // The level is looked up by the saved description, so the row is checked for agreeing with
        // itself: number, long text and flags have to belong to the grade it shows.
        const auto level = scale.value({QString::number(cmp), row.value(QStringLiteral("sValSDesc"))});
        ASSERT_FALSE(level.isEmpty());
        for (const char* name : {"iValId", "sValLDesc", "bValSuff", "bValInMed"})
            EXPECT_EQ(row.value(QString::fromLatin1(name)), level.value(QString::fromLatin1(name))) << name;
        // Compared as numbers, since the same value may be written in more than one way in the two
        // files.
        EXPECT_DOUBLE_EQ(row.value(QStringLiteral("iValDato")).toDouble(), level.value(QStringLiteral("iValDato")).toDouble());
        EXPECT_EQ(row.value(QStringLiteral("iClsId")), QStringLiteral("31"));
        EXPECT_EQ(row.value(QStringLiteral("dInsert")), QStringLiteral("20250901T00:00:00000"));
        EXPECT_EQ(row.value(QStringLiteral("dStart")), QStringLiteral("20250901T00:00:00000"));
        EXPECT_EQ(row.value(QStringLiteral("dEnd")), QStringLiteral("20260831T00:00:00000"));
    }
    // ClsNot.xml: every other row as shipped; the subject's notes down the register keyed from 1, the picked one
    // first and D'Amico's stored one as it was.
    const QByteArray savedNotes = Read("ClsNot.xml");
    EXPECT_EQ(others(savedNotes), others(shippedNotes));
    const auto stored = mathsRows(shippedNotes);
    ASSERT_EQ(stored.size(), 1);
    const auto noteRows = mathsRows(savedNotes);
    ASSERT_EQ(noteRows.size(), 2);
    // Starts from the stored note, which has the same class, subject and school year, and replaces
    // only what belongs to the new one. Comparing complete rows also catches a field that was
    // forgotten or added.
    QMap<QString, QString> picked = stored[0];
    picked[QStringLiteral("iNotId")] = QStringLiteral("1");
    picked[QStringLiteral("iSitId")] = QStringLiteral("2003");
    picked[QStringLiteral("bNotNota")] = noteText;
    picked[QStringLiteral("dNotData")] = QStringLiteral("20260210T00:00:00000");
    picked[QStringLiteral("iAnaId")] = QStringLiteral("5003");
    picked[QStringLiteral("sDocNome")] = QStringLiteral("Greco Anna");
    EXPECT_EQ(noteRows[0], picked);
    QMap<QString, QString> kept = stored[0];
    // The stored note changes its number from 1 to 2 because pupil 2003 comes before its pupil in
    // the register; everything else in it has to stay.
    kept[QStringLiteral("iNotId")] = QStringLiteral("2");
    EXPECT_EQ(noteRows[1], kept);

    // Opened again: the same grades and the note.
    boxes->Clear();
    ChooseSubject(0, 1);
    w = SubjectWindow();
    ASSERT_NE(w, nullptr);
    vot = w->frqovCarMatVot->grGrid;
    for (int r = vot->nRowIntest; r < vot->RowCount(); ++r)
        for (int c : {written, oral}) {
            const int sit = vot->Objects<TRecAna>(0, r)->iSitId;
            const int cmp = vot->Objects<TRecCmp>(c, 1)->iCmpScaId;
            EXPECT_EQ(vot->Cells(c, r), expected.value({sit, cmp})) << sit << "/" << cmp;
        }
    // Pupil 2004 is the fourth of the register and the written column is saved first, so the key
    // is 4: the record in the reopened window comes from the file and not from memory.
    EXPECT_EQ(vot->Objects<TRecVot>(written, cantu)->iPkId, 4);
    notes = w->frqovCarMatNot->grGrid;
    EXPECT_EQ(notes->Rows(bianchi).mid(1), (QStringList{"10/02/2026", "Greco Anna", "Si"}));
    EXPECT_EQ(notes->Objects<TRecNot>(1, bianchi)->bNotNota, noteText);
    const int runsAgain = runs->Count();
    EXPECT_TRUE(w->Close());
    Flush();
    // Opening and closing must not count as a change; a grid marked as modified by its own loading
    // would ask here and rewrite the files.
    EXPECT_EQ(runs->Count(), runsAgain) << "nothing changed, nothing asked";
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join(u'|').toStdString();
    EXPECT_EQ(Read("ClsVot.xml"), savedGrades);
    EXPECT_EQ(Read("ClsNot.xml"), savedNotes);

    // ---- "Debiti" on 3A: this year's debt settled through the picker.
    const auto openDebts = [&] {
        // The class chooser runs inside the click on the command, so its handling is laid down
        // first. The function gives the dialog's own result once OK has closed it, 0 while it is
        // still open, and 2, the cancel, for an unexpected window.
        runs->Drive([](QObject* window) {
            auto* chooser = qobject_cast<TfmQovSelCarCls*>(window);
            EXPECT_NE(chooser, nullptr);
            if (!chooser)
                return 2;
            QTest::mouseClick(chooser->buOk, Qt::LeftButton);  // 3A, the first class
            return chooser->isVisible() ? 0 : chooser->result();
        });
        Click(dmqovActivations()->xafCarDeb);
        // Null when the window did not open or is of another kind, which the caller checks before
        // using it.
        return qobject_cast<TfmqovCarDeb*>(dmqovActivations()->DebtsWindow.data());
    };
    const QString debtsFile = Work() + QStringLiteral("ClsDeb.xml");
    const QByteArray shipped = ReadBytes(debtsFile);
    boxes->Clear();
    TfmqovCarDeb* debts = openDebts();
    ASSERT_NE(debts, nullptr);
    TqurStringGrid& grid = *debts->frqovCarDebDoc->grGrid;
    ASSERT_EQ(grid.RowCount(), 3) << "the pupil with two debts, last year's first";
    EXPECT_EQ(grid.Rows(1), (QStringList{"Barbieri Luca", "Mat.", "Recuperato", "04/09/2025", "Si"}));
    EXPECT_EQ(grid.Rows(2), (QStringList{"Barbieri Luca", "Ingl.", "", "", "No"}));

    // This year's debt: outcome, date and note through the picker.
    ASSERT_TRUE(grid.FocusCell(2, 2));
    debts->frqovCarDebDoc->aFormSel->trigger();
    picker = TfmqovSelItem::Current();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("Esito debito"));
    // The text goes as far as "in" because the list also has the plain "Recuperato", which a
    // shorter text would find.
    QTest::keyClicks(picker->eFind, QStringLiteral("recuperato in"));
    QTest::mouseClick(picker->buOk, Qt::LeftButton);
    picker->mcData->setSelectedDate(QDate(2026, 1, 20));
    QTest::mouseClick(picker->buOk, Qt::LeftButton);
    // Two lines on purpose: the break is a single line feed in the editor and has to reach the
    // file as a carriage return and a line feed.
    picker->meNota->setPlainText(QString::fromUtf8("Prova orale del 20 gennaio.\nLessico più ricco."));
    QTest::mouseClick(picker->buOk, Qt::LeftButton);
    EXPECT_EQ(grid.Rows(2), (QStringList{"Barbieri Luca", "Ingl.", "Recuperato in parte", "20/01/2026", "Si"}));

    // Closed with Yes: only that debt's row changed, in place.
    boxes->Answer(IDYES);
    debts->Close();
    Flush();
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("Salvare le modifiche prima di chiudere?")});
    EXPECT_EQ(Main()->MDIChildCount(), 0);
    const QStringList before = PacketRows(shipped);
    const QStringList after = PacketRows(ReadBytes(debtsFile));
    ASSERT_EQ(after.size(), before.size());
    // Holds the position of the changed row, -1 until there is one, so a second difference is
    // reported by the check inside the loop. The rows are compared at equal positions, which also
    // shows that none was moved.
    int changed = -1;
    for (int i = 0; i < after.size(); ++i)
        if (after[i] != before[i]) {
            EXPECT_EQ(changed, -1) << "one row changed";
            changed = i;
        }
    ASSERT_GE(changed, 0);
    EXPECT_TRUE(after[changed].contains(QStringLiteral("iDebId=\"2\"")));
    EXPECT_TRUE(after[changed].contains(QStringLiteral("iDesDedId=\"2\" sDedLDesc=\"Recuperato in parte\"")));
    EXPECT_TRUE(after[changed].contains(QStringLiteral("dDebVer=\"20260120T00:00:00000\"")));
    // The line break appears as the two character references: written raw inside an attribute, it
    // would be turned into a space by any XML reader.
    EXPECT_TRUE(after[changed].contains(QString::fromUtf8("bDebNota=\"Prova orale del 20 gennaio.&#13;&#10;Lessico più ricco.\"")));

    // Opened again: the same.
    boxes->Clear();
    debts = openDebts();
    ASSERT_NE(debts, nullptr);
    EXPECT_EQ(debts->frqovCarDebDoc->grGrid->Rows(2),
              (QStringList{"Barbieri Luca", "Ingl.", "Recuperato in parte", "20/01/2026", "Si"}));
    debts->Close();
    Flush();
    EXPECT_TRUE(Texts().isEmpty());


    // ---- "Stampa": the grade sheet of 3A's mathematics, the grades saved above in their pupils' rows.
    boxes->Clear();
    PrintSheet(QStringLiteral("3A"), QStringLiteral("Matematica"), "rbVot", true, QStringLiteral("voti.pdf"));
    // Counts the previews opened so far in this test, one for each sheet printed.
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join(u'|').toStdString();
    ASSERT_TRUE(QFileInfo::exists(pdfPath));
    if (HavePdfToText()) {
        const QStringList sheet = PdfText(pdfPath);
        // Number, name, written, oral and absences. On the sheet of the shipped data pupil 1 has 6
        // and 6½; here the 7+ was typed and the 6 came with the pass, so both ways of changing a
        // grade are seen on paper.
        for (const char* row : {"1 Alberti Giulia 7+ 6", "4 Cantù Niccolò 6½ 6 2"})
            EXPECT_TRUE(sheet.contains(QString::fromUtf8(row))) << row << "\n" << sheet.join(u'\n').toStdString();
        EXPECT_TRUE(std::any_of(sheet.begin(), sheet.end(),
                                [](const QString& l) { return l.startsWith(QStringLiteral("2 Barbieri Luca 6 5")); }))
            << sheet.join(u'\n').toStdString();
    }
    // The note picked above on the note sheet, and the debt settled on the debt sheet.
    PrintSheet(QStringLiteral("3A"), QStringLiteral("Matematica"), "rbNot", false, QStringLiteral("note.pdf"));
    PrintSheet(QStringLiteral("3A"), QString(), "rbDeb", false, QStringLiteral("debiti.pdf"));
    EXPECT_EQ(shown, 3);
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join(u'|').toStdString();
    if (HavePdfToText()) {
        // The sheets are read by their own names, since two have been printed since the last check
        // and pdfPath stands for a single file.
        const QString noteSheet = PdfText(Root() + QStringLiteral("note.pdf")).join(u'\n');
        for (const char* word : {"Bianchi Sofia", "10/02/2026", "Greco Anna", "Verifica del 10 febbraio: più ordine", "14/11/2025"})
            EXPECT_TRUE(noteSheet.contains(QString::fromUtf8(word))) << word << "\n" << noteSheet.toStdString();
        const QString debtSheet = PdfText(Root() + QStringLiteral("debiti.pdf")).join(u'\n');
        for (const char* word : {"Barbieri Luca", "Lacune lievi", "20/01/2026", "Prova orale del 20", "Carenza", "04/09/2025"})
            EXPECT_TRUE(debtSheet.contains(QString::fromUtf8(word))) << word << "\n" << debtSheet.toStdString();
    }

    // ---- The return package, built last, holds the saved files as they are.
    const QString out = Root() + QStringLiteral("uscita/");
    QDir().mkpath(out);
    boxes->Clear();
    AnswerFolderBrowser(out);
    Click(Dm()->xaaZipCreate);
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("File esportato: ") + out + QStringLiteral("OUT_5002.ZIP")});
    QStringList names;
    for (const auto& [name, data] : ArchiveEntries(out + QStringLiteral("OUT_5002.ZIP"))) {
        names.append(name);
        // Each entry is compared with the file now in the working folder, and thus with what the
        // windows saved, not with the samples.
        EXPECT_EQ(data, ReadBytes(Work() + name)) << name.toStdString();
    }
    names.sort(Qt::CaseInsensitive);
    EXPECT_EQ(names, QDir(Work()).entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase));
    for (const char* saved : {"ClsVot.xml", "ClsVtp.xml", "ClsNot.xml", "ClsDeb.xml"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(saved))) << saved;
    // Guards the check above against proving nothing: the proposals really differ from those
    // shipped, so the archive holds changed data.
    EXPECT_NE(Read("ClsVtp.xml"), shippedProposals);
}

// The shortest complete use: nothing is edited, so the return package has to give back the
// school's files byte for byte. After that each chooser and its window are opened and closed once.
TEST_F(ProgramTest, FreshInstallationToReturnPackageAndChooser)
{
    // As scripts/run prepares it: the package in USR/QID/, no qidPerc.ini.
    QDir().mkpath(DefaultFolder());
    ASSERT_TRUE(QFile::copy(SamplesDir() + QStringLiteral("/1_demo.zip"), DefaultFolder() + QStringLiteral("1_demo.zip")));
    AnswerFolderDialog(nullptr, std::nullopt, true);
    Start();
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("Impostare il percorso di lavoro.")});
    EXPECT_FALSE(QFileInfo::exists(DefaultFolder() + QStringLiteral("1_demo.zip")));
    EXPECT_EQ(Panel(1), QStringLiteral(" Docente: Ferri Paolo"));
    EXPECT_EQ(Panel(2), QStringLiteral(" Sessione: Primo quadrimestre"));
    EXPECT_EQ(Panel(3), QStringLiteral(" A.S.: 2025/2026"));

    // The return package holds the demo's files.
    const QString out = Root() + QStringLiteral("uscita/");
    QDir().mkpath(out);
    boxes->Clear();
    AnswerFolderBrowser(out);
    Click(Dm()->xaaZipCreate);
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("File esportato: ") + out + QStringLiteral("OUT_5002.ZIP")});
    const auto entries = ArchiveEntries(out + QStringLiteral("OUT_5002.ZIP"));
    QStringList names;
    for (const auto& [name, data] : entries) {
        names.append(name);
        EXPECT_EQ(data, ReadBytes(SamplesDir() + QStringLiteral("/school/") + name)) << name.toStdString();
    }
    QStringList demo = QDir(SamplesDir() + QStringLiteral("/school")).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    // The names are not sorted here, so the comparison includes the order of the archive, which
    // has to be alphabetical without regard to case.
    EXPECT_EQ(names, demo);

    // "Voti e Assenze": the chooser lists the demo's classes; its OK ends at the subject window's class.
    boxes->Clear();
    QStringList classes;
    runs->Drive([&](QObject* window) {
        auto* chooser = qobject_cast<TfmqovSelCarClsMat*>(window);
        EXPECT_NE(chooser, nullptr);
        if (!chooser)
            return 2;
        EXPECT_EQ(chooser->windowTitle(), QStringLiteral("Seleziona materia"));
        TDataSet* ds = dmqovDataSets()->scdClsSes;
        for (ds->First(); !ds->Eof(); ds->Next())
            classes.append(ds->FieldByName(QStringLiteral("sClsDesc"))->AsString());
        // Listing the classes has moved the data set to its end, and the chooser works on this
        // same data set; it is put back on the first class, so that OK finds a row to choose.
        ds->First();
        QTest::mouseClick(chooser->buOk, Qt::LeftButton);
        return chooser->isVisible() ? 0 : chooser->result();
    });
    Click(dmqovActivations()->xafCarMat);
    EXPECT_EQ(classes, (QStringList{QStringLiteral("3A"), QStringLiteral("4B")}));
    // The subject window opens on the chosen class and subject.
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join(u'|').toStdString();
    EXPECT_EQ(Main()->MDIChildCount(), 1);
    // A QPointer becomes null when its widget is destroyed, so the check after closing shows that
    // the window has really gone and was not merely hidden.
    QPointer<QWidget> subject = dmqovActivations()->SubjectWindow.data();
    ASSERT_TRUE(subject);
    EXPECT_EQ(subject->windowTitle(), dmqovDataSets()->SubjectCaption);
    // The window is closed through the form that belongs to the widget, and the pending events are
    // handled before its end is checked.
    ASSERT_TRUE(TfmQzVuota::Of(subject)->Close());
    Flush();
    EXPECT_FALSE(subject);
    EXPECT_FALSE(dmqovActivations()->SubjectWindowOpen);

    // "Debiti": the class chooser, then the debts window's class.
    boxes->Clear();
    QString title;
    runs->Drive([&](QObject* window) {
        auto* chooser = qobject_cast<TfmQovSelCarCls*>(window);
        EXPECT_NE(chooser, nullptr);
        if (!chooser)
            return 2;
        title = chooser->windowTitle();
        QTest::mouseClick(chooser->buOk, Qt::LeftButton);
        return chooser->isVisible() ? 0 : chooser->result();
    });
    Click(dmqovActivations()->xafCarDeb);
    EXPECT_EQ(title, QStringLiteral("Seleziona Classe"));
    EXPECT_EQ(Texts(), QStringList{});
    // The debts window, maximised in the main window; closed again before the folder may change.
    ASSERT_EQ(Main()->MDIChildCount(), 1);
    auto* debts = qobject_cast<TfmqovCarDeb*>(dmqovActivations()->DebtsWindow.data());
    ASSERT_NE(debts, nullptr);
    EXPECT_TRUE(debts->SubWindow() && debts->SubWindow()->isMaximized());
    EXPECT_TRUE(dmqovActivations()->DebtsWindowOpen);
    // The flag has to fall with the window: while it is set, the change of folder tried next would
    // be refused with a message instead of opening its dialog.
    debts->Close();
    Flush();
    EXPECT_EQ(Main()->MDIChildCount(), 0);
    EXPECT_FALSE(dmqovActivations()->DebtsWindowOpen);

    // The menu entries run the same commands: "Percorso di lavoro" from "Barra dei Menù".
    QAction* entry = nullptr;
    // The entry is looked up by its text in all the pages, and the ASSERT stops the test if it is
    // not there, before the null pointer is used.
    for (QAction* page : Main()->miApplBar->actions())
        if (page->menu())
            for (QAction* a : page->menu()->actions())
                if (a->text() == QStringLiteral("Percorso di lavoro"))
                    entry = a;
    ASSERT_NE(entry, nullptr);
    QString shown;
    AnswerFolderDialog(&shown, std::nullopt, false);
    const int before = runs->Count();
    entry->trigger();
    Flush();
    EXPECT_EQ(runs->Count(), before + 1);
    // The dialog proposes the folder in use, and after the cancel the ini file still holds it:
    // trying the command has no effect on what is stored.
    EXPECT_EQ(shown, DefaultFolder());
    EXPECT_EQ(PercValue(PercIni()), DefaultFolder());
}

}  // namespace
