/*
 * Drives TZip against real archive files in a temporary folder and checks what it reports, asks
 * and leaves on disk. The usual path is to build an archive with ZipFixtures, sometimes spoil its
 * bytes, name it with SetArchiveName, set the public fields and call ExtractArchive or AddFiles.
 * Message and input boxes are answered from queues that must be filled before the call that asks.
 * The library table is shared by the whole process, so the fixture resets it around each test.
 * Later tests compare results with the zip and unzip programs, and the last ones cover adding and
 * cancelling.
 */
#include "grading/Zip.h"
#include "platform/zip/ZipLibraries.h"
#include "tests/support/OutsidePrograms.h"
#include "tests/support/TestHelpers.h"
#include "tests/support/ZipFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <QMap>

#include <functional>
#include <optional>

using namespace MessageBoxes;
using TestSupport::InputBoxRecorder;
using TestSupport::MessageBoxRecorder;
using ZipFixtures::Item;

namespace {

// An end-of-directory record is 22 bytes when it has no comment: the 4-byte signature plus 18
// bytes of disk numbers, counts, size, offset and comment length. With those 18 at zero it is a
// complete archive of no entries.
const QByteArray kEmptyArchive = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');

// ASSERT_TRUE returns from this helper and not from the test that called it: a failure here is
// recorded, but the caller goes on with the file's old date.
void ZipSetModified(const QString& path, time_t when)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::fromSecsSinceEpoch(when), QFileDevice::FileModificationTime));
}

// Each test gets its own temporary folder, removed with the fixture. The library calls are static,
// so what they change outlives a single TZip and a single test; that is why both ends of a test
// reset them.
class ZipTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Done before the test as well as after it, so that a test does not depend on fakes or
        // loaded libraries from code that ran earlier in the same process.
        ZipLibraries::ResetModules();
        TZip::UnloadLibraries();
    }
    void TearDown() override
    {
        ZipLibraries::ResetModules();
        TZip::UnloadLibraries();
        // The folder the process started in comes back before m_dir is destroyed; a current folder
        // inside the temporary one could keep it from being removed on some systems.
        QDir::setCurrent(m_cwd);
    }

    QString Path(const QString& name) const { return m_dir.filePath(name); }
    // The name may hold subfolders, such as "t/older.xml": the parent path is made first. The
    // write is checked with EXPECT_TRUE because gtest's ASSERT macros cannot be used in a function
    // that returns a value.
    QString MakeFile(const QString& name, const QByteArray& data)
    {
        const QString p = Path(name);
        QDir().mkpath(QFileInfo(p).path());
        EXPECT_TRUE(ZipFixtures::WriteAll(p, data));
        return p;
    }
    // Unlike Path, this makes the folder. Tests that need a missing target use Path instead,
    // because an extraction into a folder that does not exist is refused.
    QString Folder(const QString& name)
    {
        QDir().mkpath(Path(name));
        return Path(name);
    }
    // Hidden and system files are listed too, so a temporary file left behind shows up in a
    // comparison. Subfolders are not listed, and the sorting by name lets callers compare with a
    // fixed list.
    QStringList Files(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    // Taken when the fixture is constructed, before SetUp and the test body can change the current
    // folder.
    QString m_cwd = QDir::currentPath();
    QTemporaryDir m_dir;
};

// ---- reading the directory ----------------------------------------------------------------------------------------

TEST_F(ZipTest, AMissingArchiveIsCreatedAsTheEmptyEndRecordAndExtractsNothing)
{
    const QString name = Path(QStringLiteral("new.zip"));
    TZip zip;
    int changed = 0;
    zip.OnContentsChanged = [&](QObject* sender) {
        EXPECT_EQ(sender, &zip);
        ++changed;
    };
    // Naming the archive does the work at once: it creates the missing file, reads it and raises
    // OnContentsChanged. The handler therefore has to be set before this line for the count below
    // to reach 1.
    zip.SetArchiveName(name);

    EXPECT_EQ(ZipFixtures::ReadAll(name), kEmptyArchive);
    EXPECT_TRUE(zip.Entries().isEmpty());
    // The end record is the whole file, so it starts at position 0.
    EXPECT_EQ(zip.DirectoryPos(), 0);
    EXPECT_EQ(changed, 1);
    // Nothing to extract: the library is not even looked for.
    ZipLibraries::SetModules({});
    // With an empty module table a lookup would raise "Unable to load", as
    // AMissingOrOldLibraryRaises shows; a quiet 0 from the extraction therefore proves that none
    // was made.
    zip.ExtractFolder = Folder(QStringLiteral("t"));
    EXPECT_EQ(zip.ExtractArchive(), 0);
}

// Each case misses one condition: 21 bytes is one short of the smallest end record, 300 bytes of
// "x" are long enough but hold no signature, and the last has a proper record whose disk number is
// 1 instead of 0.
TEST_F(ZipTest, FilesWithoutAnEndRecordOrOfSeveralDisksAreNotValid)
{
    QByteArray otherDisk = kEmptyArchive;
    otherDisk[4] = 1;  // this disk's number
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"21 bytes", kEmptyArchive.left(21)},
        {"no record", QByteArray(300, 'x')},
        {"one disk of several", otherDisk},
    };
    for (const auto& c : cases) {
        const QString name = MakeFile(QStringLiteral("bad.zip"), c.bytes);
        TZip zip;
        try {
            zip.SetArchiveName(name);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const ZipException& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("\"%1\"\nis not a valid Zip file.").arg(name)) << c.what;
        }
        EXPECT_TRUE(zip.Entries().isEmpty()) << c.what;
        // A file that exists but is not an archive must keep its bytes. Only a missing file is
        // replaced by an empty archive, so a wrongly chosen document is not lost.
        EXPECT_EQ(ZipFixtures::ReadAll(name), c.bytes) << c.what;
    }
}

TEST_F(ZipTest, AnArchiveThatCannotBeCreatedRaises)
{
    // The parent folder is deliberately not made, so the creation that SetArchiveName tries for a
    // missing archive has to fail.
    const QString name = Path(QStringLiteral("nofolder/x.zip"));
    TZip zip;
    try {
        zip.SetArchiveName(name);
        ADD_FAILURE() << "no error";
    } catch (const ZipException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unable to create \n\"%1\"").arg(name));
    }
}

