#pragma once

#include <functional>
#include <type_traits>
#include <utility>

namespace tikora::test {

// Installs a hook (an error presenter, an alert runner, a file panel, a monitor, limits, a
// shared instance...) for the guard's lifetime and puts back the one it replaced when the guard
// goes: however the test ends (a failed ASSERT returns at once), nothing it installed outlives
// it to be called with the test's locals gone. Either through the hook's setter, which returns
// the hook it replaces,
//
//     const ScopedHook presenter(&platform::setErrorPresenter, [&](const ErrorReport &e) {...});
//
// or straight into the place that holds it (`ImportProgressWindow::onShown()`, a member of a
// shared instance). A setter of another shape goes through a lambda without captures, e.g.
// `+[](std::pair<int, int> t) { return JiraSignIn::setTimeouts(t.first, t.second); }`.
template<typename Hook>
class ScopedHook
{
public:
    template<typename Argument>
    ScopedHook(Hook (*set)(Argument), std::type_identity_t<Hook> hook)
        : m_putBack([set](Hook previous) { set(std::move(previous)); }),
          m_previous(set(std::move(hook)))
    { }
    ScopedHook(Hook &slot, std::type_identity_t<Hook> hook)
        : m_putBack([&slot](Hook previous) { slot = std::move(previous); }),
          m_previous(std::exchange(slot, std::move(hook)))
    { }
    ~ScopedHook() { m_putBack(std::move(m_previous)); }
    ScopedHook(const ScopedHook &) = delete;
    ScopedHook &operator=(const ScopedHook &) = delete;

    // The hook that comes back at the end.
    const Hook &previous() const { return m_previous; }

private:
    std::function<void(Hook)> m_putBack;
    Hook m_previous;
};

} // namespace tikora::test
