/*
 * Computes idle time as the current clock's reading minus a stored input moment, which start() and
 * userActed() move forward.
 */
#include "support/desktop/FakeIdleTimeSource.h"

#include "platform/Clock.h"

namespace tikora::test {

using platform::Clock;

FakeIdleTimeSource::FakeIdleTimeSource() : m_lastInput(Clock::current().now()) { }

std::optional<double> FakeIdleTimeSource::idleSeconds()
{
    // Counted before the check, so a read that yields nothing counts too.
    ++m_reads;
    if (!m_availability.isAvailable() || !m_started)
        return std::nullopt;
    return Clock::current().now() - m_lastInput;
}

void FakeIdleTimeSource::start()
{
    if (m_started || !m_availability.isAvailable())
        return;
    m_started = true;
    m_lastInput = Clock::current().now();
}

void FakeIdleTimeSource::userActed()
{
    m_lastInput = Clock::current().now();
}

} // namespace tikora::test
