// The import/export window in the running program, its commands executed in code: the two modes' captions,
// labels and folders, the import of an origin folder's plain files, the export list, the refusals of unusable
// folders and of an import under an open entry window, and copy failures named instead of reported as success.
#include "tests/grading/ProgramFixture.h"

#include "framework/QzUMessages.h"
#include "grading/qidFIE.h"
#include "platform/Files.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace GradingTest;

// Compared with the box text character for character, so the bare \r breaks count, the pair at the
// end included.
const QString kInvalidFolder = QStringLiteral("Impossibile proseguire!\r\rIl percorso indicato non è valido.\r\r");

// A test lays out the folders with StartOnDemo, tells Drive what the user will do, and only then
// executes the command, which opens the window and runs those steps. The outcome is read
// afterwards from the boxes, from the files on disk and from Orig(). Calling Drive after Execute
// would leave the window without its script.
class ImportExportTest : public ProgramFixture {
protected:
    // The closing slash matters: file names are appended directly, as in Work() + "ClsVot.xml",
    // and the folder texts shown in the window are compared with the slash in place.
    QString Work() const { return Root() + QStringLiteral("work/"); }
    QString Other() const { return Root() + QStringLiteral("other/"); }

    // The working folder is set and filled before Start, so the program comes up on the demo's
    // data. Other() is created empty, and the boxes are cleared so that each count begins with the
    // window's own messages.
    void StartOnDemo()
    {
        SetWorkingFolder(Work());
        CopyDemoInto(Work());
        QDir().mkpath(Other());
        Start();
        boxes->Clear();
    }

    // Appends a new [Import] section to the end of the ini, leaving its other bytes alone. Meant
    // for one call per test: Orig() reads the first match, so a second section would go unnoticed.
    void StoreOrig(const QString& folder)
    {
        QByteArray ini = ReadBytes(PercIni());
        ini += Win1252::Encode(QStringLiteral("[Import]\r\nOrig=%1\r\n").arg(folder));
        WriteBytes(PercIni(), ini);
    }

    // The window's run: `inspect` sees it as the command prepared it; the folder typed into Edit1 (when given),
    // then OK or Annulla. Records whether the click left the window open.
    void Drive(std::function<void(TfmqidIE*)> inspect, std::optional<QString> typed, bool ok, bool* stayedOpen = nullptr)
    {
        // The lambda runs later, when the command opens the window and Drive has already returned,
        // hence the capture by value. `stayedOpen`, and whatever `inspect` refers to, are still
        // the caller's variables and must live until Execute is over.
        runs->Drive([=](QObject* window) {
            auto* dialog = qobject_cast<TfmqidIE*>(window);
            // An ASSERT cannot be used here, since it returns void and this lambda returns an int.
            // The null case is therefore reported by EXPECT and left by the return below.
            EXPECT_NE(dialog, nullptr);
            if (!dialog)
                return 2;
            // Runs before any typing, so it sees the folder the command put into Edit1.
            if (inspect)
                inspect(dialog);
            // Unshown, the window outlives its run and the command shows it again: this run's result only.
            dialog->setResult(TfmQzDialog::mrNone);
            // No value and an empty value differ: std::nullopt keeps the folder already in Edit1,
            // while an empty QString still clears the field and types nothing, which is how the
            // "blank" case is made.
            if (typed) {
                dialog->Edit1->selectAll();
                QTest::keyClick(dialog->Edit1, Qt::Key_Delete);
                QTest::keyClicks(dialog->Edit1, *typed);
            }
            QTest::mouseClick(ok ? dialog->buOk : dialog->buCancel, Qt::LeftButton);
            // A run the click did not end has no result yet.
            const bool open = dialog->result() == TfmQzDialog::mrNone;
            // Written only when the window is of the expected class. Callers start their variable
            // at the opposite of what they expect (true where the window should close, false where
            // it should stay), so a run that never got here fails the check.
            if (stayedOpen)
                *stayedOpen = open;
            // `open` was taken before this second click, so the caller still learns of the refusal
            // although the window ends up closed.
            if (open) {
                // A refused OK keeps the window: the user then leaves it.
                QTest::mouseClick(dialog->buCancel, Qt::LeftButton);
            }
            return dialog->result();
        });
    }

