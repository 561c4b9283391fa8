/*
 * Runs the zip and unzip calls on real archives in a temporary folder and checks three things: the
 * order of the callbacks, the returned count and what ends up on the disk. A test makes its input
 * files or archive, fills the parameters through a helper that hooks in the shared recorder, runs
 * the call and reads the record. The recorder also answers: one handler may rewrite a request,
 * such as that for a password, and another may stop the batch. Recorded calls pile up over several
 * runs, so a test that compares them after a further run clears them first.
 */
#include "platform/zip/UnzDll.h"
#include "platform/zip/ZipDll.h"
#include "tests/support/ZipFixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <vector>

using namespace ZipLibraries;
using ZipFixtures::Item;

namespace {

// Records every call of a library and answers through an optional handler.
struct Recorder {
    struct Call {
        int action;
        qint64 value;
        QString text;
    };
    // In order of arrival, over all runs since the list was last cleared.
    std::vector<Call> calls;
    std::function<void(CallbackRecord&)> answer;
    // Optional; true ends the batch at the call it is given.
    std::function<bool(const CallbackRecord&)> stop;

    static int Callback(CallbackRecord& r)
    {
        // The library takes a plain function, so the recorder travels as the caller pointer that
        // the Zip and Unzip helpers set.
        auto* self = static_cast<Recorder*>(r.caller);
        // Copied before the handler runs, so the list holds what the library sent and not what the
        // test wrote back: a request with 3 tries is recorded as 3 although the handler lowers it
        // to 2.
        self->calls.push_back({r.action, r.value, r.text});
        if (self->answer)
            self->answer(r);
        // A negative result asks the library to stop, 0 lets it go on. The stop test sees the
        // record as the answer has left it.
        return self->stop && self->stop(r) ? -1 : 0;
    }

    // Message calls are left out unless asked for, so an expected list of actions holds whatever
    // messages come in between.
    QList<int> Actions(bool withMessages = false) const
    {
        QList<int> out;
        for (const Call& c : calls)
            if (withMessages || c.action != Message)
                out.append(c.action);
        return out;
    }
    // The reason for a skip comes in the value of its call; this lists them in the order of the
    // skips.
    QList<qint64> SkipReasons() const
    {
        QList<qint64> out;
        for (const Call& c : calls)
            if (c.action == Skipped)
                out.append(c.value);
        return out;
    }
};

class ZipLibrariesTest : public testing::Test {
protected:
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    QString MakeFile(const QString& name, const QByteArray& data)
    {
        const QString p = Path(name);
        QDir().mkpath(QFileInfo(p).path());
        // EXPECT, since an ASSERT cannot be used in a function that returns a value. A failed
        // write is reported here and the path is returned all the same.
        EXPECT_TRUE(ZipFixtures::WriteAll(p, data));
        return p;
    }
    UnzipParams Unzip(const QString& archive, const QString& target)
    {
        UnzipParams p;
        // The address of the member, so it stays right when a test replaces the whole recorder
        // with a fresh one; only the handlers have to be set again.
        p.caller = &m_rec;
        p.callback = &Recorder::Callback;
        p.archive = archive;
        p.targetFolder = target;
        return p;
    }
    ZipParams Zip(const QString& archive, const QStringList& masks)
    {
        ZipParams p;
        p.caller = &m_rec;
        p.callback = &Recorder::Callback;
        p.archive = archive;
        p.masks = masks;
        return p;
    }

