#include "platform/data/ChunkedArray.h"

#include "platform/LargeMemory.h"

namespace ChunkedArrayMemory {

void* Allocate(std::size_t bytes)
{
    // Only chunks that fill a granule get one: a smaller chunk in a block of its own would waste the rest.
    if (bytes < LargeMemory::kGranule)
        return ::operator new(bytes);
    void* block = LargeMemory::Map(bytes);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void Free(void* chunk, std::size_t bytes)
{
    if (bytes < LargeMemory::kGranule)
        ::operator delete(chunk);
    else
        LargeMemory::Unmap(chunk, bytes);
}

}  // namespace ChunkedArrayMemory
