// What an export writes goes to its file in large pieces: the bytes arrive whole and in order, and a refusal of the
// file reaches the writer.
#include "platform/Exceptions.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassExportFilter.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_WriteBuffer.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A device that takes `room` bytes and refuses the rest, counting the writes it was asked for.
class Narrow : public QIODevice {
public:
    explicit Narrow(qint64 room) : m_room(room) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    QByteArray bytes;
    int calls = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        ++calls;
        if (bytes.size() + size > m_room) {
            setErrorString(QStringLiteral("disco pieno"));
            return -1;
        }
        bytes.append(data, size);
        return size;
    }

private:
    qint64 m_room;
};

QByteArray Pattern(qsizetype size, char seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(seed + i % 61);
    return bytes;
}

TEST(WriteBufferTest, PiecesOfEverySizeArriveWholeInOrderAndInFewWrites)
{
    // Small pieces, pieces around the buffer's size and one far larger, in a mixed order.
    const qsizetype sizes[] = {1, 7, 4096, 0, 200000, 262143, 262144, 262145, 3, 1000000, 5, 65536};
    Narrow target(1 << 30);
    QByteArray expected;
    {
        TfrWriteBuffer buffer(target);
        char seed = 'a';
        for (qsizetype size : sizes) {
            const QByteArray piece = Pattern(size, seed++);
            ASSERT_EQ(buffer.write(piece), size);
            expected += piece;
            EXPECT_EQ(buffer.pos(), expected.size());
            EXPECT_EQ(buffer.size(), expected.size());
        }
        ASSERT_TRUE(buffer.Flush());
    }
    EXPECT_EQ(target.bytes, expected);
    EXPECT_LE(target.calls, 12);  // not one a piece of 16 KiB
}

TEST(WriteBufferTest, ASeekWritesWhatIsHeldFirst)
{
    QByteArray file;
    QBuffer target(&file);
    target.open(QIODevice::ReadWrite);
    TfrWriteBuffer buffer(target);
    buffer.write("0123456789");
    ASSERT_TRUE(buffer.seek(2));
    buffer.write("ab");
    ASSERT_TRUE(buffer.Flush());
    EXPECT_EQ(file, QByteArray("01ab456789"));
}

TEST(WriteBufferTest, TheTargetsRefusalReachesTheWriter)
{
    Narrow target(300000);
    TfrWriteBuffer buffer(target);
    // Held, then handed on when the next piece would not fit: nothing is refused yet.
    EXPECT_EQ(buffer.write(Pattern(200000, 'a')), 200000);
    EXPECT_EQ(buffer.write(Pattern(200000, 'b')), 200000);
    // The piece that makes the held bytes go out, past the target's room, is refused with them.
    EXPECT_EQ(buffer.write(Pattern(200000, 'c')), -1);
    EXPECT_EQ(target.bytes, Pattern(200000, 'a'));
    EXPECT_EQ(buffer.errorString(), QStringLiteral("disco pieno"));
    // A refusal at the last flush is told too.
    Narrow late(10);
    TfrWriteBuffer tail(late);
    EXPECT_EQ(tail.write(Pattern(100, 'c')), 100);
    EXPECT_FALSE(tail.Flush());
    EXPECT_EQ(tail.errorString(), QStringLiteral("disco pieno"));
}

// A filter that writes a page's worth of bytes per page.
class BytesFilter : public TfrExportFilter {
public:
    void EndPage() override
    {
        if (Stream && Stream->write(Pattern(100000, 'p')) != 100000)
            throw EWriteError(QStringLiteral("scrittura rifiutata"));
    }
};

TEST(WriteBufferTest, AnExportReachesItsFileWholeOverAnEarlierOne)
{
    frEngineStart();
    {
        TfrReport report;
        report.ShowProgress = false;
        for (int i = 0; i < 5; ++i)
            report.EMFPages->Add(nullptr);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.bin"));
        {
            QFile earlier(path);
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
            earlier.write(QByteArray(1000000, 'x'));
        }
        BytesFilter filter;
        report.ExportTo(&filter, path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), Pattern(100000, 'p').repeated(5));
    }
    frEngineStop();
}

}  // namespace
