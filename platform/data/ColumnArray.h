#pragma once
// The array a data set's column grows in: one block, read by plain indexing, that never copies what it holds once
// it is large. Below a quarter of a megabyte it lives on the heap and grows by realloc; from there on it is a mapped
// block (platform/LargeMemory.h) that grows through the system's page tables: the bytes are not copied, the pages
// already in memory are not faulted in again (a vector that doubles copies everything into fresh pages each time),
// and the system may fault it in as huge pages. Elements are moved as bytes, so they must be relocatable: numbers,
// and QString and QByteArray, which Qt declares so.
#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace ColumnArrayMemory {

// Blocks of at least this many bytes are mapped. A mapped block takes whole granules of two megabytes, and once
// touched may hold them as huge pages: a small data set stays on the heap, a column from 256 KiB on (32,768 numbers)
// costs a few faults instead of one a page.
inline constexpr std::size_t kMappedFrom = std::size_t(256) << 10;

// What a block asked for `bytes` really offers: mapped blocks are whole granules.
std::size_t Usable(std::size_t bytes);

// The block of `oldBytes` at `block` (nullptr and 0 for none) made one of `newBytes`, its first `keepBytes` kept;
// std::bad_alloc when there is no room (the old block is then as it was). `exact`: the caller knows it needs no
// more, so a last granule it would leave mostly empty is not given huge pages.
void* Grow(void* block, std::size_t oldBytes, std::size_t newBytes, std::size_t keepBytes, bool exact);
// Gives back a block of `bytes` that Grow returned.
void Free(void* block, std::size_t bytes);

}  // namespace ColumnArrayMemory

template <class T>
class TColumnArray {
    static_assert(QTypeInfo<T>::isRelocatable, "elements are moved as bytes when the array grows");

public:
    TColumnArray() = default;
    ~TColumnArray() { Release(); }
    TColumnArray(const TColumnArray& other)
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
    TColumnArray& operator=(const TColumnArray& other)
    {
        if (this != &other)
            *this = TColumnArray(other);
        return *this;
    }
    TColumnArray(TColumnArray&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
          m_capacity(std::exchange(other.m_capacity, 0))
    {
    }
    TColumnArray& operator=(TColumnArray&& other) noexcept
    {
        if (this != &other) {
            Release();
            m_data = std::exchange(other.m_data, nullptr);
            m_size = std::exchange(other.m_size, 0);
            m_capacity = std::exchange(other.m_capacity, 0);
        }
        return *this;
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::size_t capacity() const { return m_capacity; }
    T* data() { return m_data; }
    const T* data() const { return m_data; }
    T& operator[](std::size_t i) { return m_data[i]; }
    const T& operator[](std::size_t i) const { return m_data[i]; }

    template <class... Args>
    T& emplace_back(Args&&... args)
    {
        if (m_size == m_capacity)
            Reallocate(m_capacity < 16 ? 16 : m_capacity * 2);
        T* slot = ::new (static_cast<void*>(m_data + m_size)) T(std::forward<Args>(args)...);
        ++m_size;
        return *slot;
    }
    void push_back(const T& value) { emplace_back(value); }
    void pop_back() { m_data[--m_size].~T(); }

    T* begin() { return m_data; }
    T* end() { return m_data + m_size; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_size; }

    // Plain values only (row numbers, text units): these move the elements as bytes without running anything.
    void append(const T* values, std::size_t count)
        requires std::is_trivially_copyable_v<T>
    {
        if (m_size + count > m_capacity)
            Reallocate(std::max(m_size + count, m_capacity < 16 ? std::size_t(16) : m_capacity * 2));
        if (count > 0)
            std::memcpy(static_cast<void*>(m_data + m_size), values, count * sizeof(T));
        m_size += count;
    }
    T* insert(T* at, const T& value)
        requires std::is_trivially_copyable_v<T>
    {
        const auto index = static_cast<std::size_t>(at - m_data);
        const T copy = value;  // may be an element of this array
        if (m_size == m_capacity)
            Reallocate(m_capacity < 16 ? 16 : m_capacity * 2);
        if (index < m_size)
            std::memmove(static_cast<void*>(m_data + index + 1), m_data + index, (m_size - index) * sizeof(T));
        m_data[index] = copy;
        ++m_size;
        return m_data + index;
    }
    T* erase(T* at)
        requires std::is_trivially_copyable_v<T>
    {
        const auto index = static_cast<std::size_t>(at - m_data);
        std::memmove(static_cast<void*>(m_data + index), m_data + index + 1, (m_size - index - 1) * sizeof(T));
        --m_size;
        return m_data + index;
    }

    // The first `count` elements kept, the block too.
    void truncate(std::size_t count)
        requires std::is_trivially_copyable_v<T>
    {
        if (count < m_size)
            m_size = count;
    }

    // Makes room for `count` elements in all.
    void reserve(std::size_t count)
    {
        if (count > m_capacity)
            Reallocate(count, true);
    }

    // No elements and no block.
    void clear() { Release(); }

private:
    void Reallocate(std::size_t capacity, bool exact = false)
    {
        m_data = static_cast<T*>(ColumnArrayMemory::Grow(m_data, m_capacity * sizeof(T), capacity * sizeof(T),
                                                         m_size * sizeof(T), exact));
        m_capacity = ColumnArrayMemory::Usable(capacity * sizeof(T)) / sizeof(T);
    }

    void Release()
    {
        for (std::size_t i = 0; i < m_size; ++i)
            m_data[i].~T();
        ColumnArrayMemory::Free(m_data, m_capacity * sizeof(T));
        m_data = nullptr;
        m_size = m_capacity = 0;
    }

    T* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};
