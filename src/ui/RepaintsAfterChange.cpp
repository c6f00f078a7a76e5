/*
 * Keeps one single-shot timer per delay; restart() starts them together, and pending() is true
 * while at least one has yet to fire.
 */
#include "ui/RepaintsAfterChange.h"

#include <algorithm>

RepaintsAfterChange::RepaintsAfterChange(QObject *owner, std::initializer_list<int> delaysMs,
                                         std::function<void()> repaint)
{
    for (const int delay : delaysMs) {
        auto &timer = m_timers.emplace_back(std::make_unique<QTimer>());
        timer->setSingleShot(true);
        timer->setInterval(delay);
        QObject::connect(timer.get(), &QTimer::timeout, owner, repaint);
    }
}

void RepaintsAfterChange::restart()
{
    // Starting a running timer begins its interval anew, so quick changes postpone the repaints
    // instead of piling them up.
    for (const auto &timer : m_timers)
        timer->start();
}

bool RepaintsAfterChange::pending() const
{
    return std::any_of(m_timers.begin(), m_timers.end(),
                       [](const auto &timer) { return timer->isActive(); });
}
