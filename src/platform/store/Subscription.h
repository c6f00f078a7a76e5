#pragma once

#include "platform/ObservationToken.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform::store {

// Ends a callback registration when destroyed or reset: the platform's observation token.
using Subscription = ObservationToken;

// A list of callbacks that may be added or ended while it is being delivered (also from inside
// a callback, and for nested deliveries). Callbacks added during a delivery miss it.
template<typename... Args>
class CallbackList
{
public:
    Subscription add(std::function<void(Args...)> callback)
    {
        auto alive = std::make_shared<bool>(true);
        m_entries.push_back(std::make_shared<Entry>(Entry{alive, std::move(callback)}));
        return Subscription([alive = std::move(alive)] { *alive = false; });
    }

    void deliver(Args... args)
    {
        std::erase_if(m_entries, [](const auto &entry) { return !*entry->alive; });
        const auto entries = m_entries; // a callback may change the list
        for (const auto &entry : entries)
            if (*entry->alive)
                entry->callback(args...);
    }

private:
    struct Entry
    {
        std::shared_ptr<bool> alive;
        std::function<void(Args...)> callback;
    };
    std::vector<std::shared_ptr<Entry>> m_entries;
};

} // namespace platform::store
