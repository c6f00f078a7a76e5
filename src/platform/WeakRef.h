#pragma once

#include <memory>

namespace platform {

// Base for objects that others refer to weakly (delegates): a WeakRef to such an object reads
// as nullptr once the object is gone.
class WeakReferenceable
{
public:
    WeakReferenceable() = default;
    // A copy is a different object: it gets its own anchor.
    WeakReferenceable(const WeakReferenceable &) { }
    WeakReferenceable &operator=(const WeakReferenceable &) { return *this; }
    virtual ~WeakReferenceable() = default;

private:
    template<typename T>
    friend class WeakRef;
    std::shared_ptr<char> m_anchor = std::make_shared<char>();
};

template<typename T>
class WeakRef
{
public:
    WeakRef() = default;
    WeakRef(T *object) // NOLINT: implicit like a pointer
        : m_object(object)
    {
        if (object)
            m_anchor = static_cast<const WeakReferenceable *>(object)->m_anchor;
    }

    T *get() const { return m_anchor.expired() ? nullptr : m_object; }
    T *operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    T *m_object = nullptr;
    std::weak_ptr<char> m_anchor;
};

} // namespace platform
