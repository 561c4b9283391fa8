#include "platform/data/ChunkedArray.h"

#include "platform/LargeMemory.h"

namespace ChunkedArrayMemory {

namespace {

// Chunks from half a granule up get blocks of their own: a chunk is allocated when the ones before it are full, so
// the array already holds about as much as the chunk, and what a block adds over the chunk stays small beside it.
bool OwnBlock(std::size_t bytes) { return bytes >= LargeMemory::kGranule / 2; }

}  // namespace

void* Allocate(std::size_t bytes)
{
    if (!OwnBlock(bytes))
        return ::operator new(bytes);
    void* block = LargeMemory::Map(bytes);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void Free(void* chunk, std::size_t bytes)
{
    if (!OwnBlock(bytes))
        ::operator delete(chunk);
    else
        LargeMemory::Unmap(chunk, bytes);
}

}  // namespace ChunkedArrayMemory
