#pragma once

#include "platform/Date.h"
#include "platform/Observation.h"

#include <QString>

#include <optional>

// One day of the session list with its totals and its header texts. Observable: the derived
// texts are announced whenever the value they are made from is set, so a bound label follows.
class SessionSection : public platform::Observable
{
public:
    std::optional<platform::Date> date() const { return m_date; }
    void setDate(std::optional<platform::Date> date);
    double totalDuration() const { return m_totalDuration; }
    void setTotalDuration(double seconds);
    double totalRate() const { return m_totalRate; }
    void setTotalRate(double amount);

    // The day header as rich text: the weekday and a comma in semibold, then the month and day
    // in light ("Monday, March 4"), at 20 px in the label colour; empty without a date.
    QString dayString() const;
    // The tagged text the header is rendered from ("<semibold>Monday,</semibold> <light>...").
    QString dayTaggedString() const;
    QString totalDurationString() const; // "07:30:00"
    QString totalRateString() const;     // the amount in the chosen currency

    std::vector<std::string>
    keyPathsForValuesAffectingValueForKey(std::string_view key) const override;

private:
    std::optional<platform::Date> m_date;
    double m_totalDuration = 0.0;
    double m_totalRate = 0.0;
};
