/*
 * Fetches once, then keeps the results current by merging. performFetch runs the stored spec and
 * fills m_sections and m_members; the callbacks registered in the constructor hand saved and
 * batch-deleted objects to apply, which does nothing before that first fetch. apply retests the
 * touched objects with matches, takes them out of the flat list, merges the matching ones back in
 * sort order, regroups, and reports the difference between old and new sections. m_sections and
 * m_members hold the same objects and must be replaced together.
 */
#pragma once

#include "platform/store/Context.h"

#include <QString>

#include <algorithm>
#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform::store {

// The results of a fetch, grouped into sections and kept current: after each save of its
// context (and each batch delete) it applies the saved objects to its results and tells its
// delegate what moved, in the order willChangeContent, section changes, object changes,
// didChangeContent. Objects that the save did not touch are not re-evaluated.
//
// With a section key the sort must order by that key first: a section is a run of consecutive
// objects with the same section name.
template<typename T>
class FetchedResultsController
{
public:
    enum class ChangeType { Insert, Delete, Move, Update };

    struct IndexPath
    {
        int section = 0;
        int item = 0;
        bool operator==(const IndexPath &) const = default;
    };

    struct Section
    {
        QString name;
        std::vector<T *> objects;
    };

    struct Delegate
    {
        std::function<void()> willChangeContent;
        // Insert: `to` only; Delete: `from` only; Move: both; Update: both, equal.
        std::function<void(T *object, std::optional<IndexPath> from, std::optional<IndexPath> to,
                           ChangeType type)>
                didChangeObject;
        // Insert or Delete of a whole section (its index in the new or the old sections).
        std::function<void(const QString &name, int index, ChangeType type)> didChangeSection;
        std::function<void()> didChangeContent;
    };

    FetchedResultsController(Context &context, FetchRequest<T> request,
                             std::function<QString(const T &)> sectionName = {})
        : m_context(context), m_spec(FetchSpec::from(request)),
          m_sectionName(std::move(sectionName))
    {
        // The three lists are joined so that one save causes one run of apply, and so at most one
        // pair of willChangeContent and didChangeContent. The callbacks capture this, so the
        // controller must stay at its address while they are registered.
        m_saves = context.onDidSave([this](const SaveNotice &notice) {
            std::vector<ManagedObject *> changed = notice.inserted;
            changed.insert(changed.end(), notice.updated.begin(), notice.updated.end());
            changed.insert(changed.end(), notice.deleted.begin(), notice.deleted.end());
            apply(changed);
        });
        m_batchDeletes = context.onDidBatchDelete(
                [this](const std::vector<ManagedObject *> &deleted) { apply(deleted); });
    }

    Delegate delegate;

    void performFetch()
    {
        std::vector<ManagedObject *> found = m_context.fetchObjects(m_spec);
        m_members.clear();
        std::vector<T *> flat;
        for (ManagedObject *o : found) {
            flat.push_back(static_cast<T *>(o));
            m_members.insert(o);
        }
        m_sections = group(flat);
        m_fetched = true;
    }

    // performFetch and apply replace the contents behind this reference, so iterators and
    // references to single sections do not outlive either call.
    const std::vector<Section> &sections() const { return m_sections; }
    std::vector<T *> fetchedObjects() const
    {
        std::vector<T *> all;
        for (const Section &s : m_sections)
            all.insert(all.end(), s.objects.begin(), s.objects.end());
        return all;
    }
    // The path must lie within the current sections, as no range is checked; one kept from before
    // a save may no longer fit.
    T *objectAt(IndexPath path) const
    {
        return m_sections[std::size_t(path.section)].objects[std::size_t(path.item)];
    }
    std::optional<IndexPath> indexPathOf(const ManagedObject *object) const
    {
        for (std::size_t s = 0; s < m_sections.size(); ++s) {
            const auto &objects = m_sections[s].objects;
            const auto it = std::find(objects.begin(), objects.end(), object);
            if (it != objects.end())
                return IndexPath{int(s), int(it - objects.begin())};
        }
        return std::nullopt;
    }

private:
    // A section starts wherever the name differs from the previous object's: names A, A, B give A
    // with two objects and B with one. Without a section function all names are the same null
    // string, which gives one section, or none for an empty list.
    std::vector<Section> group(const std::vector<T *> &flat) const
    {
        std::vector<Section> sections;
        for (T *o : flat) {
            const QString name = m_sectionName ? m_sectionName(*o) : QString();
            if (sections.empty() || sections.back().name != name)
                sections.push_back(Section{name, {}});
            sections.back().objects.push_back(o);
        }
        return sections;
    }

    bool matches(const ManagedObject *o) const
    {
        if (o->isDeleted()
            || !(m_spec.includesSubentities ? o->isKindOf(*m_spec.entity)
                                            : &o->entityDescription() == m_spec.entity))
            return false;
        if (m_spec.range) {
            const Value v = o->valueForKey(m_spec.range->key);
            // A value that holds neither a date nor a double becomes NaN, which fails both
            // comparisons, so the negated test turns it away. With a range of 10 to 20, a key of
            // 20 passes and 20.5 does not.
            const double key = std::holds_alternative<Date>(v)
                    ? std::get<Date>(v).secondsSince1970()
                    : std::holds_alternative<double>(v) ? std::get<double>(v)
                                                        : std::nan("");
            if (!(key >= m_spec.range->from && key <= m_spec.range->to))
                return false;
        }
        return !m_spec.predicate || m_spec.predicate(*o);
    }

