#pragma once

#include <cstddef>
#include <vector>

namespace platform::store {

// Memory for the objects of one context: blocks handed out front to back and freed together
// with the context. Objects are never freed one by one (a deleted object stays alive until its
// context goes), so there is no per-object allocation header or free list. Blocks grow from
// 64 KB to 2 MB; the large ones are aligned for transparent huge pages, which spares a graph of
// a million objects tens of thousands of page faults.
class Arena
{
public:
    Arena() = default;
    ~Arena();
    Arena(const Arena &) = delete;
    Arena &operator=(const Arena &) = delete;

    void *allocate(std::size_t size, std::size_t alignment)
    {
        std::size_t start = (m_used + alignment - 1) & ~(alignment - 1);
        if (m_blocks.empty() || start + size > m_blocks.back().size) {
            addBlock(size);
            start = 0;
        }
        m_used = start + size;
        m_allocated += size;
        return m_blocks.back().memory + start;
    }

    std::size_t bytesAllocated() const { return m_allocated; }

    struct Block
    {
        std::byte *memory;
        std::size_t size;
    };

    // Blocks mapped and touched ahead of a large batch of objects. The first touch of fresh
    // memory (the system zeroing it) is a good part of what making a million objects costs;
    // a reserve takes it on any thread, and the arena's own thread hands it over with adopt().
    class Reserve
    {
    public:
        Reserve() = default;
        explicit Reserve(std::size_t bytes);
        ~Reserve();
        Reserve(Reserve &&other) noexcept;
        Reserve &operator=(Reserve &&other) noexcept;

    private:
        friend class Arena;
        std::vector<Block> m_blocks;
    };
    // The reserve's blocks come before any new one; what is still unused goes back to the
    // system with releaseReserve().
    void adopt(Reserve reserve);
    void releaseReserve();

private:
    static Block map(std::size_t size);
    void addBlock(std::size_t minimum);

    std::vector<Block> m_blocks;
    std::vector<Block> m_reserve; // adopted, not used yet
    std::size_t m_used = 0;
    std::size_t m_allocated = 0;
};

} // namespace platform::store
