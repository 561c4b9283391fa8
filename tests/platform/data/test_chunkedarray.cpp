// The array that data set columns grow in: elements stay where they were put while it grows, and appends, removals
// and copies are right at the borders of its chunks (16, 48, 112, ... elements) and past the chunks that are blocks
// of their own.
#include "platform/data/ChunkedArray.h"

#include <QString>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The first element of each chunk from the second on: 16, 48, 112, 240, ...
std::vector<std::size_t> Borders(std::size_t upTo)
{
    std::vector<std::size_t> borders;
    std::size_t start = 0;
    for (std::size_t k = 0; start + TChunkedArray<int>::ChunkSize(k) < upTo; ++k) {
        start += TChunkedArray<int>::ChunkSize(k);
        borders.push_back(start);
    }
    return borders;
}

QString Text(std::size_t i) { return QStringLiteral("valore %1").arg(i); }

TEST(ChunkedArray, ElementsStayWhereTheyWerePutWhileTheArrayGrows)
{
    TChunkedArray<QString> texts;
    std::vector<const QString*> places;
    const std::size_t count = 5000;
    for (std::size_t i = 0; i < count; ++i) {
        places.push_back(&texts.emplace_back(Text(i)));
        ASSERT_EQ(texts.size(), i + 1);
    }
    ASSERT_GE(texts.capacity(), count);
    for (std::size_t i = 0; i < count; ++i) {
        ASSERT_EQ(&texts[i], places[i]) << i;
        ASSERT_EQ(texts[i], Text(i)) << i;
    }
}

TEST(ChunkedArray, RemovingAndAppendingAtEachBorder)
{
    for (std::size_t border : Borders(3000)) {
        for (std::size_t size : {border - 1, border, border + 1}) {
            TChunkedArray<QString> texts;
            for (std::size_t i = 0; i < size; ++i)
                texts.emplace_back(Text(i));
            // Back over the border and forward again: the new elements take the slots of the removed ones.
            const std::size_t back = std::min<std::size_t>(size, 3);
            for (std::size_t i = 0; i < back; ++i)
                texts.pop_back();
            ASSERT_EQ(texts.size(), size - back);
            for (std::size_t i = size - back; i < size + 2; ++i)
                texts.emplace_back(QStringLiteral("nuovo %1").arg(i));
            ASSERT_EQ(texts.size(), size + 2) << size;
            for (std::size_t i = 0; i < size + 2; ++i) {
                const QString expected = i < size - back ? Text(i) : QStringLiteral("nuovo %1").arg(i);
                ASSERT_EQ(texts[i], expected) << "size " << size << ", element " << i;
            }
        }
    }
}

TEST(ChunkedArray, ReservingMakesRoomWithoutChangingTheElements)
{
    TChunkedArray<int> numbers;
    for (int i = 0; i < 20; ++i)
        numbers.push_back(i * 7);
    numbers.reserve(1000);
    EXPECT_EQ(numbers.size(), 20u);
    EXPECT_GE(numbers.capacity(), 1000u);
    for (int i = 20; i < 1000; ++i)
        numbers.push_back(i * 7);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(numbers[static_cast<std::size_t>(i)], i * 7) << i;
    numbers.reserve(10);  // less than there is: nothing changes
    EXPECT_EQ(numbers.size(), 1000u);
    EXPECT_EQ(numbers[999], 999 * 7);
}

TEST(ChunkedArray, CopiesAreTheirOwnAndMovesLeaveNothingBehind)
{
    TChunkedArray<QString> texts;
    for (std::size_t i = 0; i < 100; ++i)
        texts.emplace_back(Text(i));

    TChunkedArray<QString> copy(texts);
    copy[50] = QStringLiteral("cambiato");
    copy.emplace_back(QStringLiteral("in più"));
    EXPECT_EQ(texts[50], Text(50));
    EXPECT_EQ(texts.size(), 100u);
    EXPECT_EQ(copy.size(), 101u);
    EXPECT_EQ(copy[99], Text(99));

    TChunkedArray<QString> assigned;
    assigned.emplace_back(QStringLiteral("vecchio"));
    assigned = copy;
    EXPECT_EQ(assigned.size(), 101u);
    EXPECT_EQ(assigned[50], QStringLiteral("cambiato"));

    TChunkedArray<QString> moved(std::move(texts));
    EXPECT_TRUE(texts.empty());
    EXPECT_EQ(moved.size(), 100u);
    EXPECT_EQ(moved[17], Text(17));
    texts.emplace_back(QStringLiteral("di nuovo"));  // usable again
    EXPECT_EQ(texts[0], QStringLiteral("di nuovo"));

    moved = std::move(assigned);
    EXPECT_EQ(moved.size(), 101u);
    EXPECT_EQ(moved[100], QStringLiteral("in più"));
    moved.emplace_back(QStringLiteral("dopo lo spostamento"));  // appends where the moved array left off
    EXPECT_EQ(moved[101], QStringLiteral("dopo lo spostamento"));
    EXPECT_EQ(moved[100], QStringLiteral("in più"));

    moved.clear();
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(moved.capacity(), 0u);
}

// Chunks of a megabyte and more are mapped blocks: bytes and doubles past the first megabyte or so.
TEST(ChunkedArray, ChunksThatAreBlocksOfTheirOwn)
{
    TChunkedArray<unsigned char> bytes;
    const std::size_t count = (std::size_t(5) << 20) + 3;
    for (std::size_t i = 0; i < count; ++i)
        bytes.push_back(static_cast<unsigned char>(i * 31));
    for (std::size_t border : Borders(count))
        for (std::size_t i : {border - 1, border})
            ASSERT_EQ(bytes[i], static_cast<unsigned char>(i * 31)) << i;
    ASSERT_EQ(bytes[count - 1], static_cast<unsigned char>((count - 1) * 31));
    bytes.pop_back();
    bytes.push_back(7);
    EXPECT_EQ(bytes[count - 1], 7);

    TChunkedArray<double> numbers;
    numbers.reserve(std::size_t(3) << 20);  // reserved blocks are mapped, not touched
    for (std::size_t i = 0; i < (std::size_t(3) << 20); ++i)
        numbers.push_back(static_cast<double>(i) / 4);
    EXPECT_EQ(numbers[(std::size_t(3) << 20) - 1], static_cast<double>((std::size_t(3) << 20) - 1) / 4);
}

}  // namespace
