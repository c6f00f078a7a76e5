#include "platform/TimeZone.h"

#include "platform/IcuSupport.h"

#include <unicode/timezone.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace platform {

namespace {

std::unique_ptr<icu::TimeZone> createIcuZone(const QString &id)
{
    return std::unique_ptr<icu::TimeZone>(
            icu::TimeZone::createTimeZone(icu_support::toUnicode(id)));
}

QString detectHostZoneId()
{
    // ICU reads TZ on every detection (an Olson name, with or without a leading ':') and falls
    // back to the /etc/localtime link; it caches only the latter.
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
    icu::UnicodeString id;
    if (zone)
        zone->getID(id);
    const QString result = icu_support::fromUnicode(id);
    // An empty or unreadable TZ means UTC to the C library; ICU calls it "Etc/Unknown".
    if (result.isEmpty() || result == u"Etc/Unknown")
        return QStringLiteral("UTC");
    return result;
}

std::atomic<unsigned> &detectedZoneGeneration()
{
    static std::atomic<unsigned> generation{0};
    return generation;
}

} // namespace

void TimeZone::forgetDetectedZone()
{
    detectedZoneGeneration().fetch_add(1, std::memory_order_relaxed);
}

TimeZone TimeZone::current()
{
    // Detection costs a few microseconds and a tzset(); remember the answer per TZ value.
    // Per thread, so that calendar work off the main thread needs no lock.
    struct Detected
    {
        std::optional<std::string> tz;
        QString id;
        bool valid = false;
        unsigned generation = 0;
    };
    thread_local Detected detected;
    const char *tzValue = std::getenv("TZ");
    const std::optional<std::string> tz
            = tzValue ? std::optional<std::string>(tzValue) : std::nullopt;
    const unsigned generation = detectedZoneGeneration().load(std::memory_order_relaxed);
    if (!detected.valid || detected.tz != tz || detected.generation != generation) {
        detected.tz = tz;
        detected.id = detectHostZoneId();
        detected.valid = true;
        detected.generation = generation;
    }
    return TimeZone(detected.id);
}

bool TimeZone::isKnown() const
{
    const auto zone = createIcuZone(m_id);
    return zone && *zone != icu::TimeZone::getUnknown();
}

int TimeZone::secondsFromGmt(Date date) const
{
    const auto zone = createIcuZone(m_id);
    int32_t rawOffset = 0;
    int32_t dstOffset = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone->getOffset(icu_support::toUDate(date), false, rawOffset, dstOffset, status);
    if (U_FAILURE(status))
        return 0;
    return (rawOffset + dstOffset) / 1000;
}

} // namespace platform
