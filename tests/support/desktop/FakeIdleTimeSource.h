#pragma once

#include "platform/Date.h"
#include "platform/desktop/IdleTimeSource.h"

namespace tikora::test {

// An idle-time source for tests of the logic above it, on the current platform::Clock: the
// idle time is the time since the last userActed(), so advancing a ManualClock lets the user
// idle without any waiting. Counts from start() like a listening source.
class FakeIdleTimeSource final : public platform::IdleTimeSource
{
public:
    FakeIdleTimeSource();

    std::optional<double> idleSeconds() override;
    platform::ServiceAvailability availability() const override { return m_availability; }
    void start() override;
    void stop() override { m_started = false; }

    // Input now (on the current clock).
    void userActed();
    void setAvailability(const platform::ServiceAvailability &availability)
    {
        m_availability = availability;
    }
    bool isStarted() const { return m_started; }
    int readCount() const { return m_reads; }

private:
    platform::Date m_lastInput;
    platform::ServiceAvailability m_availability;
    bool m_started = false;
    int m_reads = 0;
};

} // namespace tikora::test
