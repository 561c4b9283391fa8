/*
 * Runs the file helpers against real folders that QTemporaryDir makes and removes, so the results
 * depend on what is truly on disk. Touch lays down starting files, a helper is called, and the
 * folder is then listed or read back. The search tests go from a name to a path and expect an
 * empty string when nothing fits; the write tests also look for stray temporary files beside the
 * target.
 */
#include "platform/Files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The file is closed when f goes out of scope, before the caller looks at it. A failed ASSERT_TRUE
// returns from this helper alone; the calling test carries on.
void Touch(const QString& path, const QByteArray& bytes = "x")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(Files, FolderPathEndsWithSlash)
{
    EXPECT_EQ(Files::FolderPath(QStringLiteral("/a/b")), QStringLiteral("/a/b/"));
    EXPECT_EQ(Files::FolderPath(QStringLiteral("/a/b/")), QStringLiteral("/a/b/"));
    // An empty path stays empty: with a slash added it would turn into the root folder.
    EXPECT_EQ(Files::FolderPath(QString()), QString());
}

// A shared library is looked for in LD_LIBRARY_PATH, the linker's folders, then PATH.
TEST(Files, FindsLibrariesOnTheSearchPath)
{
    QTemporaryDir first;
    QTemporaryDir second;
    Touch(first.filePath(QStringLiteral("libuno.so.1")));
    // libuno.so.1 lies in both folders, so the first row below can tell that LD_LIBRARY_PATH is
    // searched before PATH; libdue.so is in the PATH folder alone.
    Touch(second.filePath(QStringLiteral("libuno.so.1")));
    Touch(second.filePath(QStringLiteral("libdue.so")));
    // The environment belongs to the whole process, so both variables are kept here and put back
    // at the end for the tests that run after this one.
    const QByteArray oldLibraries = qgetenv("LD_LIBRARY_PATH");
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("LD_LIBRARY_PATH", QFile::encodeName(first.path() + QStringLiteral(":/nessuna")));
    qputenv("PATH", QFile::encodeName(second.path()) + ':' + oldPath);
    // A bare name is searched for, while a name with a folder is looked up just there: the fifth
    // row finds the second copy although the first folder comes earlier in the search.
    const struct {
        QString name;
        QString found;
    } cases[] = {
        {QStringLiteral("libuno.so.1"), first.filePath(QStringLiteral("libuno.so.1"))},
        {QStringLiteral("libdue.so"), second.filePath(QStringLiteral("libdue.so"))},
        {QStringLiteral("libtre.so"), QString()},
        {QString(), QString()},
        {second.filePath(QStringLiteral("libuno.so.1")), second.filePath(QStringLiteral("libuno.so.1"))},
        {second.filePath(QStringLiteral("libtre.so")), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Files::FindLibrary(c.name), c.found) << c.name.toStdString();
    // The system's own client library, in the linker's folders.
    EXPECT_FALSE(Files::FindLibrary(QStringLiteral("libc.so.6")).isEmpty());
    qputenv("LD_LIBRARY_PATH", oldLibraries);
    qputenv("PATH", oldPath);
}

TEST(Files, FindsNamesWithoutRegardToCase)
{
    QTemporaryDir dir;
    Touch(dir.filePath(QStringLiteral("ClsVot.XML")));
    Touch(dir.filePath(QStringLiteral("info.ini")));
    // These two names are separate files only on a case-sensitive file system, which the
    // exact-match check needs.
    Touch(dir.filePath(QStringLiteral("INFO.INI")));
    EXPECT_EQ(Files::FindNoCase(dir.path(), QStringLiteral("clsvot.xml")), dir.filePath(QStringLiteral("ClsVot.XML")));
    EXPECT_EQ(Files::FindNoCase(dir.path(), QStringLiteral("INFO.INI")), dir.filePath(QStringLiteral("INFO.INI")));  // exact wins
    EXPECT_EQ(Files::FindNoCase(dir.path(), QStringLiteral("missing.xml")), QString());
}

TEST(Files, FirstMatchInCaseInsensitiveOrder)
{
    QTemporaryDir dir;
    // 1b.ZIP is created before 1A.zip, so the expected order can't come from creation order.
    // 2_x.zip and x1.zip fail the leading 1, and 10.txt fails the extension.
    for (const char* name : {"2_x.zip", "1b.ZIP", "1A.zip", "10.txt", "x1.zip"})
        Touch(dir.filePath(QString::fromLatin1(name)));
    QDir().mkpath(dir.filePath(QStringLiteral("1folder.zip")));  // folders never match
    EXPECT_EQ(Files::FirstMatch(dir.path(), QStringLiteral("1*.zip")), QStringLiteral("1A.zip"));
    EXPECT_EQ(Files::Matches(dir.path(), QStringLiteral("1*.zip")), (QStringList{QStringLiteral("1A.zip"), QStringLiteral("1b.ZIP")}));
    EXPECT_EQ(Files::FirstMatch(dir.path(), QStringLiteral("*.pdf")), QString());
    EXPECT_EQ(Files::FirstMatch(dir.path(), QStringLiteral("?0.TXT")), QStringLiteral("10.txt"));
}

TEST(Files, AtomicWriteReplacesAndKeepsPermissions)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ClsVot.xml"));
    Touch(path, "old");
    // Owner read and write is 0600, narrower than new files usually get, so a replacement that
    // took default permissions would show in the check below.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QString error;
    ASSERT_TRUE(Files::AtomicWrite(path, "new content", &error)) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("new content"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("ClsVot.xml")});
}

