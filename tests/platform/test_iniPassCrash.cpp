// A settings pass cut short: a child process writes the 2,000 keys of an INI file in one pass and is killed with
// SIGKILL just before or just after the rename that puts the file in place (a preloaded library does it), or at
// random moments while it writes the pass over and over. The file is always the old one or the new one, whole.
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "tests/support/KillAtRename.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <random>

#include <gtest/gtest.h>

namespace {

class IniPassCrashTest : public testing::Test {
protected:
    QString File() const { return m_dir.filePath(QStringLiteral("opzioni.ini")); }

    std::unique_ptr<QProcess> Child(const QStringList& args, const char* kill = nullptr)
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(TestSupport::KillAtRenameEnvironment(QStringLiteral(TERVALIS_RENAME_KILL), kill,
                                                                      QStringLiteral("opzioni.ini")));
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral(TERVALIS_INI_PASS_CHILD), QStringList{File()} + args);
        EXPECT_TRUE(p->waitForStarted(-1));
        return p;
    }

    // One pass writing `value` everywhere: true when the child ended by itself with 0, false when it was killed.
    bool Once(const QString& value, const char* kill = nullptr)
    {
        auto p = Child({QStringLiteral("once"), value}, kill);
        const QString failed = TestSupport::WaitToEnd(*p);
        EXPECT_TRUE(failed.isEmpty()) << failed.toStdString();
        if (p->exitStatus() == QProcess::CrashExit)
            return false;
        EXPECT_EQ(p->exitCode(), 0);
        return true;
    }

    QByteArray Bytes() const
    {
        QFile f(File());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void SetBytes(const QByteArray& bytes) const
    {
        QFile f(File());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // The value every key holds, or "torn" when the keys do not agree or some are missing.
    QString Agreed() const
    {
        TIniFile::ClearCache();
        const TIniFile ini(File());
        QString value;
        for (int s = 0; s < 20; ++s) {
            const QStringList keys = ini.ReadSectionValues(QStringLiteral("Sezione%1").arg(s));
            if (keys.size() != 100)
                return QStringLiteral("torn");
            for (const QString& kv : keys) {
                const QString v = kv.section(u'=', 1);
                if (!value.isNull() && v != value)
                    return QStringLiteral("torn");
                value = v;
            }
        }
        return value;
    }
    QStringList Leftovers() const
    {
        QStringList names;
        for (const QString& name : QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden))
            if (Files::IsWriteLeftover(name))
                names.append(name);
        return names;
    }

    QTemporaryDir m_dir;
};

TEST_F(IniPassCrashTest, KilledAroundTheRenameLeavesTheOldOrTheNewFile)
{
    ASSERT_TRUE(Once(QStringLiteral("vecchio")));
    const QByteArray old = Bytes();
    struct Case {
        const char* kill;
        const char* expected;
    } cases[] = {{"before", "vecchio"}, {"after", "nuovo"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kill);
        SetBytes(old);
        EXPECT_FALSE(Once(QStringLiteral("nuovo"), c.kill));
        EXPECT_EQ(Agreed(), QString::fromLatin1(c.expected));
        Files::RemoveWriteLeftovers(m_dir.path());
    }
}

TEST_F(IniPassCrashTest, KilledAtRandomWhileWritingPassesLeavesAWholeFile)
{
    ASSERT_TRUE(Once(QStringLiteral("primo")));
    QElapsedTimer once;
    once.start();
    ASSERT_TRUE(Once(QStringLiteral("secondo")));
    const qint64 onceMs = once.elapsed();

    // The kills spread over more than one pass, however fast this build writes (a sanitizer build is slower).
    std::mt19937 random(77);
    std::uniform_int_distribution<int> delay(0, static_cast<int>(std::max<qint64>(300, 3 * onceMs)));
    int sawFirst = 0, sawSecond = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        auto p = Child({QStringLiteral("loop"), QStringLiteral("primo"), QStringLiteral("secondo")});
        ASSERT_TRUE(TestSupport::KillWhileWriting(*p, delay(random)));
        const QString value = Agreed();
        EXPECT_TRUE(value == QLatin1String("primo") || value == QLatin1String("secondo")) << value.toStdString();
        sawFirst += value == QLatin1String("primo");
        sawSecond += value == QLatin1String("secondo");
    }
    // The kills fell on both sides of a commit.
    EXPECT_GT(sawFirst, 0);
    EXPECT_GT(sawSecond, 0);
    Files::RemoveWriteLeftovers(m_dir.path());
    EXPECT_TRUE(Leftovers().isEmpty());
}

}  // namespace
