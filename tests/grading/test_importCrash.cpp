// Another teacher's package unpacked by the program's import, in a child killed before every call that changes a
// file below the working folder's parent: after the next start's recovery the working folder holds its old work
// with the package and nothing stands beside it, or it holds the package's files alone and the old work stands
// whole in its folder beside it. The new work is never there without the teacher told where the old one is kept:
// the box that says so comes before the kill, or from the next start that finishes the import, in the same words.
#include "tests/grading/OtherTeacherPackage.h"
#include "tests/support/KillChild.h"
#include "tests/support/ZipFixtures.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace GradingTest;
using SchoolFolders::Snapshot;

TEST(ImportKill, AnotherTeachersPackageKilledBeforeEveryCallIsTheOldWorkOrTheNew)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString root = QDir(tmp.path()).canonicalPath() + QStringLiteral("/scuola");
    const QString work = root + QStringLiteral("/Lavoro");
    // What the component keeps aside while it works stays out of the count.
    const QString temp = QDir(tmp.path()).canonicalPath() + QStringLiteral("/tmp");
    QDir().mkpath(temp);
    qputenv("TMPDIR", QFile::encodeName(temp));

    // Ferri's work, a subfolder and a hidden file among it; teacher 17's grades, older than Ferri's.
    const Snapshot package = OtherTeacherFiles(false);
    ASSERT_TRUE(ZipFixtures::Build(tmp.filePath(QStringLiteral("1_scuola.zip")),
                                   ZipFixtures::Items(package, ZipFixtures::Noon(2025, 10, 1))));
    const QByteArray packed = ReadBytes(tmp.filePath(QStringLiteral("1_scuola.zip")));
    const auto layOld = [&] {
        QDir(root).removeRecursively();
        ASSERT_TRUE(SchoolFolders::Lay(work, SchoolFolders::SchoolFiles(SamplesDir() + QStringLiteral("/school"))));
        ASSERT_TRUE(QDir().mkpath(work + QStringLiteral("/Sotto")));
        WriteBytes(work + QStringLiteral("/Sotto/dentro.txt"), "dentro");
        WriteBytes(work + QStringLiteral("/.nascosto"), "nascosto");
        WriteBytes(work + QStringLiteral("/1_scuola.zip"), packed);
    };
    layOld();
    const Snapshot old = SchoolFolders::Take(root);
    Snapshot oldWork = SchoolFolders::Take(work);
    oldWork.remove(QStringLiteral("1_scuola.zip"));

    const QString child = QStringLiteral(TERVALIS_PROGRAM_IMPORT_CHILD);
    KillChild::Options options{QStringLiteral(TERVALIS_FS_KILL), root, 0, {}};
    const KillChild::Run full = KillChild::Start(child, {work}, options);
    ASSERT_FALSE(full.killed);
    ASSERT_EQ(full.exitCode, 0);
    ASSERT_GT(full.calls, 20);
    const Snapshot fresh = SchoolFolders::Take(root);
    EXPECT_EQ(SchoolFolders::Take(work), package);
    const QStringList beside = QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    ASSERT_EQ(beside.size(), 2) << beside.join(u'|').toStdString();
    ASSERT_TRUE(beside.last().startsWith(QStringLiteral("Lavoro - Ferri Paolo (5002) - ")));
    EXPECT_EQ(SchoolFolders::Take(root + u'/' + beside.last()), oldWork);
    const QByteArray said = QStringLiteral("Il lavoro del docente Ferri Paolo (5002) è stato sostituito con il pacchetto "
                                           "\"1_scuola.zip\" del docente Bianchi Anna (17).\\r\\rIl lavoro di Ferri "
                                           "Paolo (5002) è conservato, intero, nella cartella \"%1\".\n")
                                .arg(root + u'/' + beside.last())
                                .toUtf8();
    ASSERT_EQ(full.output, said);

    int sawOld = 0, sawNew = 0, saidAtStart = 0;
    for (long at = 1; at <= full.calls; ++at) {
        SCOPED_TRACE("killed before call " + std::to_string(at) + " of " + std::to_string(full.calls));
        layOld();
        options.killAt = at;
        const KillChild::Run cut = KillChild::Start(child, {work}, options);
        ASSERT_TRUE(cut.killed);
        options.killAt = 0;
        const KillChild::Run next = KillChild::Start(child, {QStringLiteral("recover"), work}, options);
        ASSERT_EQ(next.exitCode, 0);
        const Snapshot now = SchoolFolders::Take(root);
        if (now == old) {
            ++sawOld;
            EXPECT_EQ(cut.output + next.output, QByteArray()) << "a replacement said that did not happen";
        } else if (now == fresh) {
            ++sawNew;
            EXPECT_TRUE(cut.output == said || next.output == said)
                << "the replacement not said: before the kill \"" << cut.output.toStdString() << "\", at the start \""
                << next.output.toStdString() << '"';
            EXPECT_TRUE(cut.output.isEmpty() || cut.output == said) << cut.output.toStdString();
            EXPECT_TRUE(next.output.isEmpty() || next.output == said) << next.output.toStdString();
            saidAtStart += next.output == said ? 1 : 0;
        } else {
            ADD_FAILURE() << "neither the old work with its package nor the new with the old kept beside";
        }
    }
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
    EXPECT_GT(saidAtStart, 0);
    qunsetenv("TMPDIR");
}

}  // namespace
