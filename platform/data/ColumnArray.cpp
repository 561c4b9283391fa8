#include "platform/data/ColumnArray.h"

#include "platform/LargeMemory.h"

#include <cstdlib>
#include <cstring>

namespace ColumnArrayMemory {

void* Grow(void* block, std::size_t oldBytes, std::size_t newBytes, std::size_t keepBytes)
{
    void* grown = nullptr;
    if (newBytes < kMappedFrom) {
        grown = std::realloc(block, newBytes);
    } else if (oldBytes >= kMappedFrom) {
        grown = LargeMemory::Resize(block, oldBytes, newBytes);
    } else {
        // From the heap to a mapped block: the last copy this array makes.
        grown = LargeMemory::Map(newBytes);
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
