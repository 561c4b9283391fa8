// The school package's import, whole or not at all: hostile and damaged packages leave a working folder holding
// the demo school byte for byte as it was, keep the package and leave no staging folder; a good package replaces
// the files; an import killed at any moment is, after the next start's recovery, the old folder or the new one.
#include "grading/import/qidUImport.h"
#include "grading/import/qidUTemplateShape.h"
#include "grading/templates/qidUTemplateLoad.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "tests/support/KillChild.h"
#include "tests/support/SchoolFolders.h"
#include "tests/support/ZipFixtures.h"

#include <QDir>
#include <QDateTime>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <csignal>
#include <functional>
#include <sys/mount.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

namespace {

using namespace ZipFixtures;

using SchoolFolders::Snapshot;
using SchoolFolders::Take;

const QString kDemoSchool = QStringLiteral(TERVALIS_DEMO_SCHOOL);

class ImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        // The program's template loader needs the engine.
        frEngineStart();
        SetRoot(m_tmp.path());
    }

    void TearDown() override { frEngineStop(); }

    void SetRoot(const QString& root, const QString& folder = QStringLiteral("Lavoro"))
    {
        m_root = root;
        m_work = root + u'/' + folder;
        m_package = m_work + QStringLiteral("/1_scuola.zip");
        ASSERT_TRUE(SchoolFolders::Lay(m_work, SchoolFolders::SchoolFiles(kDemoSchool)));
    }

    const QString& Package() const { return m_package; }

    // The demo school's files as a package, each changed so that the new folder can be told from the old, dated
    // after the working folder's copies.
    static QList<Item> DemoItems()
    {
        return Items(SchoolFolders::SchoolFiles(kDemoSchool,
                                                [](const QString& name, QByteArray data) {
                                                    if (name.endsWith(QLatin1String(".xml")))
                                                        return data + "\r\n<!-- nuovo -->\r\n";
                                                    if (name.endsWith(QLatin1String(".ini")))
                                                        return data + "\r\n; nuovo\r\n";
                                                    return data + "nuovo";
                                                }),
                     time(nullptr) + 3600);
    }

    static void Replace(QList<Item>& items, const QByteArray& name, const QByteArray& data)
    {
        for (Item& item : items)
            if (item.name == name)
                item.data = data;
    }

    static void Remove(QList<Item>& items, const QByteArray& name)
    {
        items.removeIf([&](const Item& i) { return i.name == name; });
    }

    qidImport::TImportOutcome Import(const qidImport::TImportHooks& hooks = {}) const
    {
        return qidImport::ImportPackage(
            m_work, Package(),
            [this](const QString& target, qidImport::TStageReport& report) {
                qidImport::StageWithLibrary(Package(), target, report);
            },
            hooks);
    }

    // Entries beside the working folder, the working folder itself left out.
    QStringList Beside() const
    {
        QStringList names = QDir(m_root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        names.removeAll(QFileInfo(m_work).fileName());
        return names;
    }

    QTemporaryDir m_tmp;
    QString m_root;
    QString m_work;
    QString m_package;
};

using Builder = std::function<bool(const QString& package, QList<Item> items)>;

// A package of the demo school's entries as `change` leaves them.
Builder Changed(const std::function<void(QList<Item>&)>& change)
{
    return [change](const QString& package, QList<Item> items) {
        change(items);
        return Build(package, items);
    };
}

// The demo school's package with `name`'s bytes as `change` leaves them.
Builder Altered(const QByteArray& name, const std::function<QByteArray(const QByteArray&)>& change)
{
    return Changed([name, change](QList<Item>& items) {
        for (Item& i : items)
            if (i.name == name)
                i.data = change(i.data);
    });
}

// The demo school's package with ClsNot.xml a link to `target`.
Builder LinkedNotes(const QByteArray& target)
{
    return Changed([target](QList<Item>& items) {
        items.removeIf([](const Item& i) { return i.name == "ClsNot.xml"; });
        items.append(Item("ClsNot.xml", target, Item::Link));
    });
}