TEST_F(ZipTest, BytesAfterTheEndRecordAreScannedPast)
{
    const QString name = Path(QStringLiteral("a.zip"));
    ASSERT_TRUE(ZipFixtures::Build(name, {Item{"ClsVot.xml", "voti"}, Item{"Info.ini", "info"}}));
    // The size is taken before the 40 extra bytes are added, so it still marks the end of the real
    // archive.
    const qint64 size = QFileInfo(name).size();
    ZipFixtures::WriteAll(name, ZipFixtures::ReadAll(name) + QByteArray(40, '\x01'));

    TZip zip;
    zip.SetArchiveName(name);
    ASSERT_EQ(zip.Entries().size(), 2);
    // DirectoryPos is the start of the end record, not of the directory entries: the record takes
    // the last 22 bytes of the original archive. In the longer file it lies 22 + 40 = 62 bytes
    // from the end.
    EXPECT_EQ(zip.DirectoryPos(), size - 22);
    EXPECT_EQ(zip.Entries()[0].FileName, QStringLiteral("ClsVot.xml"));
    EXPECT_EQ(zip.Entries()[1].FileName, QStringLiteral("Info.ini"));
    EXPECT_EQ(zip.DataOffset(), 0);

    zip.ShowProgressDialog = false;
    zip.ExtractFolder = Folder(QStringLiteral("t"));
    EXPECT_EQ(zip.ExtractArchive(), 2);
    EXPECT_EQ(ZipFixtures::ReadAll(Path(QStringLiteral("t/Info.ini"))), QByteArray("info"));
}

TEST_F(ZipTest, BytesInFrontOfTheArchiveGiveTheDataOffset)
{
    const QString name = Path(QStringLiteral("sfx.zip"));
    ASSERT_TRUE(ZipFixtures::Build(name, {Item{"a.xml", "a"}}));
    // The offsets stored inside the archive still count from its own first byte, so each of them
    // is now 100 too small for the file. DataOffset must give that difference.
    ZipFixtures::WriteAll(name, QByteArray(100, 'M') + ZipFixtures::ReadAll(name));
    TZip zip;
    zip.SetArchiveName(name);
    ASSERT_EQ(zip.Entries().size(), 1);
    EXPECT_EQ(zip.DataOffset(), 100);
}

// Bytes 8A and 85 stand for è and à in the OEM code page. In the literals a hex escape runs on for
// as long as hex digits follow, so "\x8A" ends properly only because a dot comes next; a name with
// a letter from a to f there would need the string split.
TEST_F(ZipTest, NamesOfArchivesMadeOnMsDosAreReadInTheOemCodePage)
{
    const QString name = Path(QStringLiteral("dos.zip"));
    ASSERT_TRUE(ZipFixtures::Build(name, {Item("perch\x8A.txt", "x").MadeOnDos(), Item("Cart\x85\\Voti.xml", "y").MadeOnDos()}));
    TZip zip;
    zip.SetArchiveName(name);
    EXPECT_TRUE(zip.OemNames);
    ASSERT_EQ(zip.Entries().size(), 2);
    EXPECT_EQ(zip.Entries()[0].FileName, QStringLiteral("perchè.txt"));
    // Folders separated by "\" as some Windows tools write them.
    EXPECT_EQ(zip.Entries()[1].FileName, QStringLiteral("Cartà/Voti.xml"));

    zip.ShowProgressDialog = false;
    zip.ExtractFolder = Folder(QStringLiteral("t"));
    zip.ExtractFlags = 1 | 16;  // with the archive's folders
    EXPECT_EQ(zip.ExtractArchive(), 2);
    // Only perchè.txt is directly in the target; the other file is under Cartà, which Files does
    // not list. This shows that the backslash was taken as a folder separator and not as part of a
    // name.
    EXPECT_EQ(Files(Path(QStringLiteral("t"))), QStringList{QStringLiteral("perchè.txt")});
    EXPECT_EQ(ZipFixtures::ReadAll(Path(QStringLiteral("t/Cartà/Voti.xml"))), QByteArray("y"));
}

// ---- libraries --------------------------------------------------------------------------------------------------

ZipLibraries::ZipParams g_lastZip;
// Keeps the parameters of the last call so that a test can look at what AddFiles handed to the
// library. The 0 it returns becomes the result of AddFiles.
int FakeZip(const ZipLibraries::ZipParams& p)
{
    g_lastZip = p;
    return 0;
}
// Does nothing; it only fills the entry point, so that a module is refused for its version and not
// for a missing function.
int FakeUnzip(const ZipLibraries::UnzipParams&)
{
    return 0;
}
// Versions 159 and 160 stand on the two sides of the limit: a module with 159 is refused as
// invalid, while one with 160 is used by the file mask test.
int Version159()
{
    return 159;
}
int Version160()
{
    return 160;
}