    // Removes itself with all its contents when the test ends, and gtest builds a new fixture for
    // each test, so no archive is carried from one to the next.
    QTemporaryDir m_dir;
    Recorder m_rec;
};

TEST_F(ZipLibrariesTest, AddingReportsCountBytesFilesAndEndInOrderAndStoresBareDeflatedNames)
{
    const QString a = MakeFile(QStringLiteral("in/ClsVot.xml"), QByteArray(1000, 'a'));
    const QString b = MakeFile(QStringLiteral("in/sub/Info.ini"), QByteArray(10, 'b'));
    const QString archive = Path(QStringLiteral("out.zip"));

    EXPECT_EQ(ZipDllExec(Zip(archive, {a, b})), 2);

    // The totals come before the first file, so a progress display can know its range from the
    // start, and the end comes once, after the last file.
    EXPECT_EQ(m_rec.Actions(), (QList<int>{FileCount, TotalBytes, BeginFile, Progress, BeginFile, Progress, EndBatch}));
    // These indexes go into the raw list, messages included, so a message ahead of the first
    // file's progress would shift them.
    EXPECT_EQ(m_rec.calls[0].value, 2);
    EXPECT_EQ(m_rec.calls[1].value, 1010);
    EXPECT_EQ(m_rec.calls[2].text, a);
    EXPECT_EQ(m_rec.calls[2].value, 1000);
    EXPECT_EQ(m_rec.calls[3].value, 1000);
    const auto contents = ZipFixtures::Contents(archive);
    ASSERT_EQ(contents.size(), 2);
    // Only the file name is stored: in/sub/Info.ini becomes Info.ini. The true beside it says that
    // the entry is deflated.
    EXPECT_EQ(contents[0], qMakePair(QStringLiteral("ClsVot.xml"), true));
    EXPECT_EQ(contents[1], qMakePair(QStringLiteral("Info.ini"), true));
}

// One batch deflates every file into the same buffers: files of every kind, one after the other, each come back
// byte for byte, with a password too, and every byte read is reported.
TEST_F(ZipLibrariesTest, EveryFileOfABatchComesBackWhole)
{
    QByteArray noise(700 * 1024, Qt::Uninitialized);  // incompressible and longer than one read
    quint32 seed = 12345;
    // A generator with a fixed seed gives the same bytes in every run, so a failure can be
    // repeated. The unsigned product wraps by definition, and the top byte is taken because the
    // low bits of such a generator repeat soon.
    for (char& c : noise) {
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    QByteArray rows;
    for (int i = 0; rows.size() < 900 * 1024; ++i)
        rows += "<ROW ID_ALU=\"" + QByteArray::number(i) + "\" VOTO=\"7\"/>\r\n";
    // The order matters: an empty file comes after a long one and a single byte after the 900 KiB
    // of rows, so anything left in a shared buffer by the longer file would show up in the
    // shorter.
    const QList<QPair<QString, QByteArray>> files = {
        {QStringLiteral("noise.bin"), noise}, {QStringLiteral("empty.xml"), QByteArray()},
        {QStringLiteral("rows.xml"), rows},   {QStringLiteral("one.txt"), QByteArray("x")},
        {QStringLiteral("small.xml"), rows.left(5000)},
    };
    QStringList paths;
    qint64 total = 0;
    for (const auto& [name, data] : files) {
        paths << MakeFile(QStringLiteral("in/") + name, data);
        total += data.size();
    }
    // The same files go through twice, without and with a password, into separate archives and
    // target folders.
    for (const QString& password : {QString(), QStringLiteral("segreta")}) {
        SCOPED_TRACE(password.toStdString());
        m_rec.calls.clear();
        const QString archive = Path(password.isEmpty() ? QStringLiteral("plain.zip") : QStringLiteral("locked.zip"));
        ZipParams z = Zip(archive, paths);
        z.password = password;
        ASSERT_EQ(ZipDllExec(z), files.size());
        // A long file is reported in several steps, so the steps are added up. They count bytes
        // read, not bytes written, which is why one total holds for noise and for rows, with a
        // password or without.
        qint64 reported = 0;
        for (const auto& c : m_rec.calls)
            if (c.action == Progress)
                reported += c.value;
        EXPECT_EQ(reported, total);

        const QString target = Path(QStringLiteral("out-") + QFileInfo(archive).baseName());
        QDir().mkpath(target);
        UnzipParams u = Unzip(archive, target);
        u.password = password;
        ASSERT_EQ(UnzDllExec(u), files.size());
        for (const auto& [name, data] : files)
            EXPECT_EQ(ZipFixtures::ReadAll(target + u'/' + name), data) << name.toStdString();
    }
}

TEST_F(ZipLibrariesTest, AddingSkipsMissingFilesAndFoldersAndResolvesRelativeOnesAgainstTheRoot)
{
    MakeFile(QStringLiteral("root/a.xml"), "a");
    MakeFile(QStringLiteral("root/b.xml"), "b");
    MakeFile(QStringLiteral("root/c.txt"), "c");
    const QString archive = Path(QStringLiteral("out.zip"));
    // Four masks: a relative pattern, to be looked up under the root whatever its case, a file
    // that does not exist, and two folders. The pattern finds a.xml and b.xml and leaves c.txt.
    ZipParams p = Zip(archive, {QStringLiteral("*.XML"), Path(QStringLiteral("nothere.xml")), Path(QStringLiteral("root")),
                                Path(QStringLiteral("root/.."))});
    p.rootFolder = Path(QStringLiteral("root"));

    EXPECT_EQ(ZipDllExec(p), 2);
    // Only the missing file is reported as skipped; the two folders are passed over without a
    // word.
    EXPECT_EQ(m_rec.SkipReasons(), (QList<qint64>{SkipNotFound}));
    const auto contents = ZipFixtures::Contents(archive);
    ASSERT_EQ(contents.size(), 2);
    EXPECT_EQ(contents[0].first, QStringLiteral("a.xml"));
    EXPECT_EQ(contents[1].first, QStringLiteral("b.xml"));
}

TEST_F(ZipLibrariesTest, AStopFromTheCallbackLeavesTheArchiveAsItWas)
{
    const QString a = MakeFile(QStringLiteral("a.xml"), QByteArray(5000, 'a'));
    const QString b = MakeFile(QStringLiteral("b.xml"), QByteArray(5000, 'b'));
    const QString archive = Path(QStringLiteral("out.zip"));
    ASSERT_TRUE(ZipFixtures::Build(archive, {Item{"old.xml", "old"}}));
    const QByteArray before = ZipFixtures::ReadAll(archive);

    // Stops at the beginning of the second file, when the first has already been packed, so there
    // is finished work to throw away.
    m_rec.stop = [](const CallbackRecord& r) { return r.action == BeginFile && r.text.endsWith(QLatin1String("b.xml")); };
    // The count is 0 although a.xml had gone through, because nothing of a stopped batch is kept.
    EXPECT_EQ(ZipDllExec(Zip(archive, {a, b})), 0);
    EXPECT_EQ(ZipFixtures::ReadAll(archive), before);
    EXPECT_FALSE(m_rec.Actions().contains(EndBatch));

    // A new archive is not left behind either, nor any work file.
    const QString fresh = Path(QStringLiteral("fresh.zip"));
    EXPECT_EQ(ZipDllExec(Zip(fresh, {a, b})), 0);
    EXPECT_FALSE(QFileInfo::exists(fresh));
    // The three are a.xml, b.xml and the old out.zip. Hidden files are listed too, so a work file
    // with a leading dot would be counted.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

TEST_F(ZipLibrariesTest, DeletingEveryEntryLeavesTheEmptyEndRecord)
{
    const QString archive = Path(QStringLiteral("a.zip"));
    ASSERT_TRUE(ZipFixtures::Build(archive, {Item{"a.xml", "a"}, Item{"b.xml", "b"}}));
    // Names are matched whatever their case: A.XML removes a.xml. When deleting, the result is the
    // number of entries removed.
    ZipParams p = Zip(archive, {QStringLiteral("A.XML")});
    p.deleting = true;
    EXPECT_EQ(ZipDllExec(p), 1);
    EXPECT_EQ(ZipFixtures::Contents(archive).size(), 1);

    p.masks = {QStringLiteral("*")};
    EXPECT_EQ(ZipDllExec(p), 1);
    // A zip without entries is just its end record: the four-byte signature and 18 zero bytes,
    // since all counts, sizes and offsets are zero. The length is given because the bytes come
    // from a literal with control characters.
    EXPECT_EQ(ZipFixtures::ReadAll(archive), QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
}

TEST_F(ZipLibrariesTest, ExtractingReportsInOrderAndKeepsFoldersAndDates)
{
    const time_t when = ZipFixtures::Noon(2023, 5, 2);
    const QString archive = Path(QStringLiteral("a.zip"));
    // The folder entry is made but not counted as a file: the count is 2 and the total 300 + 2 =
    // 302, yet dir has to exist in the target afterwards.
    ASSERT_TRUE(ZipFixtures::Build(archive, {Item{"dir/", {}, Item::Folder}, Item("dir/one.xml", QByteArray(300, 'x')).Modified(when),
                                             Item("two.xml", "22").Stored().Modified(when)}));
    const QString target = Path(QStringLiteral("t"));
    QDir().mkpath(target);

    EXPECT_EQ(UnzDllExec(Unzip(archive, target)), 2);

    EXPECT_EQ(m_rec.Actions(), (QList<int>{FileCount, TotalBytes, BeginFile, Progress, BeginFile, Progress, EndBatch}));
    EXPECT_EQ(m_rec.calls[0].value, 2);
    EXPECT_EQ(m_rec.calls[1].value, 302);
    EXPECT_EQ(m_rec.calls[2].text, QStringLiteral("dir/one.xml"));
    EXPECT_EQ(ZipFixtures::ReadAll(target + QStringLiteral("/dir/one.xml")), QByteArray(300, 'x'));
    // A zip keeps times in steps of two seconds. Noon falls on an even second, so the time can be
    // compared exactly.
    EXPECT_EQ(QFileInfo(target + QStringLiteral("/two.xml")).lastModified().toSecsSinceEpoch(), when);
    // Only the finished files: no temporary file stays behind.
    EXPECT_EQ(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
}

TEST_F(ZipLibrariesTest, ExtractingRefusesEveryEntryThatWouldLandOutsideTheTarget)
{
    QDir().mkpath(Path(QStringLiteral("outside")));
    const QString target = Path(QStringLiteral("work/target"));
    QDir().mkpath(target);
    // A link already in the target that leads outside must not be written through.
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("outside")), target + QStringLiteral("/door")));

    const QString archive = Path(QStringLiteral("evil.zip"));
    ASSERT_TRUE(ZipFixtures::Build(archive, {
        Item{"/tmp/abs.txt", "x"},
        Item{"../up.txt", "x"},
        Item{"a/../../up2.txt", "x"},
        Item{"..\\win.txt", "x"},
        Item{"C:\\drive.txt", "x"},
        Item{"door/through.txt", "x"},
        Item{"uplink", "../../outside", Item::Link},
        Item{"abslink", "/etc", Item::Link},
        Item{"ok/in.txt", "fine"},
        Item{"inlink", "ok/in.txt", Item::Link},
    }));

    // Of the ten entries only ok/in.txt and the link to it are written. The other eight are
    // skipped one by one: a bad entry does not end the extraction.
    EXPECT_EQ(UnzDllExec(Unzip(archive, target)), 2);

    EXPECT_EQ(m_rec.SkipReasons(), QList<qint64>(8, SkipUnsafePath));
    EXPECT_TRUE(QDir(Path(QStringLiteral("outside"))).isEmpty());
    // up.txt and up2.txt would land in work, right beside the target, so that folder may hold
    // nothing else.
    EXPECT_EQ(QDir(Path(QStringLiteral("work"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("target")});
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/abs.txt")));
    EXPECT_EQ(ZipFixtures::ReadAll(target + QStringLiteral("/ok/in.txt")), QByteArray("fine"));
    const QFileInfo link(target + QStringLiteral("/inlink"));
    // A link that stays inside the target is made as a link, not as a copy of the file it names.
    EXPECT_TRUE(link.isSymLink());
    EXPECT_EQ(ZipFixtures::ReadAll(link.filePath()), QByteArray("fine"));
    // exists() follows a link and is false for one that leads nowhere, so isSymLink() has to be
    // asked as well to show that no link was made.
    EXPECT_FALSE(QFileInfo(target + QStringLiteral("/uplink")).exists() || QFileInfo(target + QStringLiteral("/uplink")).isSymLink());
}

// A link is followed, for the check, through the links already on the disk (an earlier extraction's) and those
// the same extraction makes: "l -> ." then "m -> l/../x" would point at the target's parent.
TEST_F(ZipLibrariesTest, LinksThroughEarlierLinksMayNotLeaveTheTarget)
{
    QDir().mkpath(Path(QStringLiteral("outside")));
    const QString target = Path(QStringLiteral("work/target"));
    QDir().mkpath(target);
    const QString first = Path(QStringLiteral("first.zip"));
    // l points to the target itself, and d/deep points from d back up to it. Both stay inside, so
    // both are allowed, and they are what the second archive builds on.
    ASSERT_TRUE(ZipFixtures::Build(first, {Item{"l", ".", Item::Link}, Item{"d/deep", "..", Item::Link}}));
    const QString second = Path(QStringLiteral("second.zip"));
    // Read as plain text, m's goal l/../x is x inside the target. On the disk l is the target, so
    // the step up from it leads to work/x. In the same way n and o leave through l and d/deep,
    // while fine ends in the target's own d.
    ASSERT_TRUE(ZipFixtures::Build(second, {
        Item{"m", "l/../x", Item::Link},
        Item{"n", "l/l/l/../../outside", Item::Link},
        Item{"o", "d/deep/../y", Item::Link},
        Item{"fine", "l/d", Item::Link},
    }));
    // Here one extraction makes both links: k is not on the disk when the run begins, so the check
    // of p has to know of links made a moment before.
    const QString both = Path(QStringLiteral("both.zip"));
    ASSERT_TRUE(ZipFixtures::Build(both, {Item{"k", ".", Item::Link}, Item{"p", "k/../z", Item::Link}}));

    // With folders and without: flat extraction puts entries elsewhere, so the counts are compared
    // only with folders, but no link may lead outside in either mode.
    for (const char* mode : {"folders", "flat"}) {
        SCOPED_TRACE(mode);
        // Each mode starts from an empty target, or links made in the first would change how the
        // second follows them.
        QDir(target).removeRecursively();
        QDir().mkpath(target);
        UnzipParams p = Unzip(first, target);
        p.directories = QLatin1String(mode) == QLatin1String("folders");
        if (p.directories) {
            EXPECT_EQ(UnzDllExec(p), 2);
        }
        m_rec.calls.clear();
        UnzipParams q = Unzip(second, target);
        q.directories = p.directories;
        UnzDllExec(q);
        if (p.directories) {
            EXPECT_EQ(m_rec.SkipReasons(), QList<qint64>(3, SkipUnsafePath));
        }
        EXPECT_FALSE(QFileInfo(target + QStringLiteral("/m")).isSymLink());
        EXPECT_FALSE(QFileInfo(target + QStringLiteral("/n")).isSymLink());
        EXPECT_FALSE(QFileInfo(target + QStringLiteral("/o")).isSymLink());
        m_rec.calls.clear();
        UnzipParams r = Unzip(both, target);
        r.directories = p.directories;
        UnzDllExec(r);
        EXPECT_FALSE(QFileInfo(target + QStringLiteral("/p")).isSymLink());
        EXPECT_TRUE(m_rec.SkipReasons().contains(SkipUnsafePath));
    }
}

// Archives that would write far more than a package holds are refused whole, with the limits named, before a byte
// is written; so are entries that share bytes of the archive, more files than a package holds, and an entry whose
// data runs past what its header says (named as damage, not as the limit).
TEST_F(ZipLibrariesTest, BombsAndOverlappingEntriesAreRefusedWhole)
{
    const QString target = Path(QStringLiteral("target"));
    QDir().mkpath(target);
    // Each case builds its archive and names a piece of the Italian refusal, so an archive refused
    // for some other reason fails the test.
    const struct {
        const char* what;
        std::function<bool(const QString&)> build;
        const char* says;
    } cases[] = {
        {"2 GiB announced", [](const QString& a) { return ZipFixtures::BuildShared(a, "zeros", QByteArray(1 << 20, '\0'), 1, 0x80000000u); },
         "al massimo 512"},
        {"200 entries over one", [](const QString& a) { return ZipFixtures::BuildShared(a, "zeros", QByteArray(1 << 20, '\0'), 200); },
         "occupano gli stessi byte dell'archivio"},
        {"ratio", [](const QString& a) { return ZipFixtures::Build(a, {Item{"zeros", QByteArray(20 << 20, '\0')}}); },
         "200 volte"},
        {"1 MiB under a header of 1000 bytes",
         [](const QString& a) { return ZipFixtures::BuildShared(a, "dir/zeros", QByteArray(1 << 20, '\0'), 1, 1000); },
         "\"dir/zeros\" contiene più dati di quanti l'archivio ne dichiara"},
        {"one file too many",
         [](const QString& a) {
             QList<Item> items;
             // The <= is meant: it gives one entry more than the limit, 4097 for 4096.
             for (qint64 i = 0; i <= kMaxExtractedEntries; ++i)
                 items.append(Item{QByteArray::number(i), "x"});
             return ZipFixtures::Build(a, items);
         },
         "contiene 4097 file: se ne estraggono al massimo 4096"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString archive = Path(QStringLiteral("bomb.zip"));
        ASSERT_TRUE(c.build(archive));
        QString refusal;
        UnzipParams p = Unzip(archive, target);
        p.refusal = &refusal;
        EXPECT_EQ(UnzDllExec(p), 0);
        EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.says))) << refusal.toStdString();
        // All cases share one target, so each has to leave it empty for the next as well.
        EXPECT_TRUE(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    }
    // A real package, far below the limits, goes through.
    const QString fine = Path(QStringLiteral("fine.zip"));
    // 300000 equal bytes shrink by more than 200 times too, yet they pass: in an archive this
    // small the ratio alone is no reason to refuse.
    ASSERT_TRUE(ZipFixtures::Build(fine, {Item{"a.xml", QByteArray(300000, 'a')}, Item{"b.xml", "b"}}));
    QString refusal;
    UnzipParams p = Unzip(fine, target);
    p.refusal = &refusal;
    EXPECT_EQ(UnzDllExec(p), 2);
    EXPECT_TRUE(refusal.isEmpty());
}

// A disk that fills stops the extraction and takes back what it wrote (the file-size limit stands in for a full
// disk: writes fail the same way for root too).
TEST_F(ZipLibrariesTest, AFullDiskStopsAndCleansUp)
{
    const QString target = Path(QStringLiteral("target"));
    QDir().mkpath(target);
    QByteArray noise(2 << 20, '\0');
    // Bytes computed from their index, the same in every run. The entry is stored, so all 2 MiB
    // have to be written to the disk.
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<char>((i * 7919) ^ (i >> 7));
    const QString archive = Path(QStringLiteral("big.zip"));
    // The small file comes first, so it is already extracted when the big one fails and has to be
    // taken back too. The archive is built before the limit is lowered, because it is itself
    // larger than the limit.
    ASSERT_TRUE(ZipFixtures::Build(archive, {Item{"small.txt", "small"}, Item{"big.bin", noise}.Stored()}));
    QString refusal;
    UnzipParams p = Unzip(archive, target);
    p.refusal = &refusal;
    // Going over the file-size limit raises SIGXFSZ, which by default ends the process. Ignored,
    // it lets the write fail with an error the library can report.
    auto old = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // 1 MiB, half of big.bin. Only the soft limit is lowered; a process may raise that again up to
    // the hard one, which is what makes the restoring below possible.
    small.rlim_cur = 1 << 20;
    setrlimit(RLIMIT_FSIZE, &small);
    const int extracted = UnzDllExec(p);
    // Limit and signal handler belong to the whole process, so they are put back before the first
    // check that could end the test.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old);
    EXPECT_EQ(extracted, 0);
    // The entry is named as the archive has it, with the system's reason in Italian.
    EXPECT_EQ(refusal, QStringLiteral("impossibile estrarre \"big.bin\": il file è troppo grande"));
    EXPECT_TRUE(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(ZipLibrariesTest, AnExistingFileIsFoundWhateverTheCaseOfItsName)
{
    const QString target = Path(QStringLiteral("t"));
    MakeFile(QStringLiteral("t/ClsVot.xml"), "old");
    const QString archive = Path(QStringLiteral("a.zip"));
    ASSERT_TRUE(ZipFixtures::Build(archive, {Item{"CLSVOT.XML", "new"}}));
    // A value of 1 in answer to Overwrite agrees to replace the file.
    m_rec.answer = [](CallbackRecord& r) {
        if (r.action == Overwrite)
            r.value = 1;
    };

    EXPECT_EQ(UnzDllExec(Unzip(archive, target)), 1);
    // The old file is replaced under its old spelling. On a file system that tells cases apart, a
    // second file CLSVOT.XML would otherwise lie beside it.
    EXPECT_EQ(QDir(target).entryList(QDir::Files), QStringList{QStringLiteral("ClsVot.xml")});
    EXPECT_EQ(ZipFixtures::ReadAll(target + QStringLiteral("/ClsVot.xml")), QByteArray("new"));
}

TEST_F(ZipLibrariesTest, PasswordRequestsCountDownTheTriesAndSkipWhenTheyRunOut)
{
    const QString archive = Path(QStringLiteral("a.zip"));
    // The encryption header is random: about one archive in 256 lets "wrong" pass the check byte, and the
    // entry then fails on its checksum instead. Build until the check refuses it, as this case needs.
    bool refused = false;
    // Each build draws a new random header. That all 64 let the wrong password pass is next to
    // impossible, so the bound only keeps the loop finite.
    for (int i = 0; i < 64 && !refused; ++i) {
        ASSERT_TRUE(ZipFixtures::Build(archive, {Item("secret.txt", "data").Encrypted("right")}));
        refused = !ZipFixtures::AnyPasswordPassesCheck(archive, "secret.txt", {"wrong"});
    }
    ASSERT_TRUE(refused);
    const QString target = Path(QStringLiteral("t"));
    QDir().mkpath(target);
    QList<qint64> asked;
    // How a request is answered: the password goes into text, flag says that one was given, and
    // value is the number of tries left. The handler itself takes one off, so the requests carry
    // 3, 2, 1, and at 0 the entry is skipped.
    m_rec.answer = [&](CallbackRecord& r) {
        if (r.action != NeedPassword)
            return;
        asked.append(r.value);
        r.text = QStringLiteral("wrong");
        r.flag = 1;
        --r.value;
    };

    EXPECT_EQ(UnzDllExec(Unzip(archive, target)), 0);
    EXPECT_EQ(asked, (QList<qint64>{3, 2, 1}));
    EXPECT_EQ(m_rec.SkipReasons(), (QList<qint64>{SkipNoPassword}));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/secret.txt")));
}

// A wrong password that gets past the check byte decrypts the data to garbage: a few bytes and a CRC error, or
// more bytes than the entry announces. It is a wrong password all the same: asked again, nothing of it written,
// and neither counted against the archive's limits nor taken for a damaged archive.
TEST_F(ZipLibrariesTest, AWrongPasswordPastTheCheckByteIsAskedAgainAndWritesNothing)
{
    const QByteArray secret("voti riservati");
    const struct {
        const char* what;
        bool stored;
        // Given the number of bytes that come out under a candidate password. The secret has 14
        // bytes, so the deflated case needs a password that yields at least 15.
        std::function<bool(qint64)> garbage;  // what the wrong password must read
    } fixtures[] = {
        {"stored: as many bytes as the entry, then a CRC error", true, [&](qint64 n) { return n > 0; }},
        {"deflated: more bytes than the entry announces", false, [&](qint64 n) { return n > secret.size(); }},
    };
    for (const auto& f : fixtures) {
        SCOPED_TRACE(f.what);
        const QString archive = Path(QStringLiteral("past.zip"));
        Item item("secret.txt", secret);
        if (f.stored)
            item.Stored();
        else
            item.Deflated();
        // The plain entry comes after the encrypted one, so it shows that the extraction goes on
        // after a password has failed.
        ASSERT_TRUE(ZipFixtures::Build(archive, {item.Encrypted("right"), Item("plain.txt", "aperto")}));
        // Makes sure that the archive holds the kind of entry this case is about, since stored and
        // deflated data fail in different ways.
        ASSERT_EQ(ZipFixtures::Contents(archive).first().second, !f.stored);
        const QByteArray wrong = ZipFixtures::FindPassword(archive, "secret.txt", "sbagliata", f.garbage);
        ASSERT_FALSE(wrong.isEmpty());

        const struct {
            // The passwords in the order they are typed, then what must come of them. One wrong
            // and one right gives both files after requests 3 and 2; three wrong ones use up the
            // tries, and only plain.txt comes out.
            QStringList typed;
            int result;
            QList<qint64> asked;
            QList<qint64> skips;
            QStringList files;
        } cases[] = {
            {{QString::fromLatin1(wrong), QStringLiteral("right")}, 2, {3, 2}, {}, {QStringLiteral("plain.txt"), QStringLiteral("secret.txt")}},
            {{QString::fromLatin1(wrong), QString::fromLatin1(wrong), QString::fromLatin1(wrong)}, 1, {3, 2, 1}, {SkipNoPassword},
             {QStringLiteral("plain.txt")}},
        };
        for (const auto& c : cases) {
            const QString target = Path(QStringLiteral("t"));
            QDir(target).removeRecursively();
            QDir().mkpath(target);
            // Clears the calls and also the handler, which refers to the previous round's list of
            // requests.
            m_rec = Recorder();
            QList<qint64> asked;
            m_rec.answer = [&](CallbackRecord& r) {
                if (r.action != NeedPassword)
                    return;
                // The size of asked is the number of requests already answered, so it has to be
                // read before the append. value() gives an empty string past the end, where an
                // index would be out of range.
                r.text = c.typed.value(asked.size());
                asked.append(r.value);
                r.flag = 1;
                --r.value;
            };
            QString refusal;
            UnzipParams u = Unzip(archive, target);
            u.refusal = &refusal;

            EXPECT_EQ(UnzDllExec(u), c.result);
            // An empty refusal is what tells a wrong password from a damaged archive or one over
            // the limits, both of which name a reason.
            EXPECT_EQ(refusal, QString());
            EXPECT_EQ(asked, c.asked);
            EXPECT_EQ(m_rec.SkipReasons(), c.skips);
            // Hidden and system entries are listed as well, so a leftover temporary file would
            // show. Sorting by name gives the fixed order that the lists are written in.
            EXPECT_EQ(QDir(target).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name), c.files);
            if (c.files.contains(QStringLiteral("secret.txt"))) {
                EXPECT_EQ(ZipFixtures::ReadAll(target + QStringLiteral("/secret.txt")), secret);
            }
        }

        // Checking the archive with that password: the plain entry is whole, the other cannot be checked.
        m_rec = Recorder();
        QString refusal;
        UnzipParams t = Unzip(archive, Path(QStringLiteral("t")));
        t.test = true;
        t.password = QString::fromLatin1(wrong);
        t.refusal = &refusal;
        // Only plain.txt counts as checked. The encrypted entry lowers the count but leaves the
        // refusal empty, so the archive is not reported as damaged.
        EXPECT_EQ(UnzDllExec(t), 1);
        EXPECT_EQ(refusal, QString());
    }
}

}  // namespace
