// A save of ClsVot.xml cut short: the grade frame's own save runs in a child process that is killed with SIGKILL
// just before or just after the rename that puts the new file in place (a preloaded library does it, armed by
// the test's environment), or at random moments while it saves a 20,000-row file over and over. The file is
// always the old one or the new one, whole; what a kill leaves behind is never read as data.
#include "tests/grading/GradingFixture.h"
#include "tests/support/KillAtRename.h"

#include "grading/qovRCarVot.h"
#include "grading/qovUSGGrid.h"
#include "grading/qovUUtil.h"
#include "platform/Files.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"

#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <random>

#include <gtest/gtest.h>

namespace {

using namespace GradingTest;

class SaveCrashTest : public GradingFixture {
protected:
    void SetUp() override
    {
        GradingFixture::SetUp();
        QDir().mkpath(MainDir() + QStringLiteral("LIB"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TERVALIS_IMAGE_LIBRARY), MainDir() + QStringLiteral("LIB/QzLCommon.dll")));
        CopyDemo();
        QDir().mkpath(OtherDir());
    }

    QString RegistryDir() const { return QDir::cleanPath(MainDir() + QStringLiteral("../registry")); }
    QString OtherDir() const { return QDir::cleanPath(MainDir() + QStringLiteral("../other")) + u'/'; }
    QString Votes(const QString& folder) const { return folder + QStringLiteral("ClsVot.xml"); }

    // The child started on `folder`, killed around the rename of ClsVot.xml when `kill` says so.
    std::unique_ptr<QProcess> Child(const QString& folder, const QStringList& args, const char* kill = nullptr)
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env =
            TestSupport::KillAtRenameEnvironment(QStringLiteral(TERVALIS_RENAME_KILL), kill, QStringLiteral("ClsVot.xml"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral(TERVALIS_SAVE_CHILD), QStringList{RegistryDir(), folder} + args);
        EXPECT_TRUE(p->waitForStarted(-1));
        return p;
    }

    // Runs the child to its end: true when it exited by itself with 0, false when it was killed.
    bool RunOnce(const QString& folder, const QString& grade, const char* kill = nullptr)
    {
        auto p = Child(folder, {QStringLiteral("once"), grade}, kill);
        const QString failed = TestSupport::WaitToEnd(*p);
        EXPECT_TRUE(failed.isEmpty()) << failed.toStdString();
        if (p->exitStatus() == QProcess::CrashExit)
            return false;
        EXPECT_EQ(p->exitCode(), 0);
        return true;
    }

    // The packet parsed: its rows, or -1 when it does not parse.
    static int ParsedRows(const QString& path)
    {
        try {
            TClientDataSet ds;
            ds.LoadFromFile(path);
            return ds.RecordCount();
        } catch (const std::exception&) {
            return -1;
        }
    }

    QStringList Leftovers(const QString& folder) const
    {
        QStringList names;
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            if (Files::IsWriteLeftover(name))
                names.append(name);
        return names;
    }
};

TEST_F(SaveCrashTest, KilledAroundTheRenameLeavesTheOldOrTheNewFileWhole)
{
    const QByteArray before = ReadBytes(Votes(WorkDir()));
    // The same save run through in another folder gives the new file.
    for (const QString& f : QDir(WorkDir()).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(WorkDir() + f, OtherDir() + f));
    ASSERT_TRUE(RunOnce(OtherDir(), QStringLiteral("6½")));
    const QByteArray after = ReadBytes(Votes(OtherDir()));
    ASSERT_NE(after, before);

    // Killed with the new file written and not yet renamed: the old file byte for byte.
    EXPECT_FALSE(RunOnce(WorkDir(), QStringLiteral("6½"), "before"));
    EXPECT_EQ(ReadBytes(Votes(WorkDir())), before);
    const QStringList left = Leftovers(WorkDir());
    ASSERT_EQ(left.size(), 1) << "the new file it had written";
    EXPECT_EQ(ReadBytes(WorkDir() + left.first()), after);

    // What it left is never read as data: the frame shows the old grade.
    CreateModules();
    Dm().ClsSesMatId = 3011;
    Dm().OpenClassSession();
    {
        TfrqovCarVot frame;
        frame.WindowKind = 2;
        frame.Session = qovCurrentSession(Dm());
        frame.Prepare(0);
        EXPECT_EQ(frame.grGrid->Cells(1, frame.grGrid->nRowIntest), QStringLiteral("7"));
    }

    // Killed just after the rename: the new file, whole.
    QFile::remove(WorkDir() + left.first());
    EXPECT_FALSE(RunOnce(WorkDir(), QStringLiteral("6½"), "after"));
    EXPECT_EQ(ReadBytes(Votes(WorkDir())), after);
    EXPECT_GT(ParsedRows(Votes(WorkDir())), 0);
    EXPECT_TRUE(Leftovers(WorkDir()).isEmpty());
}