TEST_F(ZipTest, AMissingOrOldLibraryRaises)
{
    ZipLibraries::Module oldZip;
    oldZip.ZipDllExec = &FakeZip;
    oldZip.GetZipDllVersion = &Version159;
    ZipLibraries::Module oldUnzip;
    oldUnzip.UnzDllExec = &FakeUnzip;
    oldUnzip.GetUnzDllVersion = &Version159;
    // Reports a good version but has neither Exec function. The expected message is the one for a
    // library that is not there at all, so a module without its entry point counts as not loaded.
    ZipLibraries::Module noEntryPoint;
    noEntryPoint.GetUnzDllVersion = &Version160;
    noEntryPoint.GetZipDllVersion = &Version160;
    const QString invalid = QStringLiteral("Error - invalid version of ZipDll.dll or UnzDll.dll");
    const struct {
        // The modules offered to TZip by file name. One case spells its key "UNZDLL.DLL" and still
        // expects the version error, not the loading error, so the lookup must ignore case.
        QHash<QString, ZipLibraries::Module> modules;
        bool adding;
        QString message;
    } cases[] = {
        {{}, false, QStringLiteral("Unable to load \"UnzDll.dll\".")},
        {{}, true, QStringLiteral("Unable to load \"ZipDll.dll\".")},
        {{{QStringLiteral("UnzDll.dll"), noEntryPoint}}, false, QStringLiteral("Unable to load \"UnzDll.dll\".")},
        {{{QStringLiteral("UNZDLL.DLL"), oldUnzip}}, false, invalid},
        {{{QStringLiteral("ZipDll.dll"), oldZip}}, true, invalid},
    };
    const QString name = Path(QStringLiteral("a.zip"));
    ASSERT_TRUE(ZipFixtures::Build(name, {Item{"a.xml", "a"}}));
    const QString file = MakeFile(QStringLiteral("b.xml"), "b");
    for (const auto& c : cases) {
        ZipLibraries::SetModules(c.modules);
        TZip zip;
        zip.SetArchiveName(name);
        // AddFiles without file masks shows a box and returns 0 instead of raising, so the adding
        // cases need a file here to get as far as the library.
        zip.FileSpecs = {file};
        try {
            if (c.adding)
                zip.AddFiles();
            else
                zip.ExtractArchive();
            ADD_FAILURE() << c.message.toStdString() << ": no error";
        } catch (const ZipException& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

// Of the four masks only "x.xml" is relative and gets the root folder in front. A leading "\" or
// "/" or a drive letter marks a mask as complete, and it must reach the library unchanged.
TEST_F(ZipTest, RelativeFileMasksAreResolvedAgainstTheRootFolderWithAddFlagBit3)
{
    ZipLibraries::Module fake;
    fake.ZipDllExec = &FakeZip;
    fake.GetZipDllVersion = &Version160;
    ZipLibraries::SetModules({{QStringLiteral("ZipDll.dll"), fake}});
    TZip zip;
    zip.SetArchiveName(Path(QStringLiteral("a.zip")));
    zip.AddFlags = 8;
    zip.AddRootFolder = QStringLiteral("/dati");
    zip.FileSpecs = {QStringLiteral("x.xml"), QStringLiteral("\\y.xml"), QStringLiteral("D:\\z.xml"), QStringLiteral("/w.xml")};
    zip.ShowProgressDialog = false;

    // Zero is what FakeZip returns, not a refusal; the recorded masks below prove that the library
    // was called.
    EXPECT_EQ(zip.AddFiles(), 0);
    EXPECT_EQ(g_lastZip.masks, (QStringList{QStringLiteral("/dati/x.xml"), QStringLiteral("\\y.xml"),
                                            QStringLiteral("D:\\z.xml"), QStringLiteral("/w.xml")}));
    // The root folder was given without a final slash and reaches the library with one.
    EXPECT_EQ(g_lastZip.rootFolder, QStringLiteral("/dati/"));
    EXPECT_FALSE(g_lastZip.deleting);
    // The masks and the root folder serve one call and are cleared after it. Code that adds twice
    // with the same TZip has to set them again.
    EXPECT_TRUE(zip.FileSpecs.isEmpty());
    EXPECT_TRUE(zip.AddRootFolder.isEmpty());
}

TEST_F(ZipTest, RefusalsAreInformationBoxesAndReturnZero)
{
    // Has to exist before the calls below, and it collects the boxes of all three blocks in order.
    // These refusals come as a box and a 0, not as a ZipException, so a caller cannot tell them
    // from an empty result by the number alone.
    MessageBoxRecorder boxes;
    {
        TZip zip;
        zip.FileSpecs = {QStringLiteral("x")};
        // No archive has been named yet, and this is reported even though a file mask is set.
        EXPECT_EQ(zip.UpdateArchive(true), 0);
    }
    {
        TZip zip;
        zip.SetArchiveName(Path(QStringLiteral("a.zip")));
        EXPECT_EQ(zip.AddFiles(), 0);
    }
    {
        ASSERT_TRUE(ZipFixtures::Build(Path(QStringLiteral("b.zip")), {Item{"a.xml", "a"}}));
        TZip zip;
        zip.SetArchiveName(Path(QStringLiteral("b.zip")));
        // Path only builds the name. The target folder is not created on demand; a missing one
        // refuses the whole extraction.
        zip.ExtractFolder = Path(QStringLiteral("missing"));
        EXPECT_EQ(zip.ExtractArchive(), 0);
    }
    ASSERT_EQ(boxes.Count(), 3);
    EXPECT_EQ(boxes.Requests()[0].text, QStringLiteral("A Zip file must be openned or created before\nAdding, Deleting or Extracting files."));
    EXPECT_EQ(boxes.Requests()[1].text, QStringLiteral("No files have been selected."));
    EXPECT_EQ(boxes.Requests()[2].text,
              QStringLiteral("Unable to extract files to:\n\"%1\"\nThis folder does not exist.").arg(Path(QStringLiteral("missing"))));
    for (const Request& r : boxes.Requests())
        EXPECT_EQ(r.caption, QGuiApplication::applicationDisplayName());
}

// ---- extracting -------------------------------------------------------------------------------------------------

TEST_F(ZipTest, ExistingFilesAreReplacedByDateAsTheExtractFlagsSay)
{
    // The three entries share this date. On disk older.xml is set a day before it and newer.xml a
    // day after it, while fresh.xml does not exist, so each file stands for one branch of the date
    // rules.
    const time_t when = ZipFixtures::Noon(2024, 3, 10);
    const QString name = Path(QStringLiteral("a.zip"));
    ASSERT_TRUE(ZipFixtures::Build(name, {Item("older.xml", "new").Modified(when),
                                          Item("newer.xml", "new").Modified(when),
                                          Item("fresh.xml", "new").Modified(when)}));
    // Flag 1 writes new files and replaces older ones, 0 replaces regardless of date, 2 touches
    // only files that exist and are older, and 8 asks for each existing file. With 8 the answers
    // No and Yes leave older.xml alone and replace newer.xml, while fresh.xml is written without a
    // question.
    const struct {
        quint8 flags;
        QList<int> answers;  // to the questions of flag 8
        QStringList replaced;
        int result;
    } cases[] = {
        {1, {}, {QStringLiteral("fresh.xml"), QStringLiteral("older.xml")}, 2},
        {0, {}, {QStringLiteral("fresh.xml"), QStringLiteral("newer.xml"), QStringLiteral("older.xml")}, 3},
        {2, {}, {QStringLiteral("older.xml")}, 1},
        {8, {mrNo, mrYes}, {QStringLiteral("fresh.xml"), QStringLiteral("newer.xml")}, 2},
    };
    for (const auto& c : cases) {
        // The folder is emptied for each case; otherwise the fresh.xml of the case before would
        // exist already and change the outcome.
        QDir(Path(QStringLiteral("t"))).removeRecursively();
        const QString older = MakeFile(QStringLiteral("t/older.xml"), "old");
        const QString newer = MakeFile(QStringLiteral("t/newer.xml"), "old");
        // A whole day apart, far beyond the two-second steps in which a ZIP archive stores its
        // times.
        ZipSetModified(older, when - 86400);
        ZipSetModified(newer, when + 86400);
        MessageBoxRecorder boxes;
        for (int a : c.answers)
            boxes.Answer(a);

        TZip zip;
        zip.SetArchiveName(name);
        zip.ExtractFolder = Path(QStringLiteral("t"));
        zip.ExtractFlags = c.flags;
        EXPECT_EQ(zip.ExtractArchive(), c.result) << int(c.flags);

        QStringList replaced;
        for (const QString& f : Files(Path(QStringLiteral("t"))))
            if (ZipFixtures::ReadAll(Path(QStringLiteral("t/") + f)) == "new")
                replaced.append(f);
        EXPECT_EQ(replaced, c.replaced) << int(c.flags);
        // Flag 2 gives 1 file written and 3 - 1 = 2 skipped: newer.xml and fresh.xml.
        EXPECT_EQ(zip.SkippedCount, 3 - c.result) << int(c.flags);
        // A file left alone because of its date or the user's answer is skipped but is not a
        // fault; SkipReasonCount counts the faults.
        EXPECT_EQ(zip.SkipReasonCount, 0) << int(c.flags);
        // Checked with ASSERT because the lines below index into the requests. The questions come
        // in archive order, older.xml before newer.xml.
        ASSERT_EQ(boxes.Count(), c.answers.size()) << int(c.flags);
        if (c.flags == 8) {
            EXPECT_EQ(boxes.Requests()[0].text,
                      QStringLiteral("\"%1\" is older than the zipped file.\nOverwrite this file? ...").arg(older));
            EXPECT_EQ(boxes.Requests()[0].icon, Icon::Information);
            EXPECT_EQ(boxes.Requests()[1].text, QStringLiteral("\"%1\" is the same age or newer than the zipped file.\n"
                                                               "Do you really want to overwrite this file? ...").arg(newer));
            EXPECT_EQ(boxes.Requests()[1].icon, Icon::Error);
            // Replacing a file that is newer is the riskier choice, so No is preselected here.
            EXPECT_EQ(boxes.Requests()[1].defaultButton, mrNo);
            EXPECT_EQ(boxes.Requests()[1].buttons, (QList<int>{mrYes, mrNo, mrCancel}));
        }
    }
}

TEST_F(ZipTest, TheEventsFollowTheLibraryAndTheProgressWindowShowsIt)
{
    const QString name = Path(QStringLiteral("a.zip"));
    ASSERT_TRUE(ZipFixtures::Build(name, {Item{"a.xml", QByteArray(3000, 'a')}, Item{"b.xml", QByteArray(1000, 'b')}}));
    TZip zip;
    zip.SetArchiveName(name);
    zip.ExtractFolder = Folder(QStringLiteral("t"));
    QStringList events;
    int lastPosition = -1;
    zip.OnZEDBeginFileEvent = [&](QObject*, const QString& file, qint64 size, int count, qint64 bytes) {
        events.append(QStringLiteral("begin %1 %2 %3 %4").arg(file).arg(size).arg(count).arg(bytes));
        // The window exists only during the batch: it is already visible at the first begin event,
        // and ProgressWindow is null again once ExtractArchive returns.
        QWidget* window = zip.ProgressWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
    };
    // The window follows each step after its event.
    zip.OnZEDProgressEvent = [&](QObject*, const QString& file, qint64 done, qint64 total) {
        events.append(QStringLiteral("progress %1 %2 %3").arg(file).arg(done).arg(total));
        EXPECT_EQ(zip.ProgressWindow()->findChild<QLabel*>(QStringLiteral("Label"))->text(), file);
    };
    zip.OnZEDEndBatchEvent = [&](QObject*, int skipped, int count, qint64 bytes) {
        events.append(QStringLiteral("end %1 %2 %3").arg(skipped).arg(count).arg(bytes));
        // With TERVALIS_SCREENSHOTS naming a folder the window is grabbed there, full.
        const QString shots = qEnvironmentVariable("TERVALIS_SCREENSHOTS");
        if (!shots.isEmpty())
            zip.ProgressWindow()->grab().save(shots + QStringLiteral("/zip-progress.png"));
        // Read inside the end event, the last moment at which the test can reach the bar.
        lastPosition = zip.ProgressWindow()->findChild<QProgressBar*>()->value();
    };

    EXPECT_EQ(zip.ExtractArchive(), 2);
    // The begin event carries the file's own size, then the number of files and the bytes of the
    // batch (3000 + 1000 = 4000). The progress of b.xml is 1000 and not 4000, so that number is
    // not a sum over the batch; BytesDone holds the sum.
    EXPECT_EQ(events, (QStringList{QStringLiteral("begin a.xml 3000 2 4000"), QStringLiteral("progress a.xml 3000 4000"),
                                   QStringLiteral("begin b.xml 1000 2 4000"), QStringLiteral("progress b.xml 1000 4000"),
                                   QStringLiteral("end 0 2 4000")}));
    EXPECT_GE(lastPosition, 65534);
    EXPECT_EQ(zip.BytesDone, 4000);
    EXPECT_EQ(zip.CurrentFile, QStringLiteral("b.xml"));
    EXPECT_EQ(zip.ProgressWindow(), nullptr);
    EXPECT_TRUE(zip.FileSpecs.isEmpty());
}

TEST_F(ZipTest, TheCancelButtonStopsTheExtractionAndLeavesTheFolderAsItWas)
{
    const QString name = Path(QStringLiteral("a.zip"));
    // The click comes with c.xml, the last entry, so by then the three before it have had their
    // turn, among them one in a new subfolder and one whose name already exists in the target.
    ASSERT_TRUE(ZipFixtures::Build(name, {Item{"a.xml", "a"}, Item{"keep.xml", "new"}, Item{"sub/b.xml", "b"}, Item{"c.xml", "c"}}));
    MakeFile(QStringLiteral("t/keep.xml"), "mine");
    // The old date lets the date rules choose this file for replacement when the entry is newer.
    // Its own bytes must be there after the cancel either way.
    ZipSetModified(Path(QStringLiteral("t/keep.xml")), ZipFixtures::Noon(2001, 1, 1));
    TZip zip;
    zip.SetArchiveName(name);
    zip.ExtractFolder = Path(QStringLiteral("t"));
    zip.OnZEDBeginFileEvent = [&](QObject*, const QString& file, qint64, int, qint64) {
        if (file == QLatin1String("c.xml"))
            QTest::mouseClick(zip.ProgressWindow()->findChild<QPushButton*>(QStringLiteral("CancelButton")), Qt::LeftButton);
    };

    // A cancelled extraction returns 0 even though entries were handled before the click.
    EXPECT_EQ(zip.ExtractArchive(), 0);
    EXPECT_TRUE(zip.Cancelled);
    // Folders are listed too, so a "sub" left behind would fail here as a leftover a.xml would.
    EXPECT_EQ(QDir(Path(QStringLiteral("t"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("keep.xml")});
    EXPECT_EQ(ZipFixtures::ReadAll(Path(QStringLiteral("t/keep.xml"))), QByteArray("mine"));
}

TEST_F(ZipTest, EncryptedEntriesAskForThePasswordAsTheLibraryCountsTheTries)
{
    const QString name = Path(QStringLiteral("secret.zip"));
    // The encryption header is random: in about one archive in 30 one of the wrong passwords typed below gets past
    // its check byte and fails on the data instead (the zip library tests take that way). Made again until the
    // check refuses each, so that these cases count the tries of the check.
    bool refused = false;
    for (int i = 0; i < 64 && !refused; ++i) {
        // Without this the next round would add to the archive of the round before instead of
        // starting from an empty one.
        QFile::remove(name);
        TZip zip;
        zip.ShowProgressDialog = false;
        zip.SetArchiveName(name);
        zip.ArchivePassword = QStringLiteral("segreto");
        zip.FileSpecs = {MakeFile(QStringLiteral("in/secret.xml"), "voti riservati")};
        ASSERT_EQ(zip.AddFiles(), 1);
        zip.SetArchiveName(name);  // clears the password
        // A second AddFiles, now without a password, gives one archive with an encrypted entry
        // followed by a plain one. That order matters below: stopping at secret.xml means that
        // plain.xml is not reached.
        zip.FileSpecs = {MakeFile(QStringLiteral("in/plain.xml"), "aperto")};
        ASSERT_EQ(zip.AddFiles(), 1);
        ASSERT_EQ(zip.Entries().size(), 2);
        EXPECT_EQ(zip.Entries()[0].Encrypted, 1);
        EXPECT_EQ(zip.Entries()[1].Encrypted, 0);
        refused = !ZipFixtures::AnyPasswordPassesCheck(name, "secret.xml", {"sbagliata", "a", "b", "c"});
    }
    ASSERT_TRUE(refused);
    // The counterpart of the loop's condition: the right password must pass the same check, or a
    // helper that refuses everything would satisfy the loop.
    ASSERT_TRUE(ZipFixtures::AnyPasswordPassesCheck(name, "secret.xml", {"segreto"}));
    const QString required = QStringLiteral("A new password is required for \"secret.xml\"");
    const QString invalid = QStringLiteral("Password is invalid, please retry ...");
    const QString none = QStringLiteral("No password was entered so the file will not be extracted...\n"
                                        "Do you wish to continue extracting other files?");
    const struct {
        const char* what;
        QString archivePassword;
        // What each input box returns, in order; nullopt is a box left without a password, which
        // leads to the question whether to go on with the other files.
        QList<std::optional<QString>> typed;
        QList<int> boxAnswers;
        QStringList prompts;
        // After three wrong passwords the file is given up without a message box and the
        // extraction goes on, so plain.xml still counts: 1. When the teacher stops instead, the
        // result is 0 and the folder stays empty.
        int result;
        QStringList files;
        // A file given up for want of a password counts as a fault, but a stopped extraction
        // reports none.
        int skipReasons;
    } cases[] = {
        {"password set", QStringLiteral("segreto"), {}, {}, {}, 2, {QStringLiteral("plain.xml"), QStringLiteral("secret.xml")}, 0},
        {"typed on the second try", {}, {QStringLiteral("sbagliata"), QStringLiteral("segreto")}, {}, {required, invalid}, 2,
         {QStringLiteral("plain.xml"), QStringLiteral("secret.xml")}, 0},
        {"wrong three times", {}, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, {}, {required, invalid, invalid}, 1,
         {QStringLiteral("plain.xml")}, 1},
        {"none, go on", {}, {std::nullopt}, {mrYes}, {required}, 1, {QStringLiteral("plain.xml")}, 1},
        {"none, stop", {}, {std::nullopt}, {mrNo}, {required}, 0, {}, 0},
    };
    for (const auto& c : cases) {
        QDir(Path(QStringLiteral("t"))).removeRecursively();
        InputBoxRecorder inputs;
        for (const auto& t : c.typed)
            inputs.Answer(t);
        MessageBoxRecorder boxes;
        for (int a : c.boxAnswers)
            boxes.Answer(a);
        TZip zip;
        zip.SetArchiveName(name);
        zip.ArchivePassword = c.archivePassword;
        zip.ExtractFolder = Folder(QStringLiteral("t"));

        EXPECT_EQ(zip.ExtractArchive(), c.result) << c.what;
        QStringList prompts;
        for (const InputBoxes::Request& r : inputs.Requests())
            prompts.append(r.prompt);
        EXPECT_EQ(prompts, c.prompts) << c.what;
        // No box may appear beyond the answers queued, so a wrong password must not raise one of
        // its own.
        EXPECT_EQ(boxes.Count(), c.boxAnswers.size()) << c.what;
        if (!c.boxAnswers.isEmpty()) {
            EXPECT_EQ(boxes.Last().text, none);
            EXPECT_EQ(boxes.Last().icon, Icon::Question);
        }
        EXPECT_EQ(Files(Path(QStringLiteral("t"))), c.files) << c.what;
        if (c.files.contains(QStringLiteral("secret.xml"))) {
            EXPECT_EQ(ZipFixtures::ReadAll(Path(QStringLiteral("t/secret.xml"))), QByteArray("voti riservati"));
        }
        EXPECT_EQ(zip.SkipReasonCount, c.skipReasons) << c.what;
    }
}

TEST_F(ZipTest, ADamagedEntryIsExtractedOnlyWhenTheTeacherSaysSo)
{
    const QString name = Path(QStringLiteral("crc.zip"));
    // Stored, not deflated, so that a byte of the archive is a byte of the file. The change below
    // then leaves a readable entry of the right length whose CRC no longer fits.
    ASSERT_TRUE(ZipFixtures::Build(name, {Item("voti.xml", "0123456789").Stored(), Item{"note.xml", "note"}}));
    QByteArray bytes = ZipFixtures::ReadAll(name);
    // The fourth byte of the content: "0123456789" becomes "012X456789", the text expected when
    // the teacher chooses to extract it anyway.
    bytes[ZipFixtures::DataStart(bytes) + 3] = 'X';
    ZipFixtures::WriteAll(name, bytes);
    // Yes keeps the damaged file and counts no fault, No skips it as a fault and goes on with
    // note.xml, and Cancel ends the batch with nothing written.
    const struct {
        int answer;
        int result;
        QStringList files;
        int skipReasons;
    } cases[] = {
        {mrYes, 2, {QStringLiteral("note.xml"), QStringLiteral("voti.xml")}, 0},
        {mrNo, 1, {QStringLiteral("note.xml")}, 1},
        {mrCancel, 0, {}, 0},
    };
    for (const auto& c : cases) {
        QDir(Path(QStringLiteral("t"))).removeRecursively();
        MessageBoxRecorder boxes;
        boxes.Answer(c.answer);
        TZip zip;
        zip.SetArchiveName(name);
        zip.ExtractFolder = Folder(QStringLiteral("t"));

        EXPECT_EQ(zip.ExtractArchive(), c.result) << c.answer;
        // One question for two entries: the intact note.xml must not ask.
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().text, QStringLiteral("\"voti.xml\" may be corrupted (CRC error).\nExtract this file anyway? ..."));
        EXPECT_EQ(boxes.Last().buttons, (QList<int>{mrYes, mrNo, mrCancel}));
        EXPECT_EQ(boxes.Last().defaultButton, mrNo);
        EXPECT_EQ(Files(Path(QStringLiteral("t"))), c.files) << c.answer;
        EXPECT_EQ(zip.SkipReasonCount, c.skipReasons) << c.answer;
        if (c.answer == mrYes) {
            EXPECT_EQ(ZipFixtures::ReadAll(Path(QStringLiteral("t/voti.xml"))), QByteArray("012X456789"));
        }
    }
}

TEST_F(ZipTest, UnreadableCompressedDataIsSkippedWithoutAQuestion)
{
    const QString name = Path(QStringLiteral("bad.zip"));
    ASSERT_TRUE(ZipFixtures::Build(name, {Item{"voti.xml", QByteArray(5000, 'v') + "fine"}}));
    QByteArray bytes = ZipFixtures::ReadAll(name);
    const qsizetype at = ZipFixtures::DataStart(bytes);
    // Eight bytes of FF at the start of the deflated data announce a block of the reserved type 3,
    // which an inflater has to reject. Unlike a CRC error this leaves no content to offer, so the
    // file is skipped as a fault and the teacher is not asked.
    for (qsizetype i = at; i < at + 8; ++i)
        bytes[i] = '\xFF';
    ZipFixtures::WriteAll(name, bytes);
    TZip zip;
    zip.SetArchiveName(name);
    zip.ExtractFolder = Folder(QStringLiteral("t"));
    EXPECT_EQ(zip.ExtractArchive(), 0);
    EXPECT_EQ(zip.SkipReasonCount, 1);
    EXPECT_TRUE(Files(Path(QStringLiteral("t"))).isEmpty());
}

TEST_F(ZipTest, UnsafeEntriesAreRefusedAndNothingLandsOutsideTheTarget)
{
    const QString name = Path(QStringLiteral("evil.zip"));
    // Three entries point outside the target: an absolute path, a climb with "..", and a symbolic
    // link. The ordinary Info.ini comes last, which shows that a refusal does not end the
    // extraction.
    ASSERT_TRUE(ZipFixtures::Build(name, {Item{"/tmp/tervalis-abs.txt", "x"}, Item{"../up.txt", "x"},
                                          Item{"link", "../../outside", Item::Link}, Item{"Info.ini", "ok"}}));
    // Two levels deep on purpose: "../up.txt" would land in "work", and the link's "../../outside"
    // would lead to the folder made on the next line. Both places are inside the temporary folder
    // and are checked below.
    const QString target = Folder(QStringLiteral("work/t"));
    Folder(QStringLiteral("outside"));
    TZip zip;
    zip.SetArchiveName(name);
    zip.ExtractFolder = target;
    zip.TraceToFile = true;

    EXPECT_EQ(zip.ExtractArchive(), 1);
    EXPECT_EQ(zip.SkippedCount, 3);
    // Each refused entry is a fault as well as a skip, unlike a file left alone because of its
    // date.
    EXPECT_EQ(zip.SkipReasonCount, 3);
    EXPECT_EQ(QDir(target).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Info.ini")});
    EXPECT_EQ(QDir(Path(QStringLiteral("work"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("t")});
    EXPECT_TRUE(QDir(Path(QStringLiteral("outside"))).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/tervalis-abs.txt")));

    // The refusals are in the trace beside the program.
    const QFileInfo program(QCoreApplication::applicationFilePath());
    // The trace takes the program's name with its last extension replaced by ".trace", in the
    // program's folder and not in the temporary one.
    const QString trace = program.absolutePath() + u'/' + program.completeBaseName() + QStringLiteral(".trace");
    const QByteArray lines = ZipFixtures::ReadAll(trace);
    // Removed before the checks, so that the file goes even when one of them fails and its lines
    // cannot add to the count of a later run.
    QFile::remove(trace);
    EXPECT_EQ(lines.count("Refused"), 3) << lines.constData();
    EXPECT_TRUE(lines.contains("../up.txt"));
}

TEST_F(ZipTest, WithoutTheFolderFlagEveryFileLandsInTheTargetFolderItself)
{
    // Packed as a folder of its own, with "\" and "/" separators, a folder entry and upper-case names.
    const QString name = Path(QStringLiteral("dir.zip"));
    ASSERT_TRUE(ZipFixtures::Build(name, {Item{"SCUOLA/", {}, Item::Folder}, Item{"SCUOLA/CLSSES.XML", "ses"},
                                          Item{"SCUOLA\\Anno\\ClsVot.xml", "voti"}, Item{"INFO.INI", "info"},
                                          Item{"Altro/clsses.xml", "second"}, Item{"../fuori.txt", "x"}}));
    // Without flag 16 the folders are dropped and the two "clsses.xml" meet, since names are
    // compared without regard to case: 3 files are written. With it they stay apart: 4 files. The
    // folder entry "SCUOLA/" is in neither count.
    const struct {
        quint8 flags;
        int result;
        QStringList top;        // what the target folder holds afterwards
        // "../fuori.txt" is refused in both cases: without the folder flag it is not shortened to
        // "fuori.txt" and written into the target.
        QStringList faulty;
    } cases[] = {
        {1, 3, {QStringLiteral("CLSSES.XML"), QStringLiteral("ClsVot.xml"), QStringLiteral("INFO.INI")},
         {QStringLiteral("../fuori.txt")}},
        {1 | 16, 4, {QStringLiteral("Altro"), QStringLiteral("INFO.INI"), QStringLiteral("SCUOLA")},
         {QStringLiteral("../fuori.txt")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        const QString target = Path(QStringLiteral("t%1").arg(c.flags));
        QDir().mkpath(target);
        TZip zip;
        zip.ShowProgressDialog = false;
        zip.SetArchiveName(name);
        zip.ExtractFolder = target;
        zip.ExtractFlags = c.flags;
        EXPECT_EQ(zip.ExtractArchive(), c.result);
        EXPECT_EQ(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name), c.top);
        EXPECT_EQ(zip.FaultyFiles(), c.faulty);
        // An empty name gives the temporary folder itself, the parent of the target, where
        // "../fuori.txt" would have landed.
        EXPECT_TRUE(QDir(Path(QString())).entryList({QStringLiteral("fuori.txt")}).isEmpty());
        if (c.flags == 1) {
            // The first of two files of one bare name wins; the second is skipped, not a fault.
            EXPECT_EQ(ZipFixtures::ReadAll(target + QStringLiteral("/CLSSES.XML")), QByteArray("ses"));
            EXPECT_EQ(ZipFixtures::ReadAll(target + QStringLiteral("/ClsVot.xml")), QByteArray("voti"));
            // The second clsses.xml and the refused fuori.txt are both skipped, but only the
            // latter has a fault behind it, hence 2 here and 1 on the next line.
            EXPECT_EQ(zip.SkippedCount, 2);
            EXPECT_EQ(zip.SkipReasonCount, 1);
        } else {
            EXPECT_EQ(ZipFixtures::ReadAll(target + QStringLiteral("/SCUOLA/Anno/ClsVot.xml")), QByteArray("voti"));
            EXPECT_EQ(ZipFixtures::ReadAll(target + QStringLiteral("/Altro/clsses.xml")), QByteArray("second"));
        }
    }
}

TEST_F(ZipTest, TheTestFlagReadsEveryFileAndWritesNothing)
{
    const QString good = Path(QStringLiteral("good.zip"));
    // Three entries but a result of 2: the folder entry has no data to read and is not counted.
    ASSERT_TRUE(ZipFixtures::Build(good, {Item{"ClsVot.xml", QByteArray(5000, 'v')}, Item("Info.ini", "i").Stored(),
                                          Item{"sub/", {}, Item::Folder}}));
    const QString crc = Path(QStringLiteral("crc.zip"));
    ASSERT_TRUE(ZipFixtures::Build(crc, {Item("ClsVot.xml", "0123456789").Stored(), Item{"Info.ini", "info"}}));
    QByteArray bytes = ZipFixtures::ReadAll(crc);
    bytes[ZipFixtures::DataStart(bytes) + 3] = 'X';
    ZipFixtures::WriteAll(crc, bytes);
    const QString bad = Path(QStringLiteral("bad.zip"));
    ASSERT_TRUE(ZipFixtures::Build(bad, {Item{"Info.ini", "info"}, Item{"ClsVot.xml", QByteArray(5000, 'v')}}));
    bytes = ZipFixtures::ReadAll(bad);
    // The second entry's deflated data spoiled.
    const qsizetype second = ZipFixtures::DataStart(bytes, bytes.indexOf("PK\x03\x04", 4));
    for (qsizetype i = second; i < second + 8; ++i)
        bytes[i] = '\xFF';
    ZipFixtures::WriteAll(bad, bytes);
    // The damaged file is the first entry in one archive and the second in the other; the intact
    // one is counted in both, so a fault does not end the test run.
    const struct {
        QString archive;
        int result;
        QStringList faulty;
    } cases[] = {
        {good, 2, {}},
        {crc, 1, {QStringLiteral("ClsVot.xml")}},
        {bad, 1, {QStringLiteral("ClsVot.xml")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive.toStdString());
        MessageBoxRecorder boxes;
        const QString target = Folder(QStringLiteral("t"));
        TZip zip;
        zip.SetArchiveName(c.archive);
        zip.ExtractFolder = target;
        zip.ExtractFlags = 4;
        EXPECT_EQ(zip.ExtractArchive(), c.result);
        EXPECT_EQ(zip.FaultyFiles(), c.faulty);
        EXPECT_EQ(zip.SkipReasonCount, c.faulty.size());
        // The same CRC error that asks the teacher during an extraction only adds to the faulty
        // files here.
        EXPECT_EQ(boxes.Count(), 0);  // no question while testing
        EXPECT_TRUE(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    }
}

// ---- archives of other tools ----------------------------------------------------------------------------------------

// Runs a program; its standard output when it ends with 0, nothing otherwise (the failure is reported).
std::optional<QByteArray> RunTool(const QString& program, const QStringList& arguments, const QString& folder)
{
    const TestSupport::ToolRun run = TestSupport::RunTool(program, arguments, folder);
    if (run.status != 0) {
        // ADD_FAILURE marks the test as failed but does not stop it, so callers have to look at
        // the optional before they use the output.
        ADD_FAILURE() << program.toStdString() << " failed: " << run.err.toStdString()
                      << " (Debian's zip and unzip come with scripts/setup)";
        return std::nullopt;
    }
    return run.out;
}

TEST_F(ZipTest, ArchivesOfOtherToolsAreReadAndExtracted)
{
    // What a package holds: Windows-1252 packets, an INI file, a subfolder, a name with an accent, an empty file.
    QByteArray packet = "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><ROWDATA>";
    // Byte E8 alone is è in Windows-1252 but not valid UTF-8. A conversion to text anywhere on the
    // way would change it, so the contents are compared as bytes.
    for (int i = 0; i < 400; ++i)
        packet += "<ROW iPkId=\"" + QByteArray::number(i) + "\" sValLDesc=\"Perch\xE8 assente\"/>";
    packet += "</ROWDATA></DATAPACKET>";
    const QMap<QString, QByteArray> files{
        {QStringLiteral("ClsVot.xml"), packet},
        {QStringLiteral("Info.ini"), "[Docente]\r\nId=7\r\n"},
        {QStringLiteral("sub/Note è.xml"), "<note/>"},
        {QStringLiteral("vuoto.txt"), QByteArray()},
    };
    const QString source = Folder(QStringLiteral("src"));
    for (auto it = files.begin(); it != files.end(); ++it)
        MakeFile(QStringLiteral("src/") + it.key(), it.value());

    const QString zip = QStringLiteral("zip");
    // Each case builds the same four files in another way, so a single set of checks below serves
    // them all.
    const struct {
        const char* what;
        bool descriptors;  // the entries say that sizes and CRC follow the data
        std::function<bool(const QString& archive)> make;
    } cases[] = {
        {"zip, deflated", false, [&](const QString& a) { return RunTool(zip, {QStringLiteral("-q"), QStringLiteral("-r"), a, QStringLiteral(".")}, source).has_value(); }},
        {"zip, stored", false, [&](const QString& a) { return RunTool(zip, {QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-0"), a, QStringLiteral(".")}, source).has_value(); }},
        // Written to a pipe, zip cannot go back to the local headers: sizes and CRC follow the data.
        {"zip through a pipe, data descriptors", true, [&](const QString& a) {
             const auto bytes = RunTool(zip, {QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-"), QStringLiteral(".")}, source);
             // 22 bytes is the size of an archive with no entries, so the output has to be longer
             // than that to hold a file.
             return bytes && bytes->size() > 22 && ZipFixtures::WriteAll(a, *bytes);
         }},
        {"streamed by hand, stored and deflated, descriptors with and without signature", true, [&](const QString& a) {
             // The two switches of each entry run through all four combinations, so both kinds of
             // data are met with and without the descriptor's signature. The bytes C3 A8 are è in
             // UTF-8.
             return ZipFixtures::BuildStreamed(a, {{"ClsVot.xml", packet, true, true},
                                                   {"Info.ini", "[Docente]\r\nId=7\r\n", false, true},
                                                   {"sub/Note \xC3\xA8.xml", "<note/>", true, false},
                                                   {"vuoto.txt", {}, false, false}});
         }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString archive = Path(QStringLiteral("pkg%1.zip").arg(++n));
        ASSERT_TRUE(c.make(archive));
        TZip zip;
        zip.ShowProgressDialog = false;
        zip.SetArchiveName(archive);
        QStringList names;
        for (const TFileInfo& e : zip.Entries()) {
            names.append(e.FileName);
            // Entries that end in "/" are folders, which have no data whose size and CRC could
            // follow.
            if (!e.FileName.endsWith(u'/')) {
                // Offset 8 of a directory entry is the low byte of its general purpose flags; bit
                // 3, value 8, says that a data descriptor follows the data. Checking it proves
                // that the archive really is of the kind the case is meant to cover.
                EXPECT_EQ((static_cast<quint8>(e.Header[8]) & 8) != 0, c.descriptors) << e.FileName.toStdString();
            }
        }
        EXPECT_TRUE(names.contains(QStringLiteral("sub/Note è.xml"))) << names.join(u',').toStdString();
        const QString target = Folder(QStringLiteral("out%1").arg(n));
        zip.ExtractFolder = target;
        zip.ExtractFlags = 1 | 16;  // with the archive's folders
        // Counts the four files only; a folder entry that zip stores for "sub" does not add to it.
        EXPECT_EQ(zip.ExtractArchive(), files.size());
        EXPECT_EQ(zip.SkippedCount, 0);
        for (auto it = files.begin(); it != files.end(); ++it) {
            const QString path = target + u'/' + it.key();
            // Checked apart from the bytes, because for the empty vuoto.txt a comparison of
            // contents is little proof that the file was created.
            EXPECT_TRUE(QFileInfo(path).isFile()) << it.key().toStdString();
            EXPECT_EQ(ZipFixtures::ReadAll(path), it.value()) << it.key().toStdString();
        }
    }
}

TEST_F(ZipTest, ThePackagesWeWriteAreWholeForUnzip)
{
    const QString a = MakeFile(QStringLiteral("in/ClsVot.xml"), QByteArray(30000, 'v') + "Perch\xE8");
    const QString b = MakeFile(QStringLiteral("in/Info.ini"), "[Docente]\r\nId=7\r\n");
    const QString name = Path(QStringLiteral("OUT_7.ZIP"));
    TZip zip;
    zip.ShowProgressDialog = false;
    zip.SetArchiveName(name);
    zip.FileSpecs = {a, b};
    ASSERT_EQ(zip.AddFiles(), 2);
    // The -t option makes unzip read each entry and check its CRC, so a package that only our own
    // reader accepts would fail here.
    EXPECT_TRUE(RunTool(QStringLiteral("unzip"), {QStringLiteral("-tq"), name}, m_dir.path()).has_value());
    const auto listed = RunTool(QStringLiteral("unzip"), {QStringLiteral("-Z1"), name}, m_dir.path());
    ASSERT_TRUE(listed.has_value());
    // The files were given with their full paths, but the archive must hold the bare names, in the
    // order of the masks.
    EXPECT_EQ(*listed, QByteArray("ClsVot.xml\nInfo.ini\n"));
    const auto content = RunTool(QStringLiteral("unzip"), {QStringLiteral("-p"), name, QStringLiteral("ClsVot.xml")}, m_dir.path());
    ASSERT_TRUE(content.has_value());
    EXPECT_EQ(*content, ZipFixtures::ReadAll(a));
}

// ---- adding -----------------------------------------------------------------------------------------------------

TEST_F(ZipTest, TheReturnPackageHoldsTheFilesOfTheFolderUnderTheirNames)
{
    const QString work = Folder(QStringLiteral("work"));
    MakeFile(QStringLiteral("work/ClsVot.xml"), QByteArray(20000, 'v'));
    MakeFile(QStringLiteral("work/Info.ini"), "[Docente]\r\nId=7\r\n");
    MakeFile(QStringLiteral("work/sub/other.xml"), "sub");
    // As the folder enumeration gives them after its first entry: "..", the files and the subfolder.
    const QStringList masks{work + QStringLiteral("/.."), work + QStringLiteral("/ClsVot.xml"), work + QStringLiteral("/Info.ini"),
                            work + QStringLiteral("/sub")};
    const QString name = Folder(QStringLiteral("out")) + QStringLiteral("/OUT_7.ZIP");

    TZip zip;
    // The masks are set before the archive is named and must survive that call, which does clear
    // the password.
    zip.FileSpecs = masks;
    zip.SetArchiveName(name);
    zip.AddFlags = 0;
    // SetArchiveName has just created an empty archive; it is deleted again, and AddFiles has to
    // cope with the missing file and write a new one.
    QFile::remove(name);
    int changed = 0;
    // Set after the archive was named, so the event raised by its creation is not counted and
    // AddFiles alone must account for the 1.
    zip.OnContentsChanged = [&](QObject*) { ++changed; };
    // Four masks but two files: ".." and the subfolder are passed over without an error, and
    // sub/other.xml is not packed.
    EXPECT_EQ(zip.AddFiles(), 2);

    EXPECT_EQ(changed, 1);
    ASSERT_EQ(zip.Entries().size(), 2);
    EXPECT_EQ(zip.Entries()[0].FileName, QStringLiteral("ClsVot.xml"));
    EXPECT_EQ(zip.Entries()[1].FileName, QStringLiteral("Info.ini"));
    EXPECT_TRUE(ZipFixtures::Contents(name)[0].second);  // deflated

    TZip back;
    back.SetArchiveName(name);
    back.ExtractFolder = Folder(QStringLiteral("back"));
    EXPECT_EQ(back.ExtractArchive(), 2);
    EXPECT_EQ(ZipFixtures::ReadAll(Path(QStringLiteral("back/ClsVot.xml"))), QByteArray(20000, 'v'));
    EXPECT_EQ(ZipFixtures::ReadAll(Path(QStringLiteral("back/Info.ini"))), QByteArray("[Docente]\r\nId=7\r\n"));
}

TEST_F(ZipTest, ACancelledAddLeavesTheArchiveAsItWas)
{
    const QString a = MakeFile(QStringLiteral("in/a.xml"), QByteArray(4000, 'a'));
    const QString b = MakeFile(QStringLiteral("in/b.xml"), QByteArray(4000, 'b'));
    const QString c = MakeFile(QStringLiteral("in/c.xml"), QByteArray(4000, 'c'));
    // Clicks Cancel when b.xml begins, after a.xml has had its turn, so there is work to undo. The
    // button is in the progress window, so a TZip used with this must leave ShowProgressDialog on.
    // The name is compared by its end, so a folder in front of it does not matter.
    auto cancelAtB = [](TZip& zip) {
        zip.OnZEDBeginFileEvent = [&zip](QObject*, const QString& file, qint64, int, qint64) {
            if (file.endsWith(QLatin1String("b.xml")))
                QTest::mouseClick(zip.ProgressWindow()->findChild<QPushButton*>(QStringLiteral("CancelButton")), Qt::LeftButton);
        };
    };

    // An archive that holds something already.
    const QString name = Path(QStringLiteral("a.zip"));
    {
        TZip zip;
        zip.ShowProgressDialog = false;
        zip.SetArchiveName(name);
        zip.FileSpecs = {c};
        ASSERT_EQ(zip.AddFiles(), 1);
    }
    const QByteArray before = ZipFixtures::ReadAll(name);
    {
        TZip zip;
        zip.SetArchiveName(name);
        zip.FileSpecs = {a, b};
        cancelAtB(zip);
        EXPECT_EQ(zip.AddFiles(), 0);
        EXPECT_TRUE(zip.Cancelled);
        // Byte for byte the same, so the archive must not even be rewritten with equal content but
        // new headers.
        EXPECT_EQ(ZipFixtures::ReadAll(name), before);
        EXPECT_EQ(zip.Entries().size(), 1);
    }

    // No archive before (the return package deletes it first): none after.
    const QString fresh = Path(QStringLiteral("fresh.zip"));
    {
        TZip zip;
        zip.FileSpecs = {a, b};
        zip.SetArchiveName(fresh);
        // Takes away the empty archive that naming it created, so that the cancel starts from no
        // file at all.
        QFile::remove(fresh);
        cancelAtB(zip);
        EXPECT_EQ(zip.AddFiles(), 0);
        // Not even an empty archive may remain, or it could be taken for a finished package.
        EXPECT_FALSE(QFileInfo::exists(fresh));
    }
    // The input files are in the subfolder "in" and are not listed, so this would show a temporary
    // file that either cancelled add left beside the archives.
    EXPECT_EQ(Files(m_dir.path()), QStringList{QStringLiteral("a.zip")});
}

}  // namespace