// Every refusal through the library's road, its templates checked by their stored form alone (no loader given) and
// by the program's loader through the report engine: the same message, the working folder as it was, the package
// kept, nothing left beside the folder.
TEST_F(ImportTest, HostilePackagesChangeNothing)
{
    const struct {
        const char* what;
        Builder build;
        const char* message;  // a part of the refusal
    } cases[] = {
        {"link pointing outside", LinkedNotes("../../../etc/passwd"),
         "\"ClsNot.xml\": è un collegamento, e un pacchetto della scuola non ne contiene"},
        {"link pointing inside", LinkedNotes("ClsVot.xml"),
         "\"ClsNot.xml\": è un collegamento, e un pacchetto della scuola non ne contiene"},
        {"encrypted entry, no password",
         Changed([](QList<Item>& items) {
             for (Item& i : items)
                 if (i.name == "ClsVot.xml")
                     i.Encrypted("segreto");
         }),
         "\"ClsVot.xml\": è cifrato"},
        {"300-character name",
         Changed([](QList<Item>& items) { items.append(Item(QByteArray(300, 'n') + ".xml", "<DATAPACKET/>")); }),
         "il nome è troppo lungo per un file (304 byte, al massimo 255)"},
        {"case twins",
         Changed([](QList<Item>& items) { items.append(Item("CLSVOT.XML", ReadAll(kDemoSchool + QStringLiteral("/ClsVot.xml")))); }),
         "a meno di maiuscole e minuscole"},
        {"truncated packet", Altered("ClsVot.xml", [](const QByteArray& d) { return d.left(d.size() / 2); }),
         "\"ClsVot.xml\": Il file \"ClsVot.xml\" non è un pacchetto dati valido"},
        {"template cut to a third", Altered("Voti.frf", [](const QByteArray& d) { return d.left(d.size() / 3); }),
         "\"Voti.frf\": il modello di stampa non si carica: Formato FRF non supportato"},
        {"template cut inside its first page", Altered("Note.frf", [](const QByteArray& d) { return d.left(20); }),
         "\"Note.frf\": il modello di stampa non si carica: Formato FRF non supportato"},
        {"template of a later version",
         Altered("Debiti.frf", [](const QByteArray& d) { return QByteArray(1, char(26)) + d.mid(1); }),
         "\"Debiti.frf\": il modello di stampa non si carica: Formato FRF non supportato"},
        {"empty template", Altered("Voti.frf", [](const QByteArray&) { return QByteArray(); }),
         "\"Voti.frf\": il modello di stampa non si carica: il file è vuoto"},
        {"template of garbage without a version",
         Altered("Note.frf", [](const QByteArray&) { return QByteArray("\x05spazzatura", 11) + QByteArray("\0\x07\x01\x02", 4); }),
         "\"Note.frf\": il modello di stampa non si carica: Formato FRF non supportato"},
        {"template without a page",
         Altered("Note.frf", [](const QByteArray& d) { return d.left(1) + QByteArray(4, '\0') + QByteArray("\0\0\0", 3); }),
         "\"Note.frf\": il modello di stampa non ha pagine"},
        {"Info.ini without its teacher's number",
         Altered("Info.ini", [](QByteArray d) { return d.replace("Id=5002", "Numero=5002"); }),
         "\"Info.ini\": non dice il numero del docente (chiave Id della sezione [Docente])"},
        {"missing Info.ini", Changed([](QList<Item>& items) { Remove(items, "Info.ini"); }),
         "\"Info.ini\": manca nel pacchetto"},
        {"Info.ini of random bytes",
         Altered("Info.ini",
                 [](const QByteArray&) {
                     QByteArray noise(4096, '\0');
                     QRandomGenerator gen(50);
                     for (char& c : noise)
                         c = static_cast<char>(gen.bounded(256));
                     return noise;
                 }),
         "\"Info.ini\": illeggibile"},
        {"2 GiB bomb",
         [](const QString& p, QList<Item>) { return BuildShared(p, "ClsVot.xml", QByteArray(1 << 20, '\0'), 1, 0x80000000u); },
         "se ne estraggono al massimo 512"},
        {"overlapping entries",
         [](const QString& p, QList<Item>) { return BuildShared(p, "ClsVot.xml", QByteArray(1 << 20, '\0'), 200); },
         "occupano gli stessi byte"},
        {"not an archive", [](const QString& p, QList<Item>) { return WriteAll(p, "PK\x03\x04 non un archivio"); },
         "non è un archivio ZIP"},
    };
    qidImport::TImportHooks engine;
    engine.templateProblem = &qidTemplateProblem;
    const struct {
        const char* what;
        qidImport::TImportHooks hooks;
    } loaders[] = {{"stored form", {}}, {"report engine", engine}};
    for (const auto& c : cases) {
        for (const auto& loader : loaders) {
            SCOPED_TRACE(std::string(c.what) + ", templates checked by their " + loader.what);
            ASSERT_TRUE(c.build(Package(), DemoItems()));
            const Snapshot before = Take(m_work);
            const auto outcome = Import(loader.hooks);
            EXPECT_EQ(outcome.result, qidImport::TImportResult::Refused);
            EXPECT_TRUE(outcome.message.contains(QString::fromUtf8(c.message))) << outcome.message.toStdString();
            EXPECT_TRUE(outcome.message.contains(QStringLiteral("non è stata modificata")));
            EXPECT_EQ(Take(m_work), before);  // the package included: it stays
            EXPECT_EQ(Beside(), QStringList());
            QFile::remove(Package());
        }
    }
}