TEST_F(SaveCrashTest, RandomKillsDuringSavesOfALargeFileLeaveTheOldOrTheNewFile)
{
    // 20,000 rows of other class sessions beside the demo's.
    {
        TClientDataSet ds;
        ds.SetFileName(Votes(WorkDir()));
        ds.Open();
        for (int i = 0; i < 20000; ++i) {
            ds.Append();
            ds.FieldByName(QStringLiteral("iPKId"))->SetAsInteger(i + 1);
            ds.FieldByName(QStringLiteral("iSitId"))->SetAsInteger(90000 + i / 10);
            ds.FieldByName(QStringLiteral("iValId"))->SetAsInteger(1024);
            ds.FieldByName(QStringLiteral("iClsId"))->SetAsInteger(99);
            ds.FieldByName(QStringLiteral("sValSDesc"))->SetAsString(QStringLiteral("6"));
            ds.FieldByName(QStringLiteral("sValLDesc"))->SetAsString(QStringLiteral("Sei"));
            ds.FieldByName(QStringLiteral("iClsSesMatId"))->SetAsInteger(9900 + i % 10);
            ds.FieldByName(QStringLiteral("iCmpScaId"))->SetAsInteger(201);
            ds.FieldByName(QStringLiteral("iClsSesId"))->SetAsInteger(999);
            ds.Post();
        }
        ds.Close();
    }
    const int rows = ParsedRows(Votes(WorkDir()));
    ASSERT_GT(rows, 20000);
    // The two files the child alternates between: A with "8" for the first pupil, B with "7½".
    for (const QString& f : QDir(WorkDir()).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(WorkDir() + f, OtherDir() + f));
    ASSERT_TRUE(RunOnce(OtherDir(), QStringLiteral("8")));
    const QByteArray a = ReadBytes(Votes(OtherDir()));
    QElapsedTimer once;
    once.start();
    ASSERT_TRUE(RunOnce(OtherDir(), QStringLiteral("7½")));
    const qint64 onceMs = once.elapsed();
    const QByteArray b = ReadBytes(Votes(OtherDir()));
    ASSERT_NE(a, b);
    WriteBytes(Votes(WorkDir()), a);

    // The kills spread over more than one save, however fast this build saves (a sanitizer build is slower).
    std::mt19937 random(26);
    std::uniform_int_distribution<int> delay(0, static_cast<int>(std::max<qint64>(900, 2 * onceMs)));
    int sawA = 0, sawB = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        auto p = Child(WorkDir(), {QStringLiteral("loop"), QStringLiteral("7½"), QStringLiteral("8")});
        ASSERT_TRUE(TestSupport::KillWhileWriting(*p, delay(random)));
        const QByteArray now = ReadBytes(Votes(WorkDir()));
        const bool isA = now == a, isB = now == b;
        EXPECT_TRUE(isA || isB) << "a torn file of " << now.size() << " bytes";
        sawA += isA;
        sawB += isB;
        EXPECT_EQ(ParsedRows(Votes(WorkDir())), rows);
    }
    // The kills fell on both sides of a rename.
    EXPECT_GT(sawA, 0);
    EXPECT_GT(sawB, 0);
    // Whatever the kills left beside it goes at once.
    Files::RemoveWriteLeftovers(WorkDir());
    EXPECT_TRUE(Leftovers(WorkDir()).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(Votes(WorkDir())));
}

}  // namespace
