#include "platform/store/Arena.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>

namespace platform::store {

namespace {
constexpr std::size_t FirstBlock = 64 * 1024;
constexpr std::size_t HugePage = 2 * 1024 * 1024;
} // namespace

Arena::~Arena()
{
    for (const Block &block : m_blocks)
        munmap(block.memory, block.size);
}

void Arena::addBlock(std::size_t minimum)
{
    std::size_t size = m_blocks.empty() ? FirstBlock : std::min(m_blocks.back().size * 2, HugePage);
    size = std::max(size, (minimum + FirstBlock - 1) / FirstBlock * FirstBlock);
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
        const std::size_t head = (HugePage - address % HugePage) % HugePage;
        if (head)
            munmap(region, head);
        memory += head;
        const std::size_t tail = mapped - head - size;
        if (tail)
            munmap(memory + size, tail);
        madvise(memory, size, MADV_HUGEPAGE);
    }
    m_blocks.push_back(Block{memory, size});
    m_used = 0;
}

} // namespace platform::store