    // Reads the ini from disk, so it shows what was really stored. The value ends at the first \r
    // or \n: "Orig=/tmp/other/\r\n" gives "/tmp/other/". A key that is absent and a key with no
    // value both compare equal to QString().
    QString Orig() const
    {
        const QString ini = Win1252::Decode(ReadBytes(PercIni()));
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Orig=([^\r\n]*)")).match(ini);
        return m.hasMatch() ? m.captured(1) : QString();
    }
};

TEST_F(ImportExportTest, ModesSetCaptionsLabelsAndFolders)
{
    StartOnDemo();
    // Stored after the program has started, so the check on Edit1 passes only if the folder is
    // looked up later than the start.
    StoreOrig(Other());
    struct Case {
        TQzAttForm* command;
        const char* caption;
        const char* label1;
        const char* label2;
    };
    // Edit1 holds the other folder and Edit2 the working folder in both modes; only the labels
    // change places, because the working folder is the destination of an import and the origin of
    // an export.
    const Case cases[] = {
        {Dm()->xafImport, "Import Classi/Materie", "Percorso origine", "Percorso destinazione"},
        {Dm()->xafExport, "Export proposte", "Percorso destinazione", "Percorso origine"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // Filled during the run and checked after it, so the expectations do not depend on the
        // window still being there.
        QString caption, label1, label2, edit1, edit2;
        bool readOnly = false;
        QColor base;
        QSize size;
        bool buttonsInside = true;
        Drive(
            [&](TfmqidIE* d) {
                caption = d->windowTitle();
                label1 = d->Label1->text();
                label2 = d->Label2->text();
                edit1 = d->Edit1->Text();
                edit2 = d->Edit2->text();
                readOnly = d->Edit2->isReadOnly();
                base = d->Edit2->palette().color(QPalette::Base);
                size = d->size();
                // Maps each button's bottom right corner into the window's coordinates and
                // compares its x alone: with a window 334 wide, a right edge at 334 passes and one
                // at 335 fails.
                for (QPushButton* b : {d->buOk, d->buCancel})
                    buttonsInside = buttonsInside && b->mapTo(d, QPoint(b->width(), b->height())).x() <= d->width();
            },
            std::nullopt, false);
        c.command->Execute();
        Flush();
        EXPECT_EQ(caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(label1, QString::fromUtf8(c.label1));
        EXPECT_EQ(label2, QString::fromUtf8(c.label2));
        EXPECT_EQ(edit1, Other());
        EXPECT_EQ(edit2, Work());
        EXPECT_TRUE(readOnly);
        EXPECT_EQ(base, ColorToQColor(cl3DLight));
        EXPECT_EQ(size, QSize(334, 153));
        EXPECT_TRUE(buttonsInside) << "OK and Annulla within the window";
        EXPECT_TRUE(boxes->Requests().isEmpty()) << Texts().join(u'|').toStdString();
    }
    // The list of runs grows over the whole test, so both commands leave an entry, and both open
    // the same window class.
    EXPECT_EQ(runs->Classes(), (QList<QString>{QStringLiteral("TfmqidIE"), QStringLiteral("TfmqidIE")}));
}

TEST_F(ImportExportTest, ImportCopiesThePlainFilesOfTheOriginAndTheStatusFollows)
{
    StartOnDemo();
    // Another teacher's package: Info.ini, a data file under another letter case, a subfolder, a hidden file and
    // a save's leftover temporary file.
    WriteBytes(Other() + QStringLiteral("Info.ini"),
               Win1252::Encode(QStringLiteral("[Docente]\r\nId=77\r\nNome=Verdi Anna\r\nAnno=2026/2027\r\n"
                                              "Sessione=Scrutinio finale\r\n")));
    // The demo already has ClsVot.xml. On a file system that tells letter cases apart, a plain
    // copy would put a second file beside it and the program would go on reading the old grades.
    WriteBytes(Other() + QStringLiteral("clsvot.xml"), "imported grades");
    WriteBytes(Other() + QStringLiteral("Nuovo.xml"), "new");
    QDir().mkpath(Other() + QStringLiteral("sub"));
    WriteBytes(Other() + QStringLiteral("sub/Deep.xml"), "deep");
    WriteBytes(Other() + QStringLiteral(".hidden"), "hidden");
    WriteBytes(Other() + QStringLiteral("ClsAss.xml.~a1B2c3"), "torn");

    Drive(nullptr, Other(), true);
    Dm()->xafImport->Execute();
    Flush();

    // Checked with ASSERT because the two lines below index the list. No answer was set for the
    // question, and the import goes ahead; NoToTheQuestionCopiesAndStoresNothing sets IDNO to stop
    // it.
    ASSERT_EQ(boxes->Count(), 2) << Texts().join(u'|').toStdString();
    EXPECT_EQ(boxes->Requests()[0].text, QStringLiteral("Confermi l'import dei dati?"));
    EXPECT_EQ(boxes->Requests()[1].text, QStringLiteral("Import eseguito con successo."));
    EXPECT_EQ(ReadBytes(Work() + QStringLiteral("ClsVot.xml")), QByteArray("imported grades"))
        << "the working folder's file is replaced, not joined by one under another letter case";
    EXPECT_FALSE(QFileInfo::exists(Work() + QStringLiteral("clsvot.xml")));
    EXPECT_EQ(ReadBytes(Work() + QStringLiteral("Nuovo.xml")), QByteArray("new"));
    // "sub" would show the subfolder copied whole, "Deep.xml" its content flattened into the
    // working folder.
    for (const char* absent : {"sub", "Deep.xml", ".hidden", "ClsAss.xml.~a1B2c3"})
        EXPECT_FALSE(QFileInfo::exists(Work() + QString::fromLatin1(absent))) << absent;
    EXPECT_EQ(Orig(), Other()) << "the folder used is remembered";
    // The teacher, session and year come from the Info.ini just imported, so the panels must be
    // refreshed by the import itself, without a restart.
    EXPECT_EQ(Panel(1), QStringLiteral(" Docente: Verdi Anna"));
    EXPECT_TRUE(Panel(2).contains(QStringLiteral("Scrutinio finale"))) << Panel(2).toStdString();
    EXPECT_TRUE(Panel(3).contains(QStringLiteral("2026/2027"))) << Panel(3).toStdString();
    EXPECT_EQ(Files::RemoveWriteLeftovers(Work()), 0) << "no temporary file stays behind";
}

TEST_F(ImportExportTest, NoToTheQuestionCopiesAndStoresNothing)
{
    StartOnDemo();
    WriteBytes(Other() + QStringLiteral("ClsVot.xml"), "imported grades");
    const QByteArray grades = ReadBytes(Work() + QStringLiteral("ClsVot.xml"));
    // Set before the command, since the question comes up and is answered inside Execute.
    boxes->Answer(IDNO);
    bool open = true;
    Drive(nullptr, Other(), true, &open);
    Dm()->xafImport->Execute();
    Flush();
    EXPECT_FALSE(open) << "the window closes";
    ASSERT_EQ(boxes->Count(), 1);
    EXPECT_EQ(boxes->Last().text, QStringLiteral("Confermi l'import dei dati?"));
    EXPECT_EQ(ReadBytes(Work() + QStringLiteral("ClsVot.xml")), grades);
    // Nothing called StoreOrig, so a value here could only have come from the window: the folder
    // is not to be stored when the answer is no.
    EXPECT_EQ(Orig(), QString());
}

TEST_F(ImportExportTest, ExportCopiesTheListAndSkipsWhatTheFolderLacks)
{
    StartOnDemo();
    ASSERT_TRUE(QFile::remove(Work() + QStringLiteral("ClsDeb.xml")));
    // An older file already in the destination, which the export has to overwrite.
    WriteBytes(Other() + QStringLiteral("Info.ini"), "old");
    Drive(nullptr, Other(), true);
    Dm()->xafExport->Execute();
    Flush();

    ASSERT_EQ(boxes->Count(), 2) << Texts().join(u'|').toStdString();
    EXPECT_EQ(boxes->Requests()[0].text, QStringLiteral("Confermi l'export dei dati?"));
    EXPECT_EQ(boxes->Requests()[1].text, QStringLiteral("Export eseguito con successo."));
    QStringList copied = QDir(Other()).entryList(QDir::Files);
    copied.sort();
    // Taken from the window's own list, so the test checks that the list is followed, not what it
    // contains. Both lists are sorted because the directory's order is not the list's.
    QStringList expected = TfmqidIE::ExportFiles();
    expected.removeAll(QStringLiteral("ClsDeb.xml"));
    expected.sort();
    EXPECT_EQ(copied, expected) << "only the list, without the file the working folder lacks";
    for (const QString& name : expected)
        EXPECT_EQ(ReadBytes(Other() + name), ReadBytes(Work() + name)) << name.toStdString();
    EXPECT_EQ(Orig(), Other());
}

// ClsVot.xml has to be named before ClsAlu.xml. Alphabetical order would turn them round, so the
// message proves that the failures keep the order of the export list.
TEST_F(ImportExportTest, FailedCopiesAreNamedInListOrderAndLeaveTheirTargets)
{
    StartOnDemo();
    // ClsVot.xml cannot be read (the link's target refuses reading); ClsAlu.xml cannot be written (a folder stands
    // where the file would go).
    const QByteArray oldGrades = "the office's grades";
    WriteBytes(Other() + QStringLiteral("ClsVot.xml"), oldGrades);
    ASSERT_TRUE(QFile::remove(Work() + QStringLiteral("ClsVot.xml")));
    // On Linux this file can be opened, but a read from its start fails, as nothing is mapped at
    // address 0. Unlike removed permissions, that also holds when the tests run as root. The
    // demo's file is removed first because a link cannot be made over an existing name.
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), Work() + QStringLiteral("ClsVot.xml")));
    QDir().mkpath(Other() + QStringLiteral("ClsAlu.xml"));

    Drive(nullptr, Other(), true);
    Dm()->xafExport->Execute();
    Flush();

    ASSERT_EQ(boxes->Count(), 2) << Texts().join(u'|').toStdString();
    EXPECT_EQ(boxes->Last().text, QStringLiteral("Impossibile copiare i file:\r\rClsVot.xml\rClsAlu.xml"));
    EXPECT_EQ(boxes->Last().icon, MessageBoxes::Icon::Error);
    EXPECT_EQ(ReadBytes(Other() + QStringLiteral("ClsVot.xml")), oldGrades) << "a failed copy leaves the old file";
    EXPECT_TRUE(QFileInfo(Other() + QStringLiteral("ClsAlu.xml")).isDir());
    EXPECT_EQ(ReadBytes(Other() + QStringLiteral("ClsNot.xml")), ReadBytes(Work() + QStringLiteral("ClsNot.xml")))
        << "the other files are copied";
    EXPECT_EQ(Files::RemoveWriteLeftovers(Other()), 0);

    // The import names its failures the same way.
    boxes->Clear();
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), Other() + QStringLiteral("Broken.xml")));
    const QByteArray notes = ReadBytes(Work() + QStringLiteral("ClsNot.xml"));
    Drive(nullptr, Other(), true);
    Dm()->xafImport->Execute();
    Flush();
    ASSERT_EQ(boxes->Count(), 2) << Texts().join(u'|').toStdString();
    // Only the link is named. ClsAlu.xml in Other() is a folder, which the import passes over, and
    // the ClsVot.xml there is an ordinary readable file.
    EXPECT_EQ(boxes->Last().text, QStringLiteral("Impossibile copiare i file:\r\rBroken.xml"));
    EXPECT_FALSE(QFileInfo::exists(Work() + QStringLiteral("Broken.xml")));
    EXPECT_EQ(ReadBytes(Work() + QStringLiteral("ClsNot.xml")), notes);
}

