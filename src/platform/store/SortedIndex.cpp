/*
 * Every lookup narrows to one block by binary search over the blocks' last entries, then searches
 * inside that block. Changes keep one maximum per block in m_blockReach up to date; when a block
 * is added or dropped, the max-tree above it is only marked stale, and the next overlap query that
 * needs it builds it again. No block is ever left empty, which the calls to back() rely on. That
 * query writes mutable members although it is const, so two threads must not run it on one index
 * at once.
 */
#include "platform/store/SortedIndex.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace platform::store {

namespace {

// The neutral value for max: it stands for a block whose reaches are all nil and fills the unused
// leaves of the tree.
constexpr double noReach = -std::numeric_limits<double>::infinity();

} // namespace

// A strict order only without NaN keys, which build and insert keep out. std::less orders
// unrelated pointers consistently, which the built-in < does not promise.
bool SortedIndex::less(const Entry &a, const Entry &b)
{
    if (a.key != b.key)
        return a.key < b.key;
    return std::less<const ManagedObject *>()(a.object, b.object);
}

SortedIndex::Block::const_iterator SortedIndex::find(const Block &block, const Entry &entry)
{
    const auto it = std::lower_bound(block.begin(), block.end(), entry, less);
    // When the entry is absent, lower_bound stops at the next greater one or at the end, so the
    // pointer has to be compared too.
    return it != block.end() && it->object == entry.object ? it : block.end();
}

void SortedIndex::build(std::vector<std::pair<double, ManagedObject *>> keyed)
{
    m_blocks.clear();
    // Must come before the sort: a NaN compares false with everything and would break the
    // ordering.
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
        // 1200 entries, for example, become blocks of 512, 512 and 176.
        const std::size_t end = std::min(keyed.size(), i + BlockTarget);
        Block block;
        block.reserve(end - i);
        for (std::size_t j = i; j < end; ++j)
            block.push_back({keyed[j].first, keyed[j].second});
        m_blocks.push_back(std::move(block));
    }
    recomputeAllReaches();
}

// Needs at least one block, since size() - 1 would wrap around otherwise. With blocks ending at
// keys 10, 20 and 30, key 15 goes to the second and key 40 to the third.
std::size_t SortedIndex::blockFor(const Entry &entry) const
{
    // The first block whose last entry is not less than the entry; else the last block.
    const auto it = std::partition_point(m_blocks.begin(), m_blocks.end(),
                                         [&](const Block &b) { return less(b.back(), entry); });
    if (it == m_blocks.end())
        return m_blocks.size() - 1;
    return std::size_t(it - m_blocks.begin());
}

// The object must not be in the index yet: nothing here looks for an existing entry.
void SortedIndex::insert(ManagedObject *object)
{
    const double key = m_key(object);
    if (std::isnan(key))
        return;
    const Entry entry{key, object};
    ++m_size;
    if (m_blocks.empty()) {
        m_blocks.emplace_back().push_back(entry);
        if (m_reach) {
            m_blockReach.assign(1, noReach);
            // Cleared before setBlockReach, which would otherwise write into a tree laid out for
            // other blocks.
            m_reachTreeValid = false;
            setBlockReach(0, reachOf(m_blocks[0]));
        }
        return;
    }
    const std::size_t b = blockFor(entry);
    Block &block = m_blocks[b];
    block.insert(std::lower_bound(block.begin(), block.end(), entry, less), entry);
    // At 1024 entries the block becomes two of 512, so each half can take another 512 insertions
    // before it splits.
    if (block.size() >= 2 * BlockTarget) {
        Block upper(block.begin() + std::ptrdiff_t(BlockTarget), block.end());
        block.resize(BlockTarget);
        upper.reserve(BlockTarget);
        // This may move the blocks in memory, so `block` must not be used afterwards; the code
        // below indexes m_blocks again.
        m_blocks.insert(m_blocks.begin() + std::ptrdiff_t(b) + 1, std::move(upper));
        if (m_reach) {
            m_blockReach.insert(m_blockReach.begin() + std::ptrdiff_t(b) + 1, noReach);
            m_reachTreeValid = false;
            setBlockReach(b, reachOf(m_blocks[b]));
            setBlockReach(b + 1, reachOf(m_blocks[b + 1]));
        }
    } else if (m_reach) {
        // A new entry can only raise the maximum, so no rescan is needed. A NaN reach fails the
        // comparison and changes nothing.
        const double reach = m_reach(object);
        if (reach > m_blockReach[b])
            setBlockReach(b, reach);
    }
}

