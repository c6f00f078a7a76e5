#include "platform/Clock.h"

#include <QDateTime>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
Clock *installedClock = nullptr;
}

Clock::~Clock()
{
    if (installedClock == this)
        installedClock = nullptr;
}

Clock &Clock::current()
{
    return installedClock ? *installedClock : SystemClock::instance();
}

void Clock::install(Clock *clock)
{
    installedClock = clock;
}

// --- SystemClock -----------------------------------------------------------------------------

SystemClock &SystemClock::instance()
{
    static SystemClock clock;
    return clock;
}

Date SystemClock::now() const
{
    return Date(static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
}

void SystemClock::arm(Timer &timer)
{
    if (!timer.m_qtimer) {
        timer.m_qtimer = std::make_unique<QTimer>();
        timer.m_qtimer->setSingleShot(true);
        timer.m_qtimer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer.m_qtimer.get(), &QTimer::timeout, [&timer] { timer.fire(); });
    }
    const double delay = std::max(0.0, timer.m_fireDate.timeIntervalSince(now()));
    timer.m_qtimer->start(static_cast<int>(std::ceil(delay * 1000.0)));
}

void SystemClock::disarm(Timer &timer)
{
    if (timer.m_qtimer)
        timer.m_qtimer->stop();
}

// --- ManualClock -----------------------------------------------------------------------------

ManualClock::ManualClock(Date start, bool install) : m_now(start), m_installed(install)
{
    if (install)
        Clock::install(this);
}

ManualClock::~ManualClock()
{
    for (auto &[key, timer] : m_timers)
        timer->m_clock = nullptr;
    m_timers.clear();
    if (m_installed && &Clock::current() == this)
        Clock::install(nullptr);
}

void ManualClock::arm(Timer &timer)
{
    m_timers.emplace(std::pair(timer.m_fireDate, m_sequence++), &timer);
}

void ManualClock::disarm(Timer &timer)
{
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        if (it->second == &timer) {
            m_timers.erase(it);
            return;
        }
    }
}

void ManualClock::advance(double seconds)
{
    advanceTo(m_now.addingTimeInterval(seconds));
}

void ManualClock::advanceTo(Date date)
{
    while (!m_timers.empty() && m_timers.begin()->first.first <= date) {
        auto first = m_timers.begin();
        Timer *timer = first->second;
        m_timers.erase(first);
        m_now = std::max(m_now, timer->m_fireDate);
        timer->fire();
    }
    m_now = std::max(m_now, date);
}

// --- Timer -----------------------------------------------------------------------------------

Timer::Timer() = default;

Timer::~Timer()
{
    stop();
}

void Timer::start(double firstDelay, double interval, bool repeats, std::function<void()> callback)
{
    stop();
    m_callback = std::move(callback);
    m_interval = interval;
    m_repeats = repeats;
    m_clock = &Clock::current();
    m_fireDate = m_clock->now().addingTimeInterval(std::max(0.0, firstDelay));
    m_firstFireDate = m_fireDate;
    m_fireCount = 0;
    m_clock->arm(*this);
}

void Timer::stop()
{
    if (!m_clock)
        return;
    Clock *clock = m_clock;
    m_clock = nullptr;
    clock->disarm(*this);
}

void Timer::fire()
{
    Clock *clock = m_clock;
    if (!clock)
        return;
    if (m_repeats && m_interval > 0.0) {
        // Keep the cadence of the original schedule; skip beats that were missed entirely
        // (a suspended machine) instead of firing them in a burst.
        ++m_fireCount;
        const double due = clock->now().timeIntervalSince(m_firstFireDate) / m_interval;
        if (static_cast<double>(m_fireCount) < due)
            m_fireCount = static_cast<std::int64_t>(std::ceil(due));
        m_fireDate
                = m_firstFireDate.addingTimeInterval(static_cast<double>(m_fireCount) * m_interval);
        clock->arm(*this);
    } else {
        m_clock = nullptr;
    }
    // The callback may stop, restart or destroy this timer: call a copy, touch nothing after.
    auto callback = m_callback;
    callback();
}

} // namespace platform