TEST(Files, AtomicWriteFailureSaysWhy)
{
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(Files::AtomicWrite(dir.filePath(QStringLiteral("no/such/folder/f.xml")), "x", &error));
    EXPECT_TRUE(error.contains(QStringLiteral("f.xml"))) << error.toStdString();
}

}  // namespace

TEST(Files, AtomicFileReplacesOnlyOnCommit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ClsVot.xml"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    auto contents = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    };
    {
        // Abandoned half-way: the old file stays and no temporary is left behind.
        Files::AtomicFile file;
        ASSERT_TRUE(file.Open(path));
        ASSERT_TRUE(file.Write("par", 3));
        // Reads the path while the write is still open: the three bytes must not be visible there
        // before a commit.
        EXPECT_EQ(contents(), QByteArray("old"));
    }
    EXPECT_EQ(contents(), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("ClsVot.xml")});
    Files::AtomicFile file;
    QString error;
    ASSERT_TRUE(file.Open(path, &error));
    ASSERT_TRUE(file.Write("new ", 4, &error));
    ASSERT_TRUE(file.Write("content", 7, &error));
    ASSERT_TRUE(file.Commit(&error)) << error.toStdString();
    EXPECT_EQ(contents(), QByteArray("new content"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("ClsVot.xml")});
    EXPECT_FALSE(file.Write("x", 1, &error));  // committed: nothing more goes in
}

// What a write cut short leaves is known by its name, the return package's work copies included; the teacher's
// own files (and names that only look alike) are not.
TEST(Files, WriteLeftoversAreKnownByName)
{
    // In these rows a temporary name ends in a dot and six letters or digits, with or without a
    // tilde before them; the three of .OUT_7.ZIP.abc are too few.
    const struct {
        const char* name;
        bool leftover;
    } cases[] = {
        {"ClsVot.xml.~a1B2c3", true},        {".tvzip.Zx81Qa", true},
        {".OUT_7.ZIP.aB3dE9", true},         {"..OUT_7.ZIP.aB3dE9.Qw12Er", true},
        {"..OUT_7.ZIP.aB3dE9.Qw12Er.zz99AA", true}, {".OUT_7.ZIP.aB3dE9.~Qw12Er", true},
        {"ClsVot.xml", false},               {"OUT_7.ZIP", false},
        {".OUT_7.ZIP", false},               {".OUT_7.ZIP.abc", false},
        {"1_scuola.zip", false},             {"..OUT_7.ZIP.aB3dE9.Qw1", false},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int expected = 0;
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(Files::IsWriteLeftover(name), c.leftover) << c.name;
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        expected += c.leftover ? 1 : 0;
    }
    // The count returned must be that of the six rows marked true, and the loop after it checks
    // that the other six files survive.
    EXPECT_EQ(Files::RemoveWriteLeftovers(dir.path()), expected);
    for (const auto& c : cases)
        EXPECT_EQ(QFile::exists(dir.filePath(QString::fromLatin1(c.name))), !c.leftover) << c.name;
}
