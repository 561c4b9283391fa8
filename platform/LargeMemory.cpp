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

void* Map(std::size_t bytes)
{
    const std::size_t size = Rounded(bytes);
    // Mapped a granule larger, then trimmed to an aligned block: huge pages need the alignment.
    const std::size_t span = size + kGranule;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kGranule - 1) & ~(static_cast<std::uintptr_t>(kGranule) - 1);
    if (aligned > start)
        munmap(raw, aligned - start);
    if (const std::size_t tail = start + span - (aligned + size); tail > 0)
        munmap(reinterpret_cast<void*>(aligned + size), tail);
    void* block = reinterpret_cast<void*>(aligned);
    // Only a hint: where the system offers no huge pages the block stays ordinary memory.
    madvise(block, size, MADV_HUGEPAGE);
    return block;
}

void* Resize(void* block, std::size_t oldBytes, std::size_t newBytes)
{
    const std::size_t oldSize = Rounded(oldBytes), newSize = Rounded(newBytes);
    if (newSize <= oldSize)
        return block;
    void* moved = mremap(block, oldSize, newSize, MREMAP_MAYMOVE);
    if (moved == MAP_FAILED)
        return nullptr;
    madvise(moved, newSize, MADV_HUGEPAGE);
    return moved;
}

void Unmap(void* block, std::size_t bytes)
{
    if (block)
        munmap(block, Rounded(bytes));
}

}  // namespace LargeMemory
