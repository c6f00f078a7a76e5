#pragma once

#include <memory>
#include <utility>

// The one shared instance of an integration class, made on first use; tests replace or drop it.
template <typename T>
std::unique_ptr<T> &sharedInstanceSlot()
{
    static std::unique_ptr<T> slot;
    return slot;
}

template <typename T, typename... Args>
T &sharedInstance(Args &&...args)
{
    auto &slot = sharedInstanceSlot<T>();
    if (!slot)
        slot = std::make_unique<T>(std::forward<Args>(args)...);
    return *slot;
}
