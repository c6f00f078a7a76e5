#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace platform::store {

// Memory for the objects of one context: fixed-size blocks handed out front to back and freed
// together with the context. Objects are never freed one by one (a deleted object stays alive
// until its context goes), so there is no per-object allocation header or free list.
class Arena
{
public:
    Arena() = default;
    Arena(const Arena &) = delete;
    Arena &operator=(const Arena &) = delete;

    void *allocate(std::size_t size, std::size_t alignment)
    {
        std::size_t start = (m_used + alignment - 1) & ~(alignment - 1);
        if (m_blocks.empty() || start + size > m_blockSize) {
            const std::size_t blockSize = size > BlockSize ? size : BlockSize;
            // Not zeroed: objects are constructed in place, and untouched pages stay unused.
            m_blocks.emplace_back(new std::byte[blockSize]);
            m_blockSize = blockSize;
            start = 0;
        }
        m_used = start + size;
        m_allocated += size;
        return m_blocks.back().get() + start;
    }

    std::size_t bytesReserved() const { return m_blocks.size() * BlockSize; }
    std::size_t bytesAllocated() const { return m_allocated; }

private:
    static constexpr std::size_t BlockSize = 256 * 1024;
    std::vector<std::unique_ptr<std::byte[]>> m_blocks;
    std::size_t m_blockSize = 0;
    std::size_t m_used = 0;
    std::size_t m_allocated = 0;
};

} // namespace platform::store