TEST_F(ImportTest, GoodPackageReplacesTheFilesAndGoes)
{
    const QList<Item> items = DemoItems();
    ASSERT_TRUE(Build(Package(), items));
    // A copy of the working folder newer than the package's stays.
    const QByteArray mine = "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS/></METADATA><ROWDATA/></DATAPACKET>";
    ASSERT_TRUE(WriteAll(m_work + QStringLiteral("/ClsNot.xml"), mine));
    {
        QFile mineFile(m_work + QStringLiteral("/ClsNot.xml"));
        ASSERT_TRUE(mineFile.open(QIODevice::ReadWrite));
        ASSERT_TRUE(mineFile.setFileTime(QDateTime::currentDateTime().addDays(1), QFileDevice::FileModificationTime));
    }
    // Names differing in case from the folder's land on the folder's file.
    QFile::rename(m_work + QStringLiteral("/Info.ini"), m_work + QStringLiteral("/INFO.INI"));

    // The templates loaded by the engine as the program loads them.
    qidImport::TImportHooks engine;
    engine.templateProblem = &qidTemplateProblem;
    const auto outcome = Import(engine);
    ASSERT_EQ(outcome.result, qidImport::TImportResult::Installed) << outcome.message.toStdString();
    for (const Item& item : items) {
        const QString name = item.name == "Info.ini" ? QStringLiteral("INFO.INI") : QString::fromUtf8(item.name);
        if (name == QLatin1String("ClsNot.xml"))
            EXPECT_EQ(ReadAll(m_work + u'/' + name), mine);
        else
            EXPECT_EQ(ReadAll(m_work + u'/' + name), item.data) << name.toStdString();
    }
    EXPECT_FALSE(QFile::exists(Package()));
    EXPECT_FALSE(QFile::exists(m_work + QStringLiteral("/Info.ini")));
    EXPECT_EQ(Beside(), QStringList());
}

