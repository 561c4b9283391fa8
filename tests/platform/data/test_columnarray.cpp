// The array that data set columns grow in: what it holds survives each growth (on the heap, the move to a mapped
// block, the mapped block grown further), and appends, inserts, removals and copies are right where it grows.
#include "platform/data/ColumnArray.h"
#include "platform/LargeMemory.h"
#include "tests/support/Mappings.h"

#include <QString>

#include <gtest/gtest.h>

#include <vector>

namespace {

QString Text(std::size_t i) { return QStringLiteral("valore %1").arg(i); }

// Sizes at which an array of `elementBytes` grows: 16, 32, 64, ... elements, up past a few megabytes.
std::vector<std::size_t> GrowthPoints(std::size_t elementBytes)
{
    std::vector<std::size_t> points;
    for (std::size_t n = 16; n * elementBytes < (std::size_t(6) << 20); n *= 2)
        points.push_back(n);
    return points;
}

// A column of a few hundred kilobytes stays in ordinary pages (a huge page would be zeroed whole for it); from a
// granule on, the block is marked for huge pages.
TEST(ColumnArray, HugePagesOnlyForBlocksOfAGranuleOrMore)
{
    TColumnArray<int> column;
    auto marked = [&] { return MappingFlags(column.data()).split(u' ').contains(QStringLiteral("hg")); };
    while (column.size() * sizeof(int) < ColumnArrayMemory::kMappedFrom * 2)
        column.push_back(static_cast<int>(column.size()));
    if (MappingFlags(column.data()).isEmpty())
        GTEST_SKIP() << "no account of the mappings to read";
    EXPECT_FALSE(marked());
    while (column.size() * sizeof(int) < LargeMemory::kGranule * 2)
        column.push_back(static_cast<int>(column.size()));
    EXPECT_TRUE(marked());
    for (std::size_t i = 0; i < column.size(); ++i)
        ASSERT_EQ(column[i], static_cast<int>(i));
}

TEST(ColumnArray, ValuesSurviveEveryGrowth)
{
    TColumnArray<QString> texts;
    TColumnArray<double> numbers;
    TColumnArray<unsigned char> bytes;
    const std::size_t count = 300000;  // texts to 12 MiB, numbers to 4 MiB: mapped and grown as mapped blocks
    for (std::size_t i = 0; i < count; ++i) {
        texts.emplace_back(Text(i));
        numbers.push_back(static_cast<double>(i) / 4);
        bytes.push_back(static_cast<unsigned char>(i * 31));
    }
    ASSERT_EQ(texts.size(), count);
    ASSERT_GE(texts.capacity() * sizeof(QString), ColumnArrayMemory::kMappedFrom);
    for (std::size_t i = 0; i < count; ++i) {
        ASSERT_EQ(texts[i], Text(i)) << i;
        ASSERT_EQ(numbers[i], static_cast<double>(i) / 4) << i;
        ASSERT_EQ(bytes[i], static_cast<unsigned char>(i * 31)) << i;
    }
}

TEST(ColumnArray, RemovingAndAppendingWhereTheArrayGrows)
{
    for (std::size_t point : GrowthPoints(sizeof(QString))) {
        for (std::size_t size : {point - 1, point, point + 1}) {
            TColumnArray<QString> texts;
            for (std::size_t i = 0; i < size; ++i)
                texts.emplace_back(Text(i));
            // Back over the growth point and forward again: the new elements take the places of the removed ones.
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

// Row numbers inserted and erased at the front, inside and at the end, on both sides of each growth point (the move
// off the heap included), hold what a vector holds after the same steps; cut short, they keep their block.
TEST(ColumnArray, InsertsErasesAndAppendsMatchAVector)
{
    for (std::size_t point : GrowthPoints(sizeof(int))) {
        for (std::size_t size : {point - 1, point}) {
            TColumnArray<int> rows;
            std::vector<int> expected;
            for (std::size_t i = 0; i < size; ++i) {
                rows.push_back(static_cast<int>(i));
                expected.push_back(static_cast<int>(i));
            }
            const std::size_t places[] = {0, size / 2, size};
            for (std::size_t at : places) {
                rows.insert(rows.begin() + at, -static_cast<int>(at) - 1);
                expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), -static_cast<int>(at) - 1);
            }
            rows.insert(rows.begin() + 1, rows[0]);  // an element of the array itself, as it may grow
            expected.insert(expected.begin() + 1, expected[0]);
            const int more[] = {7, 8, 9};
            rows.append(more, 3);
            expected.insert(expected.end(), more, more + 3);
            rows.erase(rows.begin());
            expected.erase(expected.begin());
            rows.erase(rows.begin() + rows.size() / 2);
            expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(expected.size() / 2));
            rows.erase(rows.end() - 1);
            expected.pop_back();
            ASSERT_EQ(std::vector<int>(rows.begin(), rows.end()), expected) << "size " << size;
            // Cut short, the array keeps its block and fills it again in place.
            const int* block = rows.data();
            rows.truncate(2);
            rows.push_back(42);
            EXPECT_EQ(rows.data(), block);
            ASSERT_EQ(rows.size(), 3u);
            EXPECT_EQ(rows[1], expected[1]);
            EXPECT_EQ(rows[2], 42);
        }
    }
}

TEST(ColumnArray, ReservingMakesRoomWithoutChangingTheElements)
{
    for (std::size_t room : {std::size_t(1000), std::size_t(1) << 20}) {  // on the heap, and a mapped block
        TColumnArray<int> numbers;
        for (int i = 0; i < 20; ++i)
            numbers.push_back(i * 7);
        numbers.reserve(room);
        EXPECT_EQ(numbers.size(), 20u);
        EXPECT_GE(numbers.capacity(), room);
        const int* before = numbers.data();
        for (int i = 20; i < static_cast<int>(room); ++i)
            numbers.push_back(i * 7);
        EXPECT_EQ(numbers.data(), before);  // the room was there: nothing moved
        for (int i = 0; i < static_cast<int>(room); ++i)
            ASSERT_EQ(numbers[static_cast<std::size_t>(i)], i * 7) << i;
        numbers.reserve(10);  // less than there is: nothing changes
        EXPECT_EQ(numbers.size(), room);
        EXPECT_EQ(numbers[room - 1], static_cast<int>(room - 1) * 7);
    }
}

TEST(ColumnArray, CopiesAreTheirOwnAndMovesLeaveNothingBehind)
{
    TColumnArray<QString> texts;
    for (std::size_t i = 0; i < 100; ++i)
        texts.emplace_back(Text(i));

    TColumnArray<QString> copy(texts);
    copy[50] = QStringLiteral("cambiato");
    copy.emplace_back(QStringLiteral("in più"));
    EXPECT_EQ(texts[50], Text(50));
    EXPECT_EQ(texts.size(), 100u);
    EXPECT_EQ(copy.size(), 101u);
    EXPECT_EQ(copy[99], Text(99));

    TColumnArray<QString> assigned;
    assigned.emplace_back(QStringLiteral("vecchio"));
    assigned = copy;
    EXPECT_EQ(assigned.size(), 101u);
    EXPECT_EQ(assigned[50], QStringLiteral("cambiato"));

    TColumnArray<QString> moved(std::move(texts));
    EXPECT_TRUE(texts.empty());
    EXPECT_EQ(moved.size(), 100u);
    EXPECT_EQ(moved[17], Text(17));
    texts.emplace_back(QStringLiteral("di nuovo"));  // usable again
    EXPECT_EQ(texts[0], QStringLiteral("di nuovo"));

    moved = std::move(assigned);
    EXPECT_EQ(moved.size(), 101u);
    EXPECT_EQ(moved[100], QStringLiteral("in più"));
    moved.emplace_back(QStringLiteral("dopo lo spostamento"));
    EXPECT_EQ(moved[101], QStringLiteral("dopo lo spostamento"));

    moved.clear();
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(moved.capacity(), 0u);
}

}  // namespace