void SortedIndex::remove(ManagedObject *object)
{
    const double key = m_key(object);
    if (std::isnan(key) || m_blocks.empty())
        return;
    const Entry entry{key, object};
    const std::size_t b = blockFor(entry);
    Block &block = m_blocks[b];
    const auto it = find(block, entry);
    if (it == block.end())
        return;
    block.erase(it);
    --m_size;
    if (block.empty()) {
        // Blocks are dropped only once empty and never merged, so a block may stay small after
        // many removals.
        m_blocks.erase(m_blocks.begin() + std::ptrdiff_t(b));
        if (m_reach) {
            m_blockReach.erase(m_blockReach.begin() + std::ptrdiff_t(b));
            m_reachTreeValid = false;
        }
    } else if (m_reach && m_reach(object) >= m_blockReach[b]) {
        // It may have been the block's furthest reach (a nil reach never was).
        setBlockReach(b, reachOf(block));
    }
}

double SortedIndex::reach(const ManagedObject *object) const
{
    return m_reach ? m_reach(object) : std::numeric_limits<double>::quiet_NaN();
}

void SortedIndex::reachChanged(ManagedObject *object, double before)
{
    const double key = m_key(object);
    if (!m_reach || std::isnan(key) || m_blocks.empty())
        return;
    const Entry entry{key, object};
    const std::size_t b = blockFor(entry);
    const Block &block = m_blocks[b];
    if (find(block, entry) == block.end())
        return; // not kept
    const double after = m_reach(object);
    if (after > m_blockReach[b])
        setBlockReach(b, after);
    else if (before >= m_blockReach[b] && !(after >= before))
        setBlockReach(b, reachOf(block)); // it was the block's furthest and is no longer
}

// `visit` must not insert into or remove from this index, because the loop holds iterators into
// its blocks.
void SortedIndex::forEachInRange(double from, double to,
                                 const std::function<void(ManagedObject *)> &visit) const
{
    // The negated form also turns away NaN bounds.
    if (m_blocks.empty() || !(from <= to))
        return;
    auto block = std::partition_point(m_blocks.begin(), m_blocks.end(),
                                      [&](const Block &b) { return b.back().key < from; });
    if (block == m_blocks.end())
        return;
    auto it = std::partition_point(block->begin(), block->end(),
                                   [&](const Entry &e) { return e.key < from; });
    // Only the first block needs a search for its start; later ones are read from their beginning.
    // The condition avoids dereferencing the end after the last block.
    for (; block != m_blocks.end(); ++block, it = block != m_blocks.end() ? block->begin() : it) {
        for (; it != block->end(); ++it) {
            if (it->key > to)
                return;
            visit(it->object);
        }
    }
}

