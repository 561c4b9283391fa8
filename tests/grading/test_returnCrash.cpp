// The return package built in a child killed before every call that changes a file of the folder it is built in
// (the working folder itself, where leftovers would be packed next time): after the start's clean-up the folder
// holds the school's files and the earlier package or the new one, whole, and nothing else; and the next return
// package holds exactly the school's files.
#include "tests/grading/GradingFixture.h"
#include "tests/support/KillChild.h"

#include "platform/Files.h"

#include <QDir>
#include <QMap>
#include <QTemporaryDir>

#include <zip.h>

#include <gtest/gtest.h>

namespace {

using namespace GradingTest;

// The entries of an archive with their bytes; empty when it does not open or an entry does not read whole.
QMap<QString, QByteArray> ArchiveBytes(const QString& path)
{
    QMap<QString, QByteArray> out;
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive)
        return out;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_file_t* f = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        if (!f || zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0) {
            zip_discard(archive);
            return {};
        }
        QByteArray data(static_cast<qsizetype>(st.size), '\0');
        const zip_int64_t n = zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        if (n != static_cast<zip_int64_t>(st.size)) {
            zip_discard(archive);
            return {};
        }
        out.insert(QString::fromUtf8(st.name), data);
    }
    zip_discard(archive);
    return out;
}

QMap<QString, QByteArray> FolderFiles(const QString& folder)
{
    QMap<QString, QByteArray> out;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        out.insert(name, ReadBytes(dir.filePath(name)));
    return out;
}

TEST(ReturnPackageKill, KilledBeforeEveryCallLeavesTheOldOrNewPackageAndNothingElse)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString root = QDir(tmp.path()).canonicalPath();
    const QString work = root + QStringLiteral("/Lavoro");
    const QString temp = root + QStringLiteral("/tmp");
    QDir().mkpath(work);
    QDir().mkpath(temp);
    const QDir demo(SamplesDir() + QStringLiteral("/school"));
    for (const QString& f : demo.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(demo.filePath(f), work + u'/' + f));
    const QString archive = work + QStringLiteral("/OUT_7.ZIP");
    qputenv("TMPDIR", QFile::encodeName(temp));
    KillChild::Options options{QStringLiteral(TERVALIS_FS_KILL), root, 0, {}};
    const QString child = QStringLiteral(TERVALIS_RETURN_CHILD);

    // An earlier package stands in the folder; then a grade changes, and the new package must carry it.
    ASSERT_EQ(KillChild::Start(child, {work, archive}, options).exitCode, 0);
    const QByteArray earlier = ReadBytes(archive);
    WriteBytes(work + QStringLiteral("/ClsVot.xml"), ReadBytes(work + QStringLiteral("/ClsVot.xml")) + "\r\n");
    QMap<QString, QByteArray> school = FolderFiles(work);
    school.remove(QStringLiteral("OUT_7.ZIP"));
    ASSERT_EQ(ArchiveBytes(archive).keys(), school.keys());

    const KillChild::Run full = KillChild::Start(child, {work, archive}, options);
    ASSERT_EQ(full.exitCode, 0);
    EXPECT_EQ(ArchiveBytes(archive), school);
    ASSERT_GT(full.calls, 5);

    int sawOld = 0, sawNew = 0;
    for (long at = 1; at <= full.calls; ++at) {
        SCOPED_TRACE("killed before call " + std::to_string(at) + " of " + std::to_string(full.calls));
        WriteBytes(archive, earlier);
        options.killAt = at;
        ASSERT_TRUE(KillChild::Start(child, {work, archive}, options).killed);
        // The start's clean-up, then the folder as the next return package finds it.
        Files::RemoveWriteLeftovers(work);
        QMap<QString, QByteArray> now = FolderFiles(work);
        const QByteArray package = now.take(QStringLiteral("OUT_7.ZIP"));
        EXPECT_EQ(now, school);
        if (package == earlier)
            ++sawOld;
        else if (ArchiveBytes(archive) == school)
            ++sawNew;
        else
            ADD_FAILURE() << "the package is neither the earlier one nor the new one, whole";
        // The copy of the archive the component keeps to put back on a cancel leaves nothing either (Qt's
        // runtime folder may stand there).
        EXPECT_EQ(QDir(temp).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());

        options.killAt = 0;
        ASSERT_EQ(KillChild::Start(child, {work, archive}, options).exitCode, 0);
        EXPECT_EQ(ArchiveBytes(archive), school);
    }
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
    qunsetenv("TMPDIR");
}

}  // namespace
