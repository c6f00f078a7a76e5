#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace platform::store {

class ManagedObject;

// Objects ordered by a numeric key (a date or a double attribute), for range fetches in
// O(log n + k). The key is read from the object itself, so an entry costs one pointer; the
// entries live in blocks of a few hundred, so an insertion or removal moves at most a block
// plus the block list, whatever the number of objects. Objects whose key is nil (NaN) are not
// kept. Ties are ordered by address, which makes every entry unique.
class SortedIndex
{
public:
    using KeyFunction = std::function<double(const ManagedObject *)>;

    explicit SortedIndex(KeyFunction key) : m_key(std::move(key)) { }

    // Fills the index at once from objects and their keys (O(n log n), O(n) when they come
    // sorted).
    void build(std::vector<std::pair<double, ManagedObject *>> keyed);
    void insert(ManagedObject *object);
    // Must run while the object still has the key it was inserted with.
    void remove(ManagedObject *object);
    // Drops every object for which `gone` holds, in one pass.
    void removeIf(const std::function<bool(const ManagedObject *)> &gone);
    // Calls `visit` for each object with from <= key <= to, in key order.
    void forEachInRange(double from, double to,
                        const std::function<void(ManagedObject *)> &visit) const;

    std::size_t size() const { return m_size; }
    std::size_t memoryUsage() const;

private:
    using Block = std::vector<ManagedObject *>;
    bool less(const ManagedObject *a, const ManagedObject *b) const;
    std::size_t blockFor(double key, const ManagedObject *object) const;

    static constexpr std::size_t BlockTarget = 512;
    KeyFunction m_key;
    std::vector<Block> m_blocks;
    std::size_t m_size = 0;
};

} // namespace platform::store
