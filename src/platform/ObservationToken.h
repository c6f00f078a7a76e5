#pragma once

#include <functional>

namespace platform {

// Keeps an observation alive: destroying or resetting the token ends it. Move-only, so exactly
// one owner decides when the observation ends. The token holds only a cancel function that must
// itself cope with the observed object being gone already (the observed side hands out a
// function over a weak reference), so tokens and the objects they observe may die in any order.
class ObservationToken
{
public:
    ObservationToken() = default;
    explicit ObservationToken(std::function<void()> cancel) : m_cancel(std::move(cancel)) { }
    ~ObservationToken() { reset(); }

    ObservationToken(ObservationToken &&other) noexcept;
    ObservationToken &operator=(ObservationToken &&other) noexcept;
    ObservationToken(const ObservationToken &) = delete;
    ObservationToken &operator=(const ObservationToken &) = delete;

    // Ends the observation now; the token is empty afterwards.
    void reset();
    bool isEmpty() const { return !m_cancel; }

private:
    std::function<void()> m_cancel;
};

} // namespace platform
