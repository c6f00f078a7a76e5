/*
 * Holds a day's date and totals and formats the header texts afresh on each read. Each setter
 * changes its member inside changeValueForKey, and keyPathsForValuesAffectingValueForKey ties the
 * derived texts to those same keys, so a key renamed in one place must be renamed in the other.
 * dayString only renders the markup that dayTaggedString builds.
 */
#include "model/SessionSection.h"

#include "model/Currency.h"
#include "model/DateHelper.h"
#include "model/TimeInterval.h"
#include "platform/PaletteColors.h"
#include "platform/StyledText.h"

void SessionSection::setDate(std::optional<platform::Date> date)
{
    changeValueForKey("date", [&] { m_date = date; });
}

void SessionSection::setTotalDuration(double seconds)
{
    changeValueForKey("totalDuration", [&] { m_totalDuration = seconds; });
}

void SessionSection::setTotalRate(double amount)
{
    changeValueForKey("totalRate", [&] { m_totalRate = amount; });
}

QString SessionSection::dayTaggedString() const
{
    if (!m_date)
        return {};
    const QString weekday = DateHelper::styledString(*m_date, DateStyleType::weekday);
    const QString monthDay
            = DateHelper::cachedFormatter(QStringLiteral("MMMM d"), platform::TimeZone::current(),
                                          platform::Locale::current())
                      .format(*m_date);
    return QStringLiteral("<semibold>") + weekday + QStringLiteral(",</semibold> <light>")
            + monthDay + QStringLiteral("</light>");
}

QString SessionSection::dayString() const
{
    if (!m_date)
        return {};
    const auto label = platform::PaletteColors::label();
    // The two styles differ only in weight, 600 against 300. Their map keys below must match the
    // tag names written by dayTaggedString.
    const auto semibold = platform::TextStyle::system(20.0, 600, label);
    const auto light = platform::TextStyle::system(20.0, 300, label);
    // Text outside the tags (the space between the parts) takes the semibold style.
    return platform::StyledText::toRichText(
            dayTaggedString(),
            {{QStringLiteral("semibold"), semibold}, {QStringLiteral("light"), light}}, semibold);
}

QString SessionSection::totalDurationString() const
{
    return TimeInterval::durationString(m_totalDuration);
}

QString SessionSection::totalRateString() const
{
    // The formatter is given a float, so the total is narrowed here for the text alone; the member
    // keeps double precision.
    return Float::currencyString(static_cast<float>(m_totalRate));
}

std::vector<std::string>
SessionSection::keyPathsForValuesAffectingValueForKey(std::string_view key) const
{
    if (key == "dayString")
        return {"date"};
    if (key == "totalDurationString")
        return {"totalDuration"};
    if (key == "totalRateString")
        return {"totalRate"};
    // Keys without an entry of their own go to the base class, so dependencies declared there
    // still apply.
    return Observable::keyPathsForValuesAffectingValueForKey(key);
}
