#include "platform/LargeMemory.h"

#include <cstdint>
#include <sys/mman.h>

namespace LargeMemory {

std::size_t Rounded(std::size_t bytes)
{
    if (bytes == 0)
        return kGranule;
    return (bytes + kGranule - 1) / kGranule * kGranule;
}

namespace {

// `size` bytes of fresh address space aligned on the granule, with the protection asked; nullptr when there is none.
void* MapAligned(std::size_t size, int protection, int extraFlags)
{
    // Mapped a granule larger, then trimmed to an aligned block: huge pages need the alignment.
    const std::size_t span = size + kGranule;
    void* raw = mmap(nullptr, span, protection, MAP_PRIVATE | MAP_ANONYMOUS | extraFlags, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kGranule - 1) & ~(static_cast<std::uintptr_t>(kGranule) - 1);
    if (aligned > start)
        munmap(raw, aligned - start);
    if (const std::size_t tail = start + span - (aligned + size); tail > 0)
        munmap(reinterpret_cast<void*>(aligned + size), tail);
    return reinterpret_cast<void*>(aligned);
}

}  // namespace

void* Map(std::size_t bytes, bool huge)
{
    const std::size_t size = Rounded(bytes);
    void* block = MapAligned(size, PROT_READ | PROT_WRITE, 0);
    // Only a hint: where the system offers no huge pages the block stays ordinary memory.
    if (block && huge)
        madvise(block, size, MADV_HUGEPAGE);
    return block;
}

void* Resize(void* block, std::size_t oldBytes, std::size_t newBytes, bool huge)
{
    const std::size_t oldSize = Rounded(oldBytes), newSize = Rounded(newBytes);
    if (newSize <= oldSize)
        return block;
    // In place where the address space after the block is free; else moved onto an aligned reservation (an
    // address the system picked itself would lose the alignment, and the huge pages with it).
    void* grown = mremap(block, oldSize, newSize, 0);
    if (grown == MAP_FAILED) {
        void* target = MapAligned(newSize, PROT_NONE, MAP_NORESERVE);
        if (!target)
            return nullptr;
        grown = mremap(block, oldSize, newSize, MREMAP_MAYMOVE | MREMAP_FIXED, target);
        if (grown == MAP_FAILED) {
            munmap(target, newSize);
            return nullptr;
        }
    }
    madvise(grown, newSize, huge ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
    return grown;
}

void Unmap(void* block, std::size_t bytes)
{
    if (block)
        munmap(block, Rounded(bytes));
}

}  // namespace LargeMemory
