#pragma once
// An array that grows without moving what it holds: its elements lie in chunks of 16, 32, 64, ... elements, each
// twice the one before, so that a column of a data set grows by one allocation now and then and never copies
// (a vector that doubles copies everything and faults in fresh pages at each step). Element i lies in chunk
// bit_width(i + 16) - 5, at an offset that one subtraction gives. Chunks of a megabyte and more are blocks of
// their own (platform/LargeMemory.h).
#include <bit>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace ChunkedArrayMemory {

// A chunk of `bytes` (suitably aligned for any element); std::bad_alloc when there is no room.
void* Allocate(std::size_t bytes);
// Gives back a chunk that Allocate returned for the same `bytes`.
void Free(void* chunk, std::size_t bytes);

}  // namespace ChunkedArrayMemory

template <class T>
class TChunkedArray {
public:
    TChunkedArray() = default;
    ~TChunkedArray() { Release(); }
    TChunkedArray(const TChunkedArray& other)
    {
        try {
            reserve(other.m_size);
            for (std::size_t i = 0; i < other.m_size; ++i)
                emplace_back(other[i]);
        } catch (...) {
            Release();  // the destructor does not run for an object never made
            throw;
        }
    }
    TChunkedArray& operator=(const TChunkedArray& other)
    {
        if (this != &other)
            *this = TChunkedArray(other);
        return *this;
    }
    TChunkedArray(TChunkedArray&& other) noexcept { Take(other); }
    TChunkedArray& operator=(TChunkedArray&& other) noexcept
    {
        if (this != &other) {
            Release();
            Take(other);
        }
        return *this;
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::size_t capacity() const { return CapacityOf(m_chunks.size()); }

    T& operator[](std::size_t i)
    {
        const Place p = PlaceOf(i);
        return m_chunks[p.chunk][p.offset];
    }
    const T& operator[](std::size_t i) const
    {
        const Place p = PlaceOf(i);
        return m_chunks[p.chunk][p.offset];
    }

    template <class... Args>
    T& emplace_back(Args&&... args)
    {
        if (m_tail == m_tailEnd)
            FindTail();
        T* slot = ::new (static_cast<void*>(m_tail)) T(std::forward<Args>(args)...);
        ++m_tail;
        ++m_size;
        return *slot;
    }
    void push_back(const T& value) { emplace_back(value); }
    // Removes the last element (its chunk stays for the next one).
    void pop_back()
    {
        --m_size;
        (*this)[m_size].~T();
        m_tail = m_tailEnd = nullptr;  // found again by the next append
    }

    // Makes room for `count` elements in all (their chunks allocated; nothing is constructed or moved).
    void reserve(std::size_t count)
    {
        while (capacity() < count)
            AddChunk();
    }

    // No elements and no chunks.
    void clear() { Release(); }

    // Element count of chunk `k`.
    static constexpr std::size_t ChunkSize(std::size_t k) { return kFirst << k; }

private:
    static constexpr unsigned kFirstBits = 4;
    static constexpr std::size_t kFirst = std::size_t(1) << kFirstBits;

    struct Place {
        std::size_t chunk;
        std::size_t offset;
    };
    static Place PlaceOf(std::size_t i)
    {
        const std::size_t j = i + kFirst;
        const unsigned top = static_cast<unsigned>(std::bit_width(j)) - 1;
        return {top - kFirstBits, j - (std::size_t(1) << top)};
    }
    // Elements held by the first `chunks` chunks.
    static constexpr std::size_t CapacityOf(std::size_t chunks) { return (kFirst << chunks) - kFirst; }

    void AddChunk()
    {
        const std::size_t k = m_chunks.size();
        m_chunks.reserve(k + 1);  // so that a failure below leaves nothing half done
        m_chunks.push_back(static_cast<T*>(ChunkedArrayMemory::Allocate(ChunkSize(k) * sizeof(T))));
    }

    // Points the tail at the slot of element m_size and the end of its chunk, adding the chunk when it is not there.
    void FindTail()
    {
        if (m_size == capacity())
            AddChunk();
        const Place p = PlaceOf(m_size);
        m_tail = m_chunks[p.chunk] + p.offset;
        m_tailEnd = m_chunks[p.chunk] + ChunkSize(p.chunk);
    }

    void Take(TChunkedArray& other)
    {
        m_chunks = std::exchange(other.m_chunks, {});
        m_size = std::exchange(other.m_size, 0);
        m_tail = std::exchange(other.m_tail, nullptr);
        m_tailEnd = std::exchange(other.m_tailEnd, nullptr);
    }

    void Release()
    {
        if constexpr (!std::is_trivially_destructible_v<T>)
            for (std::size_t i = 0; i < m_size; ++i)
                (*this)[i].~T();
        for (std::size_t k = 0; k < m_chunks.size(); ++k)
            ChunkedArrayMemory::Free(m_chunks[k], ChunkSize(k) * sizeof(T));
        m_chunks.clear();
        m_size = 0;
        m_tail = m_tailEnd = nullptr;
    }

    std::vector<T*> m_chunks;
    std::size_t m_size = 0;
    T* m_tail = nullptr;     // where the next element goes
    T* m_tailEnd = nullptr;  // the end of the chunk m_tail lies in
};
