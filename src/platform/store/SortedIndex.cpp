#include "platform/store/SortedIndex.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace platform::store {

bool SortedIndex::less(const ManagedObject *a, const ManagedObject *b) const
{
    const double ka = m_key(a);
    const double kb = m_key(b);
    if (ka != kb)
        return ka < kb;
    return std::less<const ManagedObject *>()(a, b);
}

void SortedIndex::build(std::vector<std::pair<double, ManagedObject *>> keyed)
{
    m_blocks.clear();
    std::erase_if(keyed, [](const auto &entry) { return std::isnan(entry.first); });
    const auto byKey = [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first < b.first
                                  : std::less<const ManagedObject *>()(a.second, b.second);
    };
    if (!std::is_sorted(keyed.begin(), keyed.end(), byKey))
        std::sort(keyed.begin(), keyed.end(), byKey);
    m_size = keyed.size();
    // Blocks start with BlockTarget entries and split at twice that; only the blocks that
    // receive insertions grow beyond their first allocation.
    for (std::size_t i = 0; i < keyed.size(); i += BlockTarget) {
        const std::size_t end = std::min(keyed.size(), i + BlockTarget);
        Block block;
        block.reserve(end - i);
        for (std::size_t j = i; j < end; ++j)
            block.push_back(keyed[j].second);
        m_blocks.push_back(std::move(block));
    }
}

std::size_t SortedIndex::blockFor(double key, const ManagedObject *object) const
{
    // The first block whose last entry is not less than (key, object); else the last block.
    const auto it = std::partition_point(m_blocks.begin(), m_blocks.end(), [&](const Block &b) {
        const ManagedObject *last = b.back();
        const double k = m_key(last);
        return k != key ? k < key : std::less<const ManagedObject *>()(last, object);
    });
    if (it == m_blocks.end())
        return m_blocks.size() - 1;
    return std::size_t(it - m_blocks.begin());
}

void SortedIndex::insert(ManagedObject *object)
{
    const double key = m_key(object);
    if (std::isnan(key))
        return;
    ++m_size;
    if (m_blocks.empty()) {
        m_blocks.emplace_back().push_back(object);
        return;
    }
    const std::size_t b = blockFor(key, object);
    Block &block = m_blocks[b];
    block.insert(std::lower_bound(block.begin(), block.end(), object,
                                  [this](const ManagedObject *x, const ManagedObject *y) {
                                      return less(x, y);
                                  }),
                 object);
    if (block.size() >= 2 * BlockTarget) {
        Block upper(block.begin() + std::ptrdiff_t(BlockTarget), block.end());
        block.resize(BlockTarget);
        upper.reserve(BlockTarget);
        m_blocks.insert(m_blocks.begin() + std::ptrdiff_t(b) + 1, std::move(upper));
    }
}

void SortedIndex::remove(ManagedObject *object)
{
    const double key = m_key(object);
    if (std::isnan(key) || m_blocks.empty())
        return;
    const std::size_t b = blockFor(key, object);
    Block &block = m_blocks[b];
    const auto it = std::lower_bound(
            block.begin(), block.end(), object,
            [this](const ManagedObject *x, const ManagedObject *y) { return less(x, y); });
    if (it == block.end() || *it != object)
        return;
    block.erase(it);
    --m_size;
    if (block.empty())
        m_blocks.erase(m_blocks.begin() + std::ptrdiff_t(b));
}

void SortedIndex::removeIf(const std::function<bool(const ManagedObject *)> &gone)
{
    for (Block &block : m_blocks) {
        const std::size_t before = block.size();
        std::erase_if(block, gone);
        m_size -= before - block.size();
    }
    std::erase_if(m_blocks, [](const Block &b) { return b.empty(); });
}

void SortedIndex::forEachInRange(double from, double to,
                                 const std::function<void(ManagedObject *)> &visit) const
{
    if (m_blocks.empty() || !(from <= to))
        return;
    auto block = std::partition_point(m_blocks.begin(), m_blocks.end(),
                                      [&](const Block &b) { return m_key(b.back()) < from; });
    if (block == m_blocks.end())
        return;
    auto it = std::partition_point(block->begin(), block->end(),
                                   [&](const ManagedObject *o) { return m_key(o) < from; });
    for (; block != m_blocks.end(); ++block, it = block != m_blocks.end() ? block->begin() : it) {
        for (; it != block->end(); ++it) {
            if (m_key(*it) > to)
                return;
            visit(*it);
        }
    }
}

std::size_t SortedIndex::memoryUsage() const
{
    std::size_t bytes = m_blocks.capacity() * sizeof(Block);
    for (const Block &b : m_blocks)
        bytes += b.capacity() * sizeof(ManagedObject *);
    return bytes;
}

} // namespace platform::store
