#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace platform::store {

class ManagedObject;

// Objects ordered by a numeric key (a date or a double attribute), for range fetches in
// O(log n + k). Each entry keeps its object's key beside the pointer, as it was when the object
// came in, so that a search reads the index's own memory rather than objects all over the heap
// (at a million sessions, those reads were a third of the time of replacing them all); the
// entries live in blocks of a few hundred, so an insertion or removal moves at most a block
// plus the block list, whatever the number of objects. Objects whose key is nil (NaN) are not
// kept. Ties are ordered by address, which makes every entry unique.
//
// With a reach (the end of an interval that the key begins), the index also answers which
// intervals meet a range. Each block keeps the largest reach of its entries, and a max-tree over
// the blocks finds the few earlier blocks whose intervals reach into the range, so that query
// costs O(log n + k) as well instead of a walk over everything that begins before the range.
class SortedIndex
{
public:
    using KeyFunction = std::function<double(const ManagedObject *)>;

    explicit SortedIndex(KeyFunction key, KeyFunction reach = {})
        : m_key(std::move(key)), m_reach(std::move(reach))
    { }

    // Fills the index at once from objects and their keys (O(n log n), O(n) when they come
    // sorted).
    void build(std::vector<std::pair<double, ManagedObject *>> keyed);
    void insert(ManagedObject *object);
    // Must run while the object still has the key it was inserted with.
    void remove(ManagedObject *object);
    // The reach of `object` (NaN without a reach function), read before it changes.
    double reach(const ManagedObject *object) const;
    // The reach of `object`, whose key stays, changed from `before`: the object keeps its place
    // and only its block's furthest reach follows.
    void reachChanged(ManagedObject *object, double before);
    // Calls `visit` for each object with from <= key <= to, in key order.
    void forEachInRange(double from, double to,
                        const std::function<void(ManagedObject *)> &visit) const;
    // Calls `visit`, in key order, for each object whose interval meets [from, to]: its key is
    // at most `to`, and its key or its reach is at least `from`. A nil reach makes the interval
    // its key alone. Without a reach function this is forEachInRange.
    void forEachOverlapping(double from, double to,
                            const std::function<void(ManagedObject *)> &visit) const;

    std::size_t size() const { return m_size; }
    std::size_t memoryUsage() const;

private:
    struct Entry
    {
        double key;
        ManagedObject *object;
    };
    using Block = std::vector<Entry>;
    static bool less(const Entry &a, const Entry &b);
    // The entry's place in the block, or the block's end when it is not there.
    static Block::const_iterator find(const Block &block, const Entry &entry);
    std::size_t blockFor(const Entry &entry) const;

    // Reach bookkeeping (only with a reach function).
    double reachOf(const Block &block) const;
    void setBlockReach(std::size_t block, double reach);
    void recomputeAllReaches();
    void buildReachTree() const;
    void visitReachingBlocks(std::size_t node, std::size_t first, std::size_t count,
                             std::size_t limit, double from,
                             const std::function<void(ManagedObject *)> &visit) const;

    static constexpr std::size_t BlockTarget = 512;
    KeyFunction m_key;
    KeyFunction m_reach;
    std::vector<Block> m_blocks;
    std::size_t m_size = 0;
    std::vector<double> m_blockReach; // per block: the largest reach of its entries
    // A max-tree over m_blockReach (leaves from m_reachLeaves on); rebuilt on the next query
    // after blocks were split or dropped, updated in place otherwise.
    mutable std::vector<double> m_reachTree;
    mutable std::size_t m_reachLeaves = 0;
    mutable bool m_reachTreeValid = false;
};

} // namespace platform::store
