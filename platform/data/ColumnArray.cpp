#include "platform/data/ColumnArray.h"

#include "platform/LargeMemory.h"

#include <cstdlib>
#include <cstring>

namespace ColumnArrayMemory {

void* Grow(void* block, std::size_t oldBytes, std::size_t newBytes, std::size_t keepBytes, bool exact)
{
    // Huge pages only for a block of a granule or more: zeroing a huge page costs more than faulting in the few
    // hundred small pages of a column that uses a part of it. Grown by doubling, the array is filling what it asked
    // for: huge pages, worth their rounding to whole granules for the faults they save. Asked an exact size, the
    // array will hold no more: huge pages only when the rounding adds no more than half of what it holds (a data set
    // read from a packet stays as small as its values).
    const bool huge = newBytes >= LargeMemory::kGranule &&
                      (!exact || LargeMemory::Rounded(newBytes) - newBytes <= newBytes / 2);
    void* grown = nullptr;
    if (newBytes < kMappedFrom) {
        grown = std::realloc(block, newBytes);
    } else if (oldBytes >= kMappedFrom) {
        grown = LargeMemory::Resize(block, oldBytes, newBytes, huge);
    } else {
        // From the heap to a mapped block: the last copy this array makes.
        grown = LargeMemory::Map(newBytes, huge);
        if (grown) {
            if (keepBytes > 0)
                std::memcpy(grown, block, keepBytes);
            std::free(block);
        }
    }
    if (!grown)
        throw std::bad_alloc();
    return grown;
}

std::size_t Usable(std::size_t bytes)
{
    return bytes < kMappedFrom ? bytes : LargeMemory::Rounded(bytes);
}

void Free(void* block, std::size_t bytes)
{
    if (bytes >= kMappedFrom)
        LargeMemory::Unmap(block, bytes);
    else
        std::free(block);
}

}  // namespace ColumnArrayMemory
