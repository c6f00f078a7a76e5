#pragma once

#include "platform/Date.h"
#include "platform/desktop/IdleTimeSource.h"

namespace platform {

// An idle-time source for tests of the logic above it, on the current platform::Clock: the
// idle time is the time since the last userActed(), so advancing a ManualClock lets the user
// idle without any waiting. Counts from start() like a listening source.
class FakeIdleTimeSource final : public IdleTimeSource
{
public:
    FakeIdleTimeSource();

    std::optional<double> idleSeconds() override;
    ServiceAvailability availability() const override { return m_availability; }
    void start() override;
    void stop() override { m_started = false; }

    // Input now (on the current clock).
    void userActed();
    void setAvailability(const ServiceAvailability &availability) { m_availability = availability; }
    bool isStarted() const { return m_started; }
    int readCount() const { return m_reads; }

private:
    Date m_lastInput;
    ServiceAvailability m_availability;
    bool m_started = false;
    int m_reads = 0;
};

} // namespace platform