// A package of another teacher than the working folder's is installed only when the teacher says so; the
// question names both. The same teacher's package is not asked about.
TEST_F(ImportTest, AnotherTeachersPackageAsksFirst)
{
    const QByteArray info = ReadAll(m_work + QStringLiteral("/Info.ini"));
    const struct {
        const char* what;
        QByteArray from, to;  // Info.ini's teacher changed in the package
        bool asked;
        bool answer;
    } cases[] = {
        {"another number, refused", "Id=5002\r\nNome=Ferri Paolo", "Id=5009\r\nNome=Neri Anna", true, false},
        {"another number, accepted", "Id=5002\r\nNome=Ferri Paolo", "Id=5009\r\nNome=Neri Anna", true, true},
        {"the same number, the name spelt otherwise", "Nome=Ferri Paolo", "Nome=FERRI Paolo Maria", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(m_work).removeRecursively();
        SetRoot(m_root);
        QList<Item> items = DemoItems();
        QByteArray changed = info;
        changed.replace(c.from, c.to);
        ASSERT_NE(changed, info);
        Replace(items, "Info.ini", changed);
        ASSERT_TRUE(Build(Package(), items));
        const Snapshot before = Take(m_work);
        QStringList questions;
        qidImport::TImportHooks hooks;
        hooks.confirm = [&](const QString& q) {
            questions.append(q);
            return c.answer;
        };
        const auto outcome = Import(hooks);
        ASSERT_EQ(questions.size(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_TRUE(questions[0].contains(QStringLiteral("del docente Neri Anna (5009)")));
            EXPECT_TRUE(questions[0].contains(QStringLiteral("il lavoro del docente Ferri Paolo (5002)")));
        }
        if (c.asked && !c.answer) {
            EXPECT_EQ(outcome.result, qidImport::TImportResult::Cancelled);
            EXPECT_EQ(Take(m_work), before);
        } else {
            EXPECT_EQ(outcome.result, qidImport::TImportResult::Installed) << outcome.message.toStdString();
            EXPECT_EQ(ReadAll(m_work + QStringLiteral("/Info.ini")), changed);
        }
        // Accepted, the work is replaced whole and kept beside the folder, where the question and the message say.
        if (c.asked && c.answer) {
            const QString kept =
                m_root + QStringLiteral("/Lavoro - Ferri Paolo (5002) - ") + QDate::currentDate().toString(Qt::ISODate);
            EXPECT_EQ(outcome.kept, kept);
            EXPECT_TRUE(questions[0].contains(u'"' + kept + u'"')) << questions[0].toStdString();
            EXPECT_TRUE(outcome.message.contains(u'"' + kept + u'"')) << outcome.message.toStdString();
            Snapshot old = before;
            old.remove(QStringLiteral("1_scuola.zip"));
            EXPECT_EQ(Take(kept), old);
            Snapshot package;
            for (const Item& i : items)
                package.insert(QString::fromUtf8(i.name), i.data);
            EXPECT_EQ(Take(m_work), package);
            QDir(kept).removeRecursively();
        } else {
            EXPECT_EQ(outcome.kept, QString());
        }
        EXPECT_EQ(Beside(), QStringList());
    }
}

// Names at the file system's bound of 255 bytes: the working folder's (in letters of one byte and of two) and the
// teacher's. The staging folder beside the folder takes a name that fits, so that another teacher's work is kept
// beside it and the package installed; the kept folder's name fits with room for a number, its teacher's name cut
// to 80 characters but never the number or the day; a folder whose long name starts alike does not take the staging
// folder for its own.
TEST_F(ImportTest, LongFolderAndTeacherNamesStillKeepTheWorkBeside)
{
    const QString day = QDate::currentDate().toString(Qt::ISODate);
    const struct {
        const char* what;
        QString folder;
        QString teacher;
        QString shown;  // the teacher as the kept folder's name gives him
    } cases[] = {
        {"a folder of 238 bytes", QString(238, u'L'), QStringLiteral("Ferri Paolo"), QStringLiteral("Ferri Paolo (5002)")},
        {"a folder of 239 bytes", QString(239, u'L'), QStringLiteral("Ferri Paolo"), QStringLiteral("Ferri Paolo (5002)")},
        {"a folder of 255 bytes", QString(255, u'L'), QStringLiteral("Ferri Paolo"), QStringLiteral("Ferri Paolo (5002)")},
        {"a folder of 254 bytes in two-byte letters", QString(127, u'à'), QStringLiteral("Ferri Paolo"),
         QStringLiteral("Ferri Paolo (5002)")},
        {"a teacher of 100 characters", QStringLiteral("Lavoro"), QString(100, u'F'),
         QString(80, u'F') + QStringLiteral(" (5002)")},
        {"a teacher of 100 two-byte letters", QStringLiteral("Lavoro"), QString(100, u'è'),
         QString(60, u'è') + QStringLiteral(" (5002)")},
        {"both at their longest", QString(255, u'L'), QString(100, u'F'), QString(80, u'F') + QStringLiteral(" (5002)")},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString root = m_tmp.path() + QStringLiteral("/caso%1").arg(++n);
        SetRoot(root, c.folder);
        ASSERT_TRUE(QFileInfo(m_work).isDir());
        QByteArray info = ReadAll(m_work + QStringLiteral("/Info.ini"));
        QByteArray mine = info;
        mine.replace("Nome=Ferri Paolo", "Nome=" + c.teacher.toUtf8());
        ASSERT_TRUE(WriteAll(m_work + QStringLiteral("/Info.ini"), mine));
        // A neighbour whose name differs only after the first 240 bytes.
        const QString neighbour = c.folder.size() > 240 ? c.folder.left(240) + QStringLiteral("XYZ") : QString();
        if (!neighbour.isEmpty()) {
            ASSERT_TRUE(QDir(root).mkdir(neighbour));
        }
        QList<Item> items = DemoItems();
        info.replace("Id=5002\r\nNome=Ferri Paolo", "Id=5009\r\nNome=Neri Anna");
        Replace(items, "Info.ini", info);
        ASSERT_TRUE(Build(Package(), items));
        Snapshot old = Take(m_work);
        old.remove(QStringLiteral("1_scuola.zip"));

        QStringList staging;
        qidImport::TImportHooks hooks;
        hooks.confirm = [&](const QString&) {
            // The import's own folder stands beside the working folder while it asks.
            staging = QDir(root).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
            staging.removeIf([](const QString& name) { return !name.startsWith(u'.'); });
            return true;
        };
        const auto outcome = Import(hooks);
        ASSERT_EQ(outcome.result, qidImport::TImportResult::Installed) << outcome.message.toStdString();
        ASSERT_EQ(staging.size(), 1) << staging.join(u'|').toStdString();
        EXPECT_LE(QFile::encodeName(staging[0]).size(), 255);
        EXPECT_TRUE(qidImport::IsStagingName(m_work, staging[0]));
        if (!neighbour.isEmpty()) {
            EXPECT_FALSE(qidImport::IsStagingName(root + u'/' + neighbour, staging[0]));
        }

        const QString kept = QFileInfo(outcome.kept).fileName();
        const QString tail = QStringLiteral(" - %1 - %2").arg(c.shown, day);
        EXPECT_TRUE(kept.endsWith(tail)) << kept.toStdString();
        EXPECT_TRUE(c.folder.startsWith(kept.chopped(std::min(tail.size(), kept.size())))) << kept.toStdString();
        EXPECT_GE(kept.size() - tail.size(), std::min<qsizetype>(c.folder.size(), 50)) << kept.toStdString();
        // Room for " (999)" of a taken name.
        EXPECT_LE(QFile::encodeName(kept).size(), 255 - 6);
        EXPECT_EQ(QFileInfo(outcome.kept).absolutePath(), root);
        EXPECT_EQ(Take(outcome.kept), old);
        QStringList expected{kept};
        if (!neighbour.isEmpty())
            expected.append(neighbour);
        expected.sort();
        QStringList now = Beside();
        now.sort();
        EXPECT_EQ(now, expected);
    }
}

// A small file system fills while the package is extracted: a tmpfs where the test may mount one, else the same
// failure injected through the file-size limit.
TEST_F(ImportTest, FullDiskChangesNothing)
{
    const QString mountPoint = m_tmp.path() + QStringLiteral("/disco");
    QDir().mkpath(mountPoint);
    const bool mounted = ::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=1m") == 0;
    struct Unmount {
        QString path;
        bool on;
        ~Unmount()
        {
            if (on)
                ::umount2(QFile::encodeName(path).constData(), MNT_DETACH);
        }
    } unmount{mountPoint, mounted};
    if (mounted)
        SetRoot(mountPoint);
    // The package waits on the large disk; only the import writes to the small one.
    m_package = m_tmp.path() + QStringLiteral("/1_scuola.zip");

    QList<Item> items = DemoItems();
    QByteArray noise(3 << 20, '\0');
    QRandomGenerator gen(7);
    for (char& c : noise)
        c = static_cast<char>(gen.bounded(256));
    items.append(Item("Foto.bmp", noise));
    ASSERT_TRUE(Build(Package(), items));
    const Snapshot before = Take(m_work);

    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    if (!mounted) {
        struct rlimit small = old;
        small.rlim_cur = 1 << 20;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    const auto outcome = Import();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(outcome.result, qidImport::TImportResult::Refused);
    // The package's file is named, not the staging folder it was being written to; the limit on a file's size is
    // said as such.
    EXPECT_EQ(outcome.message, QStringLiteral("Il pacchetto \"1_scuola.zip\" non è stato importato: impossibile estrarre "
                                              "\"Foto.bmp\": %1.\r\rLa cartella di lavoro non è stata modificata; il "
                                              "pacchetto resta al suo posto.")
                                   .arg(mounted ? QStringLiteral("disco pieno") : QStringLiteral("il file è troppo grande")));
    EXPECT_EQ(Take(m_work), before);
    EXPECT_EQ(Beside(), QStringList());
}

// What a kill leaves: staging folders with and without a journal, before and after the last move.
TEST_F(ImportTest, RecoveryRollsBackOrFinishes)
{
    ASSERT_TRUE(Build(Package(), DemoItems()));
    const Snapshot old = Take(m_work);
    // A stale staging folder without a journal: removed, nothing else touched.
    QDir().mkpath(m_root + QStringLiteral("/.Lavoro.tvimport.abc123/new"));
    ASSERT_TRUE(WriteAll(m_root + QStringLiteral("/.Lavoro.tvimport.abc123/new/ClsVot.xml"), "x"));
    QDir().mkpath(m_work + QStringLiteral("/.tvimport.zzz999"));
    EXPECT_EQ(qidImport::Recover(m_work), 2);
    EXPECT_EQ(Take(m_work), old);
    EXPECT_EQ(Beside(), QStringList());
    // Other hidden folders beside are not staging folders.
    QDir().mkpath(m_root + QStringLiteral("/.Lavoro.tvimport.toolongname"));
    EXPECT_EQ(qidImport::Recover(m_work), 0);
}

// The import runs in a child killed at random moments; the next start's recovery leaves the old folder or the
// new one, whole.
TEST_F(ImportTest, KilledAtRandomMomentsIsOldOrNew)
{
    ASSERT_TRUE(Build(Package(), DemoItems()));
    const QByteArray package = ReadAll(Package());
    const Snapshot old = Take(m_work);

    // The new folder, from an import run to its end, and how long that takes.
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(QProcess::execute(QStringLiteral(TERVALIS_IMPORT_CHILD), {m_work, Package()}), 0);
    const qint64 full = std::max<qint64>(clock.elapsed(), 20);
    const Snapshot fresh = Take(m_work);
    ASSERT_NE(fresh, old);

    QRandomGenerator gen(1234);
    int sawOld = 0, sawNew = 0;
    for (int round = 0; round < 40; ++round) {
        // Back to the old folder with the package.
        ASSERT_TRUE(SchoolFolders::Lay(m_work, old));
        QProcess child;
        child.start(QStringLiteral(TERVALIS_IMPORT_CHILD), {m_work, Package()});
        ASSERT_TRUE(child.waitForStarted(-1));
        QThread::usleep(static_cast<unsigned long>(gen.bounded(full * 1000)));
        child.kill();
        TestSupport::WaitToEnd(child);
        ASSERT_EQ(QProcess::execute(QStringLiteral(TERVALIS_IMPORT_CHILD), {QStringLiteral("recover"), m_work}), 0);

        const Snapshot now = Take(m_work);
        if (now == old)
            ++sawOld;
        else if (now == fresh)
            ++sawNew;
        else
            ADD_FAILURE() << "round " << round << ": a mix of the old and the new folder";
        EXPECT_EQ(Beside(), QStringList());
    }
    EXPECT_GT(sawOld + sawNew, 0);
}

// The import killed before every call that changes a file, on a file system that lists the staging folder's
// "committed" mark before its journal: after the next start's recovery the working folder is the old one with its
// package, or the new one without it, and nothing of the import is left beside it.
TEST_F(ImportTest, KilledBeforeEveryCallIsOldOrNew)
{
    // A few files of each kind, so that every call can be tried in reasonable time.
    QList<Item> items = DemoItems();
    items.removeIf([](const Item& i) {
        return i.name != "Info.ini" && i.name != "ClsVot.xml" && i.name != "ClsNot.xml" && i.name != "Voti.frf";
    });
    items.append(Item("Nuovo.txt", "un file che la cartella non ha"));
    ASSERT_TRUE(Build(Package(), items));
    const Snapshot old = Take(m_work);
    KillChild::Options options{QStringLiteral(TERVALIS_FS_KILL), m_root, 0, QStringLiteral("committed")};
    const KillChild::Run full = KillChild::Start(QStringLiteral(TERVALIS_IMPORT_CHILD), {m_work, Package()}, options);
    ASSERT_FALSE(full.killed);
    ASSERT_EQ(full.exitCode, 0);
    const Snapshot fresh = Take(m_work);
    ASSERT_FALSE(fresh.contains(QStringLiteral("1_scuola.zip")));
    ASSERT_GT(full.calls, 20);

    int sawOld = 0, sawNew = 0;
    for (long at = 1; at <= full.calls; ++at) {
        ASSERT_TRUE(SchoolFolders::Lay(m_work, old));
        options.killAt = at;
        const KillChild::Run cut = KillChild::Start(QStringLiteral(TERVALIS_IMPORT_CHILD), {m_work, Package()}, options);
        ASSERT_TRUE(cut.killed) << "call " << at;
        options.killAt = 0;
        const KillChild::Run recover =
            KillChild::Start(QStringLiteral(TERVALIS_IMPORT_CHILD), {QStringLiteral("recover"), m_work}, options);
        ASSERT_EQ(recover.exitCode, 0);
        const Snapshot now = Take(m_work);
        if (now == old)
            ++sawOld;
        else if (now == fresh)
            ++sawNew;
        else
            ADD_FAILURE() << "killed before call " << at << " of " << full.calls << ": neither the old folder nor the new";
        ASSERT_EQ(Beside(), QStringList()) << "call " << at;
    }
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
}

// Without the engine the import steps through a template's stored form. Up to the dictionary that follows the
// objects it says what the engine says: a cut inside the header, a page or an object frame is refused, a cut where
// a frame ends leaves a shorter template that loads. The demo school's templates cut at many lengths, read both ways.
TEST_F(ImportTest, TemplateCutShortIsRefusedWithoutTheEngine)
{
    const QString path = m_root + QStringLiteral("/cut.frf");
    for (const char* name : {"Voti.frf", "Note.frf", "Debiti.frf"}) {
        SCOPED_TRACE(name);
        const QByteArray whole = ReadAll(kDemoSchool + u'/' + QLatin1String(name));
        EXPECT_EQ(qidImport::TemplateShapeProblem(whole), QString());
        // The dictionary's record mark and its list mark (-2).
        const qsizetype dictionary = whole.lastIndexOf(QByteArrayLiteral("\xFE\xFE\xFF"));
        ASSERT_GT(dictionary, whole.size() / 2);
        int refused = 0;
        // Every length of the header and the first page, then a spread over the objects (each load takes a while).
        for (qsizetype length = 0; length <= dictionary; length += length < 120 ? 1 : 11) {
            const QByteArray cut = whole.left(length);
            const QString shape = qidImport::TemplateShapeProblem(cut);
            ASSERT_TRUE(WriteAll(path, cut));
            const QString loaded = qidTemplateProblem(path);
            EXPECT_EQ(shape.isEmpty(), loaded.isEmpty()) << "cut to " << length << " bytes: \"" << shape.toStdString()
                                                         << "\" against \"" << loaded.toStdString() << "\"";
            refused += !shape.isEmpty();
        }
        EXPECT_GT(refused, 0);
    }
}

// Garbage of every version byte, the old ones without a version among them: the stored form refuses what the
// engine refuses and takes what it takes, so that the import's own road installs no template the program's refuses.
TEST_F(ImportTest, GarbageTemplateIsJudgedWithoutTheEngineAsByIt)
{
    const QString path = m_root + QStringLiteral("/spazzatura.frf");
    QRandomGenerator gen(2024);
    int refused = 0;
    for (int first = 0; first <= 26; ++first) {
        for (int n = 0; n < 6; ++n) {
            QByteArray garbage(8 + int(gen.bounded(300)), '\0');
            for (char& c : garbage)
                c = static_cast<char>(gen.bounded(256));
            garbage[0] = static_cast<char>(first);
            // Some with a zero early, so that the printer's name of the oldest versions ends.
            if (n % 2 == 1)
                garbage[5 + int(gen.bounded(3))] = '\0';
            const QString shape = qidImport::TemplateShapeProblem(garbage);
            ASSERT_TRUE(WriteAll(path, garbage));
            const QString loaded = qidTemplateProblem(path);
            EXPECT_EQ(shape.isEmpty(), loaded.isEmpty())
                << "first byte " << first << ", " << garbage.size() << " bytes: \"" << shape.toStdString()
                << "\" against \"" << loaded.toStdString() << "\"";
            refused += !shape.isEmpty();
        }
    }
    EXPECT_GT(refused, 0);
}

// Stored forms laid out by hand: a version-25 template of one page, then what follows it.
TEST(TemplateShape, RecordsAfterThePage)
{
    const auto i32 = [](qint32 v) {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    const QByteArray noText("\0\0\0", 3);  // length 0 and the terminating byte
    QByteArray page = QByteArray(1, char(0xFF)) + i32(-1) + i32(9);
    for (int n = 0; n < 6; ++n)
        page += i32(100);  // width, height, margins
    page += QByteArray(1, '\0') + i32(-1) + QByteArray(4, '\0') + i32(1) + i32(0);
    page += QByteArray(1, '\0') + noText + QByteArray(1, '\0') + noText + QByteArray(5 * 4 + 1, '\0');
    page += QByteArray("\0\0\0", 3);  // no script lines
    const QByteArray head = QByteArray(1, char(25)) + QByteArray(4, '\0') + noText + page;
    const qsizetype frameAt = head.size();
    const QByteArray objectHead("\0\0", 2);  // a memo on the first page
    QByteArray information;  // seven texts and the password, each of length 0, then the generator, the flag, two dates
    for (int n = 0; n < 8; ++n)
        information += QByteArray(2, '\0');
    information += QByteArray(1 + 1 + 16, '\0');
    const struct {
        const char* what;
        QByteArray bytes;
        bool good;
    } cases[] = {
        {"the page alone", head, true},
        {"the page, then the dictionary", head + char(0xFE) + "\xFE\xFF", true},
        {"the page, then the information", head + char(0xFC), true},
        {"a record kind that does not exist", head + char(0x20), false},
        {"an object frame ending where it ends", head + objectHead + i32(qint32(frameAt + 2 + 4 + 3)) + "abc", true},
        {"an object frame ending past the file", head + objectHead + i32(qint32(frameAt + 2 + 4 + 4)) + "abc", false},
        {"an object frame ending inside its header", head + objectHead + i32(qint32(frameAt + 2)) + "abc", false},
        {"an object frame that says nothing of its end", head + objectHead + i32(0) + "abc", true},
        {"an object of a page that does not exist", head + QByteArray("\0\x01", 2) + i32(qint32(frameAt + 2 + 4 + 3)) + "abc",
         true},
        {"an object of a page that does not exist, without its end", head + QByteArray("\0\x01", 2) + i32(0) + "abc",
         false},
        {"the information whole", head + char(0xFC) + information, true},
        {"the information cut short", head + char(0xFC) + information.left(information.size() - 1), false},
        {"the data manager, then the information", head + char(0xFD) + char(0xFC) + information, true},
        {"cut inside the page", head.left(head.size() - 2), false},
        {"a later version", QByteArray(1, char(26)) + head.mid(1), false},
        // Without a version byte the stream is read as version 21, from its first byte.
        {"no version, an object before any page", QByteArray(4, '\0') + QByteArray("stampante\0", 10) + QByteArray("\0\0", 2),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString problem = qidImport::TemplateShapeProblem(c.bytes);
        EXPECT_EQ(problem.isEmpty(), c.good) << problem.toStdString();
        if (!c.good) {
            EXPECT_EQ(problem, QStringLiteral("il modello di stampa non si carica: Formato FRF non supportato"));
        }
    }
    EXPECT_EQ(qidImport::TemplateShapeProblem(head.left(frameAt - page.size())),
              QStringLiteral("il modello di stampa non ha pagine"));
}

}  // namespace
