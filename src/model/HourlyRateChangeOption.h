#pragma once

#include "platform/Date.h"

#include <QMetaType>

// How far a changed hourly rate or billable flag of a node reaches the sessions that already
// exist: those since a day, none, or all. Travels in the values of DataProvider::updateNode.
class HourlyRateChangeOption
{
public:
    enum class Kind { applyToSessions, doNotApply, applyToAll };

    constexpr HourlyRateChangeOption() = default;
    // The sessions of the subtree that overlap the time from the start of `since`'s day to now.
    static HourlyRateChangeOption applyToSessions(platform::Date since)
    {
        return HourlyRateChangeOption(Kind::applyToSessions, since);
    }
    static HourlyRateChangeOption doNotApply() { return {}; }
    static HourlyRateChangeOption applyToAll() { return HourlyRateChangeOption(Kind::applyToAll); }

    Kind kind() const { return m_kind; }
    // Only meaningful for applyToSessions.
    platform::Date since() const { return m_since; }

    friend bool operator==(const HourlyRateChangeOption &, const HourlyRateChangeOption &)
            = default;

private:
    explicit HourlyRateChangeOption(Kind kind, platform::Date since = platform::Date())
        : m_kind(kind), m_since(since)
    { }

    Kind m_kind = Kind::doNotApply;
    platform::Date m_since;
};

Q_DECLARE_METATYPE(HourlyRateChangeOption)
