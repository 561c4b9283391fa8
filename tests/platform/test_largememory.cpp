// Blocks for large growing data: sizes, alignment, zeroed and writable memory, the huge-page hint the system sees.
#include "platform/LargeMemory.h"
#include "tests/support/Mappings.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstring>
#include <sys/mman.h>

#include <gtest/gtest.h>

namespace {

constexpr std::size_t kMiB = std::size_t(1) << 20;

TEST(LargeMemory, SizesRoundUpToWholeGranules)
{
    const struct {
        std::size_t asked, given;
    } cases[] = {
        {0, 2 * kMiB}, {1, 2 * kMiB}, {2 * kMiB - 1, 2 * kMiB}, {2 * kMiB, 2 * kMiB}, {2 * kMiB + 1, 4 * kMiB},
        {9 * kMiB, 10 * kMiB},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LargeMemory::Rounded(c.asked), c.given) << c.asked;
}

QString FlagsOf(const void* address) { return MappingFlags(address); }

// Kilobytes of the mapping at `address` that the system holds in huge pages.
int HugeKbOf(const void* address) { return MappingLine(address, "AnonHugePages:").section(u' ', 0, 0).toInt(); }

TEST(LargeMemory, BlocksAreAlignedZeroedWritableAndMarkedForHugePages)
{
    for (std::size_t bytes : {std::size_t(1), 3 * kMiB, 16 * kMiB}) {
        SCOPED_TRACE(bytes);
        const std::size_t size = LargeMemory::Rounded(bytes);
        auto* block = static_cast<unsigned char*>(LargeMemory::Map(bytes));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % LargeMemory::kGranule, 0u);
        EXPECT_EQ(block[0], 0);
        EXPECT_EQ(block[size / 2], 0);
        EXPECT_EQ(block[size - 1], 0);
        std::memset(block, 0xA5, size);
        EXPECT_EQ(block[size - 1], 0xA5);
        const QString flags = FlagsOf(block);
        if (!flags.isEmpty()) {
            EXPECT_TRUE(flags.split(u' ').contains(QStringLiteral("hg"))) << flags.toStdString();
        }
        LargeMemory::Unmap(block, bytes);
    }
}

// A block asked not to be marked is not, and marks follow what each growth asks, over the whole block.
TEST(LargeMemory, BlocksMarkedOrNotAsAsked)
{
    const struct {
        bool huge, grownHuge;
    } cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    auto expectMarked = [](const void* block, bool huge) {
        const QStringList flags = FlagsOf(block).split(u' ');
        if (flags.size() < 2)
            return;  // no account of the mappings to read
        EXPECT_EQ(flags.contains(QStringLiteral("hg")), huge) << flags.join(u' ').toStdString();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "marked " << c.huge << ", grown marked " << c.grownHuge);
        auto* block = static_cast<unsigned char*>(LargeMemory::Map(3 * kMiB, c.huge));
        ASSERT_NE(block, nullptr);
        expectMarked(block, c.huge);
        block[3 * kMiB - 1] = 9;
        auto* grown = static_cast<unsigned char*>(LargeMemory::Resize(block, 3 * kMiB, 9 * kMiB, c.grownHuge));
        ASSERT_NE(grown, nullptr);
        EXPECT_EQ(grown[3 * kMiB - 1], 9);
        for (std::size_t at = 0; at < 10 * kMiB; at += LargeMemory::kGranule)
            expectMarked(grown + at, c.grownHuge);
        LargeMemory::Unmap(grown, 9 * kMiB);
    }
}

// A block grown keeps what it holds, zero-fills what it gains and stays marked and aligned, in place or moved; huge
// pages it had before a move it still has after.
TEST(LargeMemory, ResizedBlocksKeepTheirBytes)
{
    std::size_t bytes = 3 * kMiB;
    auto* block = static_cast<unsigned char*>(LargeMemory::Map(bytes));
    ASSERT_NE(block, nullptr);
    for (std::size_t i = 0; i < LargeMemory::Rounded(bytes); ++i)
        block[i] = static_cast<unsigned char>(i * 7);
    // Another mapping right after the block: growing has to move it.
    void* wall = mmap(block + LargeMemory::Rounded(bytes), 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE,
                      -1, 0);
    ASSERT_NE(wall, MAP_FAILED);
    int hugeKb = HugeKbOf(block);
    for (std::size_t grown : {5 * kMiB, 20 * kMiB, 20 * kMiB + 1}) {
        SCOPED_TRACE(grown);
        auto* resized = static_cast<unsigned char*>(LargeMemory::Resize(block, bytes, grown));
        ASSERT_NE(resized, nullptr);
        if (grown == 5 * kMiB) {
            EXPECT_NE(resized, block);
        }
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(resized) % LargeMemory::kGranule, 0u);
        EXPECT_GE(HugeKbOf(resized), hugeKb);
        for (std::size_t i = 0; i < 4 * kMiB; i += 4093)
            ASSERT_EQ(resized[i], static_cast<unsigned char>(i * 7)) << i;
        ASSERT_EQ(resized[4 * kMiB - 1], static_cast<unsigned char>((4 * kMiB - 1) * 7));
        for (std::size_t i = LargeMemory::Rounded(bytes); i < LargeMemory::Rounded(grown); i += 4093)
            ASSERT_EQ(resized[i], 0) << i;
        resized[LargeMemory::Rounded(grown) - 1] = 1;
        const QString flags = FlagsOf(resized + LargeMemory::Rounded(grown) - 1);
        if (!flags.isEmpty()) {
            EXPECT_TRUE(flags.split(u' ').contains(QStringLiteral("hg"))) << flags.toStdString();
        }
        // Whatever it holds in whole granules now: the next move must keep them.
        for (std::size_t i = LargeMemory::Rounded(bytes); i < LargeMemory::Rounded(grown); i += 4096)
            resized[i] = 0;
        hugeKb = HugeKbOf(resized);
        block = resized;
        bytes = grown;
    }
    EXPECT_EQ(LargeMemory::Resize(block, bytes, kMiB), block);  // smaller: as it is
    LargeMemory::Unmap(block, bytes);
    munmap(wall, 4096);
}

}  // namespace