TEST_F(ImportExportTest, UnusableFoldersAreRefusedAndTheWindowStays)
{
    StartOnDemo();
    // The alias is a different text for the same folder, so comparing the typed path with the
    // working folder's path as strings would let it through.
    ASSERT_TRUE(QFile::link(Root() + QStringLiteral("work"), Root() + QStringLiteral("alias")));
    struct Case {
        const char* name;
        QString folder;
    };
    const Case cases[] = {
        {"blank", QString()},
        {"spaces", QStringLiteral("   ")},
        {"missing", Root() + QStringLiteral("nowhere/")},
        {"a file", Work() + QStringLiteral("Info.ini")},
        {"the working folder", Work()},
        {"the working folder without its slash", Root() + QStringLiteral("work")},
        {"the working folder through a link", Root() + QStringLiteral("alias/")},
    };
    for (TQzAttForm* command : {Dm()->xafImport, Dm()->xafExport})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (command == Dm()->xafImport ? " import" : " export"));
            boxes->Clear();
            const QByteArray before = ReadBytes(Work() + QStringLiteral("ClsVot.xml"));
            bool open = false;
            Drive(nullptr, c.folder, true, &open);
            command->Execute();
            Flush();
            EXPECT_TRUE(open);
            // Exactly one box means the refusal comes before the confirmation question, which
            // would have been a second one.
            ASSERT_EQ(boxes->Count(), 1) << Texts().join(u'|').toStdString();
            EXPECT_EQ(boxes->Last().text, kInvalidFolder);
            EXPECT_EQ(ReadBytes(Work() + QStringLiteral("ClsVot.xml")), before);
            EXPECT_EQ(Orig(), QString());
        }
}

