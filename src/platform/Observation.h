#pragma once

#include "platform/ObservationToken.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Observation of an object's keys: the stand-in for key-value observation.
//
// An object that can be observed derives from Observable. Its setters announce changes with
// willChangeValueForKey / didChangeValueForKey; observers register a key path and get a callback
// after each change (and, with the Prior option, before it). A key path may go through to-one
// hops ("currentTask.name"): the observation follows the hop when it changes. A class declares
// which other key paths a computed key depends on, so observing the computed key also reports
// changes of those. An object without observers pays one pointer.
namespace platform {

class Observable;

namespace detail {
class Observation;
class ObservationInfo;
} // namespace detail

struct ObservedChange
{
    Observable *object;       // the object the observation was registered on
    std::string_view keyPath; // the key path that was registered
    bool isPrior;             // true for the announcement before the change
};

using ObservationCallback = std::function<void(const ObservedChange &)>;

enum class ObservationOption : unsigned {
    None = 0,
    Initial = 1, // call the callback once at registration
    Prior = 2,   // also call it before each change
};
constexpr ObservationOption operator|(ObservationOption a, ObservationOption b)
{
    return ObservationOption(unsigned(a) | unsigned(b));
}
constexpr bool operator&(ObservationOption a, ObservationOption b)
{
    return (unsigned(a) & unsigned(b)) != 0;
}

class Observable
{
public:
    Observable() = default;
    // Observers belong to an object, never to its copies.
    Observable(const Observable &) { }
    Observable &operator=(const Observable &) { return *this; }
    virtual ~Observable();

    void willChangeValueForKey(std::string_view key);
    void didChangeValueForKey(std::string_view key);
    // Announces a change of `key` around `change` (will, change, did).
    template<typename F>
    void changeValueForKey(std::string_view key, F &&change)
    {
        willChangeValueForKey(key);
        std::forward<F>(change)();
        didChangeValueForKey(key);
    }

    bool hasObservers() const { return m_observationInfo != nullptr; }

    // The object that a to-one key refers to, for key paths that go through it; nullptr when the
    // key is not a to-one hop or refers to nothing.
    virtual Observable *observableValueForKey(std::string_view key) const;
    // The key paths whose changes also change `key` (declared dependent keys).
    virtual std::vector<std::string>
    keyPathsForValuesAffectingValueForKey(std::string_view key) const;

private:
    friend class detail::ObservationInfo;
    friend class detail::Observation;
    void announce(std::string_view key, bool prior);

    detail::ObservationInfo *m_observationInfo = nullptr;
};

// Observes `keyPath` ("name", "currentTask.name") on `object` until the token goes away.
ObservationToken observe(Observable &object, std::string_view keyPath, ObservationCallback callback,
                         ObservationOption options = ObservationOption::None);

} // namespace platform
