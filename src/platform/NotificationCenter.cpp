#include "platform/NotificationCenter.h"

#include <algorithm>
#include <vector>

namespace platform {

struct NotificationCenter::Registry
{
    struct Entry
    {
        quint64 id;
        QString name;
        const void *sender;
        // Shared so that a callback stays alive while it runs even when its entry is removed
        // or the entry list grows (and moves) under it; null once the observer was removed.
        std::shared_ptr<const Callback> callback;
    };

    std::vector<Entry> entries; // in order of addition, so also ordered by id
    quint64 nextId = 1;
    int postDepth = 0;
    bool hasRemovedEntries = false;

    void remove(quint64 id)
    {
        const auto it
                = std::lower_bound(entries.begin(), entries.end(), id,
                                   [](const Entry &entry, quint64 v) { return entry.id < v; });
        if (it == entries.end() || it->id != id)
            return;
        if (postDepth > 0) {
            // A post is walking the list by index: keep the indices stable until it ends.
            it->callback.reset();
            hasRemovedEntries = true;
        } else {
            entries.erase(it);
        }
    }

    void compact()
    {
        if (postDepth > 0 || !hasRemovedEntries)
            return;
        std::erase_if(entries, [](const Entry &entry) { return !entry.callback; });
        hasRemovedEntries = false;
    }

    static bool matches(const Entry &entry, const Notification &notification)
    {
        return (entry.name.isEmpty() || entry.name == notification.name)
                && (!entry.sender || entry.sender == notification.sender);
    }
};

NotificationCenter::NotificationCenter() : m_registry(std::make_shared<Registry>()) { }

NotificationCenter::~NotificationCenter() = default;

NotificationCenter &NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

ObservationToken NotificationCenter::addObserver(const QString &name, const void *sender,
                                                 Callback callback)
{
    const quint64 id = m_registry->nextId++;
    m_registry->entries.push_back(
            {id, name, sender, std::make_shared<const Callback>(std::move(callback))});
    return ObservationToken([weak = std::weak_ptr<Registry>(m_registry), id] {
        if (const auto registry = weak.lock())
            registry->remove(id);
    });
}

void NotificationCenter::post(const Notification &notification)
{
    // Hold the registry and a copy of the notification: a callback may destroy the centre or
    // whatever owned the notification it was given.
    const std::shared_ptr<Registry> registry = m_registry;
    const Notification posted = notification;
    const quint64 lastId = registry->nextId - 1; // later ids were added during this post

    struct DepthGuard
    {
        Registry &registry;
        explicit DepthGuard(Registry &r) : registry(r) { ++registry.postDepth; }
        ~DepthGuard()
        {
            --registry.postDepth;
            registry.compact();
        }
    } guard(*registry);

    for (std::size_t i = 0; i < registry->entries.size(); ++i) {
        const Registry::Entry &entry = registry->entries[i];
        if (entry.id > lastId)
            break;
        if (!entry.callback || !Registry::matches(entry, posted))
            continue;
        const std::shared_ptr<const Callback> callback = entry.callback;
        (*callback)(posted);
    }
}

void NotificationCenter::post(const QString &name, const void *sender, const QVariantMap &userInfo)
{
    post(Notification{name, sender, userInfo});
}

std::size_t NotificationCenter::observerCount() const
{
    return static_cast<std::size_t>(
            std::count_if(m_registry->entries.begin(), m_registry->entries.end(),
                          [](const Registry::Entry &entry) { return entry.callback != nullptr; }));
}

} // namespace platform
