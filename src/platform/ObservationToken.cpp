#include "platform/ObservationToken.h"

#include <utility>

namespace platform {

ObservationToken::ObservationToken(ObservationToken &&other) noexcept
    : m_cancel(std::exchange(other.m_cancel, nullptr))
{ }

ObservationToken &ObservationToken::operator=(ObservationToken &&other) noexcept
{
    if (this != &other) {
        reset();
        m_cancel = std::exchange(other.m_cancel, nullptr);
    }
    return *this;
}

void ObservationToken::reset()
{
    // Empty the token before cancelling: the cancel function may run code that touches this
    // token again (an observer that resets its own token from inside its callback).
    if (auto cancel = std::exchange(m_cancel, nullptr))
        cancel();
}

} // namespace platform
