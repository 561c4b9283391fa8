/*
 * Hands out memory for page records by moving a pointer through large mapped blocks. Allocate maps
 * a new block when the current one is too short, Extend and Trim move the pointer for the newest
 * room only, and Release, which the destructor also runs, unmaps the blocks together.
 */
#include "report/engine/core/FR_PageArena.h"

#include "platform/LargeMemory.h"

#include <algorithm>
#include <new>

namespace {

// A block holds several pages of an ordinary report; a larger room gets a block of its own size.
constexpr qsizetype kBlockSize = qsizetype(8) << 20;

}  // namespace

TfrPageArena::~TfrPageArena() { Release(); }

char* TfrPageArena::Allocate(qsizetype bytes)
{
    // A request for 0 bytes takes one, so it too gets an address of its own.
    bytes = std::max<qsizetype>(bytes, 1);
    // When a new block is mapped, the rest of the old one stays unused.
    if (m_end - m_free < bytes) {
        const auto size = static_cast<qsizetype>(LargeMemory::Rounded(static_cast<size_t>(std::max(bytes, kBlockSize))));
        auto* base = static_cast<char*>(LargeMemory::Map(static_cast<size_t>(size)));
        if (!base)
            throw std::bad_alloc();
        m_blocks.push_back({base, size});
        m_mapped += size;
        m_free = base;
        m_end = base + size;
    }
    char* at = m_free;
    m_free += bytes;
    return at;
}

bool TfrPageArena::Extend(const char* at, qsizetype from, qsizetype to)
{
    if (!at || at + from != m_free || to < from || m_end - at < to)
        return false;
    m_free = const_cast<char*>(at) + to;
    return true;
}

void TfrPageArena::Trim(const char* at, qsizetype from, qsizetype keep)
{
    if (at && at + from == m_free && keep >= 0 && keep <= from)
        m_free = const_cast<char*>(at) + keep;
}

void TfrPageArena::Release()
{
    for (const Block& block : m_blocks)
        LargeMemory::Unmap(block.base, static_cast<size_t>(block.size));
    m_blocks.clear();
    m_free = m_end = nullptr;
    m_mapped = 0;
    ++m_generation;
}
