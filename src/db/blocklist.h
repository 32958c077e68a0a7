/*
 * Stores elements in separately allocated blocks of 4096 and finds one by splitting its index into
 * block number and slot. The first m_size slots, counted across the blocks in order, hold live
 * objects; the rest is raw memory. Appending constructs in place and clear() destroys, so both
 * must keep to that boundary.
 */
#pragma once
// A sequence that grows in blocks of fixed size. Appending never moves what it
// already holds: a result of a hundred thousand values is not copied again
// each time it outgrows its memory, and no fresh memory is touched for copies.

#include <cstddef>
#include <memory>
#include <new>
#include <QtGlobal>
#include <utility>
#include <vector>

template <typename T> class BlockList
{
public:
    BlockList() = default;
    // Delegates to the default constructor first, so the destructor frees the finished part when
    // copying an element throws.
    BlockList(const BlockList &other) : BlockList()
    {
        reserve(other.m_size);
        for (qsizetype i = 0; i < other.m_size; ++i)
            emplace_back(other[i]);
    }
    BlockList(BlockList &&other) noexcept
        : m_blocks(std::move(other.m_blocks)), m_size(std::exchange(other.m_size, 0))
    {
    }
    // The parameter is already a copy or a moved list; the old content goes away with it.
    BlockList &operator=(BlockList other) noexcept
    {
        std::swap(m_blocks, other.m_blocks);
        std::swap(m_size, other.m_size);
        return *this;
    }
    ~BlockList() { clear(); }

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    // Index 5000 is block 1, slot 904. The index is not checked.
    const T &operator[](qsizetype i) const { return m_blocks[std::size_t(i >> kShift)][i & kMask]; }
    T &operator[](qsizetype i) { return m_blocks[std::size_t(i >> kShift)][i & kMask]; }

    // Makes room for block pointers, not elements: 5000 elements need 2.
    void reserve(qsizetype n) { m_blocks.reserve(std::size_t((n + kMask) >> kShift)); }

    template <typename... Args> T &emplace_back(Args &&...args)
    {
        const std::size_t block = std::size_t(m_size >> kShift);
        if (block == m_blocks.size()) {
            // Growing the pointer table first means push_back cannot throw and leak the new block.
            m_blocks.reserve(m_blocks.size() + 1);
            m_blocks.push_back(std::allocator<T>().allocate(kBlockSize));
        }
        T *slot = m_blocks[block] + (m_size & kMask);
        new (slot) T(std::forward<Args>(args)...);
        // Counted after construction, so a throwing constructor leaves the slot unused for the
        // next append.
        ++m_size;
        return *slot;
    }
    void push_back(const T &value) { emplace_back(value); }
    void push_back(T &&value) { emplace_back(std::move(value)); }

    void clear()
    {
        for (qsizetype i = 0; i < m_size; ++i)
            (*this)[i].~T();
        for (T *block : m_blocks)
            std::allocator<T>().deallocate(block, kBlockSize);
        m_blocks.clear();
        m_size = 0;
    }

private:
    static constexpr int kShift = 12;
    static constexpr qsizetype kBlockSize = qsizetype(1) << kShift;
    static constexpr qsizetype kMask = kBlockSize - 1;

    std::vector<T *> m_blocks;
    qsizetype m_size = 0;
};
