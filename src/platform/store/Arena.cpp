/*
 * Maps anonymous memory for an arena and gives it back in whole blocks. When the last block is
 * full, addBlock() appends another, taken from the adopted reserve if its last block is large
 * enough, else from map(). adopt() moves ownership out of a Reserve, so each block has one owner
 * to unmap it.
 */
#include "platform/store/Arena.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

namespace platform::store {

namespace {
constexpr std::size_t FirstBlock = 64 * 1024;
constexpr std::size_t HugePage = 2 * 1024 * 1024;
} // namespace

Arena::~Arena()
{
    releaseReserve();
    // No destructors run here; whoever built objects in the blocks destroys them first.
    for (const Block &block : m_blocks)
        munmap(block.memory, block.size);
}

Arena::Reserve::Reserve(std::size_t bytes)
{
    const long page = sysconf(_SC_PAGESIZE);
    try {
        // Rounds up to whole huge pages: 3 MB maps two blocks.
        for (std::size_t mapped = 0; mapped < bytes; mapped += HugePage) {
            m_blocks.push_back(map(HugePage));
            // One write per page makes the system supply it now; volatile keeps the write from
            // being optimised away.
            for (std::size_t at = 0; at < HugePage; at += std::size_t(page))
                static_cast<volatile std::byte *>(m_blocks.back().memory)[at] = std::byte{0};
        }
    } catch (...) {
        // A constructor that throws gets no destructor call.
        for (const Block &block : m_blocks)
            munmap(block.memory, block.size);
        throw;
    }
}

Arena::Reserve::~Reserve()
{
    for (const Block &block : m_blocks)
        munmap(block.memory, block.size);
}

Arena::Reserve::Reserve(Reserve &&other) noexcept : m_blocks(std::exchange(other.m_blocks, {})) {}

Arena::Reserve &Arena::Reserve::operator=(Reserve &&other) noexcept
{
    std::swap(m_blocks, other.m_blocks);
    return *this;
}

void Arena::adopt(Reserve reserve)
{
    m_reserve.insert(m_reserve.end(), reserve.m_blocks.begin(), reserve.m_blocks.end());
    // Otherwise the parameter's destructor would unmap blocks the arena now holds.
    reserve.m_blocks.clear();
}

void Arena::releaseReserve()
{
    for (const Block &block : m_reserve)
        munmap(block.memory, block.size);
    m_reserve.clear();
}

void Arena::addBlock(std::size_t minimum)
{
    if (!m_reserve.empty() && m_reserve.back().size >= minimum) {
        m_blocks.push_back(m_reserve.back());
        m_reserve.pop_back();
        m_used = 0;
        return;
    }
    std::size_t size = m_blocks.empty() ? FirstBlock : std::min(m_blocks.back().size * 2, HugePage);
    // Rounds up to 64 KB steps: 100 KB in an empty arena gets 128 KB.
    size = std::max(size, (minimum + FirstBlock - 1) / FirstBlock * FirstBlock);
    m_blocks.push_back(map(size));
    m_used = 0;
}

Arena::Block Arena::map(std::size_t size)
{
    const bool huge = size % HugePage == 0;
    // Map a huge page more than needed, then give back what lies outside the aligned block.
    // Not zeroed by hand: untouched pages stay unused.
    const std::size_t mapped = huge ? size + HugePage : size;
    void *region
            = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED)
        throw std::bad_alloc();
    auto *memory = static_cast<std::byte *>(region);
    if (huge) {
        const auto address = reinterpret_cast<std::uintptr_t>(region);
        // A region at 5 MB has a head of 1 MB, so the block starts at 6 MB and a 1 MB tail is
        // returned.
        const std::size_t head = (HugePage - address % HugePage) % HugePage;
        if (head)
            munmap(region, head);
        memory += head;
        const std::size_t tail = mapped - head - size;
        if (tail)
            munmap(memory + size, tail);
        madvise(memory, size, MADV_HUGEPAGE);
    }
    return Block{memory, size};
}

} // namespace platform::store