void SortedIndex::forEachOverlapping(double from, double to,
                                     const std::function<void(ManagedObject *)> &visit) const
{
    if (!m_reach) {
        forEachInRange(from, to, visit);
        return;
    }
    if (m_blocks.empty() || !(from <= to))
        return;
    // Blocks before `first` hold keys below `from` only: their entries count by their reach,
    // and the tree leads to the blocks that reach far enough.
    const std::size_t first = std::size_t(
            std::partition_point(m_blocks.begin(), m_blocks.end(),
                                 [&](const Block &b) { return b.back().key < from; })
            - m_blocks.begin());
    if (first > 0) {
        if (!m_reachTreeValid)
            buildReachTree();
        // These keys are all below `from`, hence also below `to`, so only the reach needs testing.
        visitReachingBlocks(1, 0, m_reachLeaves, first, from, visit);
    }
    for (std::size_t b = first; b < m_blocks.size(); ++b) {
        for (const Entry &e : m_blocks[b]) {
            if (e.key > to)
                return;
            // The first block may still begin with keys below `from`. For [10, 20], an interval 5
            // to 12 is visited and 6 to 8 is not.
            if (e.key >= from || m_reach(e.object) >= from)
                visit(e.object);
        }
    }
}

double SortedIndex::reachOf(const Block &block) const
{
    double reach = noReach;
    for (const Entry &e : block) {
        const double r = m_reach(e.object);
        if (r > reach) // a nil (NaN) reach never counts
            reach = r;
    }
    return reach;
}

void SortedIndex::setBlockReach(std::size_t block, double reach)
{
    m_blockReach[block] = reach;
    // A stale tree can be skipped, as its rebuild copies m_blockReach.
    if (!m_reachTreeValid)
        return;
    std::size_t node = m_reachLeaves + block;
    m_reachTree[node] = reach;
    // With four leaves, block 2 is node 6, and the maxima of nodes 3 and 1 are refreshed in turn.
    for (node /= 2; node >= 1; node /= 2)
        m_reachTree[node] = std::max(m_reachTree[2 * node], m_reachTree[2 * node + 1]);
}

void SortedIndex::recomputeAllReaches()
{
    if (!m_reach)
        return;
    m_blockReach.resize(m_blocks.size());
    for (std::size_t b = 0; b < m_blocks.size(); ++b)
        m_blockReach[b] = reachOf(m_blocks[b]);
    m_reachTreeValid = false;
}

// The root is node 1, and node n has children 2n and 2n + 1. Five blocks give eight leaves at
// nodes 8 to 15, the last three holding noReach.
void SortedIndex::buildReachTree() const
{
    m_reachLeaves = 1;
    while (m_reachLeaves < m_blockReach.size())
        m_reachLeaves *= 2;
    m_reachTree.assign(2 * m_reachLeaves, noReach);
    std::copy(m_blockReach.begin(), m_blockReach.end(),
              m_reachTree.begin() + std::ptrdiff_t(m_reachLeaves));
    // Runs downwards so that both children are final before their parent reads them.
    for (std::size_t node = m_reachLeaves - 1; node >= 1; --node)
        m_reachTree[node] = std::max(m_reachTree[2 * node], m_reachTree[2 * node + 1]);
    m_reachTreeValid = true;
}

void SortedIndex::visitReachingBlocks(std::size_t node, std::size_t first, std::size_t count,
                                      std::size_t limit, double from,
                                      const std::function<void(ManagedObject *)> &visit) const
{
    // `node` covers the blocks [first, first + count); only those before `limit` are asked.
    if (first >= limit || !(m_reachTree[node] >= from))
        return;
    if (count == 1) {
        for (const Entry &e : m_blocks[first])
            if (m_reach(e.object) >= from)
                visit(e.object);
        return;
    }
    const std::size_t half = count / 2;
    // Left before right, which keeps the visits in key order.
    visitReachingBlocks(2 * node, first, half, limit, from, visit);
    visitReachingBlocks(2 * node + 1, first + half, half, limit, from, visit);
}

// Counts reserved capacity rather than entries in use, and leaves out the index object itself and
// the objects it points to.
std::size_t SortedIndex::memoryUsage() const
{
    std::size_t bytes = m_blocks.capacity() * sizeof(Block)
            + (m_blockReach.capacity() + m_reachTree.capacity()) * sizeof(double);
    for (const Block &b : m_blocks)
        bytes += b.capacity() * sizeof(Entry);
    return bytes;
}

} // namespace platform::store