    static std::unordered_map<const ManagedObject *, IndexPath>
    positions(const std::vector<Section> &sections, const std::unordered_set<ManagedObject *> &of)
    {
        std::unordered_map<const ManagedObject *, IndexPath> result;
        for (std::size_t s = 0; s < sections.size(); ++s)
            for (std::size_t i = 0; i < sections[s].objects.size(); ++i)
                if (of.count(sections[s].objects[i]))
                    result[sections[s].objects[i]] = IndexPath{int(s), int(i)};
        return result;
    }

    void apply(const std::vector<ManagedObject *> &touched)
    {
        if (!m_fetched)
            return;
        std::unordered_set<ManagedObject *> changed;
        // A member counts even when it no longer matches, since it then has to leave; a non-member
        // counts only if it matches now.
        for (ManagedObject *o : touched)
            if (o->isKindOf(*m_spec.entity) && (m_members.count(o) || matches(o)))
                changed.insert(o);
        if (changed.empty())
            return;

        // Copied before m_sections is replaced, because `from` paths and the indexes of deleted
        // sections refer to the old layout.
        const std::vector<Section> oldSections = m_sections;
        std::vector<T *> flat = fetchedObjects();
        // Changed objects leave the list first: their old places may not fit their new values, and
        // std::merge needs sorted input. The rest keep their order.
        std::erase_if(flat, [&](T *o) { return changed.count(o) > 0; });
        std::vector<T *> added;
        for (ManagedObject *o : changed)
            if (matches(o))
                added.push_back(static_cast<T *>(o));
        // The sort and the merge must use this same order. Where two objects compare equal, the
        // merge puts the untouched one before the changed one.
        const auto less = [this](const T *a, const T *b) {
            return m_spec.lessThan ? m_spec.lessThan(a, b) : a->primaryKey() < b->primaryKey();
        };
        std::sort(added.begin(), added.end(), less);
        std::vector<T *> merged;
        merged.reserve(flat.size() + added.size());
        std::merge(flat.begin(), flat.end(), added.begin(), added.end(), std::back_inserter(merged),
                   less);
        // With a limit of 10, an object that sorts eleventh is cut here and so drops out of
        // m_members too.
        if (m_spec.limit > 0 && merged.size() > m_spec.limit)
            merged.resize(m_spec.limit);
        m_sections = group(merged);
        m_members.clear();
        m_members.insert(merged.begin(), merged.end());

        const auto before = positions(oldSections, changed);
        const auto after = positions(m_sections, changed);
        const auto names = [](const std::vector<Section> &sections) {
            std::vector<QString> result;
            for (const Section &s : sections)
                result.push_back(s.name);
            return result;
        };
        const std::vector<QString> oldNames = names(oldSections);
        const std::vector<QString> newNames = names(m_sections);

        // The new sections are already in place, so a delegate that reads the controller in
        // willChangeContent sees the results after the save.
        if (delegate.willChangeContent)
            delegate.willChangeContent();
        if (delegate.didChangeSection) {
            // Sections are matched by name alone. Going from A, B to B, C reports Delete of A at
            // 0, then Insert of C at 1; B shifts from 1 to 0 without a call.
            for (std::size_t i = 0; i < oldNames.size(); ++i)
                if (std::find(newNames.begin(), newNames.end(), oldNames[i]) == newNames.end())
                    delegate.didChangeSection(oldNames[i], int(i), ChangeType::Delete);
            for (std::size_t i = 0; i < newNames.size(); ++i)
                if (std::find(oldNames.begin(), oldNames.end(), newNames[i]) == oldNames.end())
                    delegate.didChangeSection(newNames[i], int(i), ChangeType::Insert);
        }
        if (delegate.didChangeObject) {
            // Walks touched rather than the unordered set, so that the calls follow the order of
            // the notice.
            for (ManagedObject *o : touched) {
                if (!changed.count(o))
                    continue;
                changed.erase(o); // report each object once
                const auto from = before.find(o);
                const auto to = after.find(o);
                const std::optional<IndexPath> f
                        = from != before.end() ? std::optional(from->second) : std::nullopt;
                const std::optional<IndexPath> t
                        = to != after.end() ? std::optional(to->second) : std::nullopt;
                T *object = static_cast<T *>(o);
                // Paths are compared across the whole save: if an insertion lands ahead of an
                // updated object at item 0, that object is now at 1 and is reported as a Move. An
                // object with neither path, such as a new one cut by the limit, is not reported.
                if (f && t)
                    delegate.didChangeObject(object, f, t,
                                             *f == *t ? ChangeType::Update : ChangeType::Move);
                else if (f)
                    delegate.didChangeObject(object, f, std::nullopt, ChangeType::Delete);
                else if (t)
                    delegate.didChangeObject(object, std::nullopt, t, ChangeType::Insert);
            }
        }
        if (delegate.didChangeContent)
            delegate.didChangeContent();
    }

    Context &m_context;
    FetchSpec m_spec;
    std::function<QString(const T &)> m_sectionName;
    std::vector<Section> m_sections;
    std::unordered_set<ManagedObject *> m_members;
    bool m_fetched = false;
    // The subscriptions are declared last and so destroyed first, while the members their
    // callbacks use still exist.
    Subscription m_saves;
    Subscription m_batchDeletes;
};

} // namespace platform::store
