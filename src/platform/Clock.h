#pragma once

#include "platform/Date.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class QTimer;

namespace platform {

class Timer;

// The one source of "now" and of timers. Production code reads Clock::current(); tests install a
// ManualClock and advance it, which fires the timers that fall due in order, so that no test has
// to sleep to let time pass.
class Clock
{
public:
    virtual ~Clock();

    virtual Date now() const = 0;

    static Clock &current();
    // Makes `clock` the current clock; nullptr goes back to the system clock. Timers keep the
    // clock they were started on until they are started again.
    static void install(Clock *clock);

protected:
    friend class Timer;
    virtual void arm(Timer &timer) = 0; // schedule timer.fireDate()
    virtual void disarm(Timer &timer) = 0;
};

// Wall-clock time, timers on the Qt event loop of the calling thread (precise timers).
class SystemClock final : public Clock
{
public:
    Date now() const override;
    static SystemClock &instance();

protected:
    void arm(Timer &timer) override;
    void disarm(Timer &timer) override;
};

// Time that moves only when told to. Installs itself for its lifetime.
class ManualClock final : public Clock
{
public:
    explicit ManualClock(Date start = Date(1700000000.0), bool install = true);
    ~ManualClock() override;
    ManualClock(const ManualClock &) = delete;
    ManualClock &operator=(const ManualClock &) = delete;

    Date now() const override { return m_now; }
    // Moves time forward by `seconds`, firing every timer that falls due on the way, each at its
    // own fire date (a repeating timer fires as often as it falls due).
    void advance(double seconds);
    void advanceTo(Date date);
    // Sets the time without firing timers; a jump backwards or forwards like a changed wall clock.
    void setNow(Date date) { m_now = date; }
    std::size_t pendingTimerCount() const { return m_timers.size(); }

protected:
    void arm(Timer &timer) override;
    void disarm(Timer &timer) override;

private:
    Date m_now;
    bool m_installed = false;
    std::uint64_t m_sequence = 0;
    std::multimap<std::pair<Date, std::uint64_t>, Timer *> m_timers;
};

// A one-shot or repeating timer on the current clock. Stops when destroyed; may be stopped,
// restarted or destroyed from inside its own callback.
class Timer
{
public:
    Timer();
    ~Timer();
    Timer(const Timer &) = delete;
    Timer &operator=(const Timer &) = delete;

    // Fires `firstDelay` seconds from now, then (when repeating) every `interval` seconds.
    void start(double firstDelay, double interval, bool repeats, std::function<void()> callback);
    void start(double interval, bool repeats, std::function<void()> callback)
    {
        start(interval, interval, repeats, std::move(callback));
    }
    void stop();

    bool isActive() const { return m_clock != nullptr; }
    bool repeats() const { return m_repeats; }
    double interval() const { return m_interval; }
    Date fireDate() const { return m_fireDate; }

private:
    friend class SystemClock;
    friend class ManualClock;
    void fire();

    std::function<void()> m_callback;
    double m_interval = 0.0;
    bool m_repeats = false;
    Date m_fireDate;
    Date m_firstFireDate; // repeats are counted from here, so fire dates do not drift
    std::int64_t m_fireCount = 0;
    Clock *m_clock = nullptr;
    std::unique_ptr<QTimer> m_qtimer; // used by the system clock only
};

} // namespace platform