TEST_F(ImportExportTest, ImportIsRefusedWhileAnEntryWindowIsOpen)
{
    StartOnDemo();
    WriteBytes(Other() + QStringLiteral("ClsVot.xml"), "imported grades");
    const QByteArray grades = ReadBytes(Work() + QStringLiteral("ClsVot.xml"));
    // Pointers to the four flags, so that the loop can raise each one alone and show that any
    // single open entry window is enough to refuse the import.
    bool TdmqovActivations::*const flags[] = {&TdmqovActivations::ClassWindowOpen, &TdmqovActivations::SingleWindowOpen,
                                              &TdmqovActivations::SubjectWindowOpen,
                                              &TdmqovActivations::DebtsWindowOpen};
    for (auto flag : flags) {
        boxes->Clear();
        dmqovActivations()->*flag = true;
        bool open = false;
        Drive(nullptr, Other(), true, &open);
        Dm()->xafImport->Execute();
        Flush();
        // Lowered before the checks, because a failing ASSERT leaves the test at once and would
        // leave the flag raised.
        dmqovActivations()->*flag = false;
        EXPECT_TRUE(open);
        ASSERT_EQ(boxes->Count(), 1) << Texts().join(u'|').toStdString();
        EXPECT_EQ(boxes->Last().text, QStringLiteral("Impossibile proseguire!\r\rChiudere le finestre di caricamento "
                                                     "per importare i dati.\r\r"));
        EXPECT_EQ(ReadBytes(Work() + QStringLiteral("ClsVot.xml")), grades);
    }

    // The export only reads the working folder: an open window does not stop it.
    boxes->Clear();
    dmqovActivations()->SubjectWindowOpen = true;
    Drive(nullptr, Other(), true);
    Dm()->xafExport->Execute();
    Flush();
    dmqovActivations()->SubjectWindowOpen = false;
    EXPECT_EQ(boxes->Last().text, QStringLiteral("Export eseguito con successo."));
}

}  // namespace
