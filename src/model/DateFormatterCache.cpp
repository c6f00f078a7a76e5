/*
 * Hands out shared date formatters from one map, building a formatter the first time its
 * combination of settings is requested. Both lookups follow the same path: build a key, search,
 * and on a miss create, configure and store. Pattern and style requests share the map but differ
 * in the key's `styled` flag.
 */
#include "model/DateFormatterCache.h"

using platform::DateFormatter;

DateFormatterCache &DateFormatterCache::shared()
{
    static DateFormatterCache cache;
    return cache;
}

const DateFormatter &DateFormatterCache::formatter(const QString &pattern,
                                                   const platform::TimeZone &timeZone,
                                                   const platform::Locale &locale)
{
    // Fields not named keep their defaults from Key, so equal requests give equal keys. Zones and
    // locales count by identifier and name, not by object.
    Key key{.styled = false,
            .pattern = pattern,
            .timeZone = timeZone.id(),
            .locale = locale.name()};
    auto found = m_formatters.find(key);
    if (found == m_formatters.end()) {
        auto formatter = std::make_unique<DateFormatter>(pattern, timeZone, locale);
        // Set before storing, as callers receive a const reference.
        formatter->setLenient(true);
        found = m_formatters.emplace(std::move(key), std::move(formatter)).first;
    }
    return *found->second;
}

const DateFormatter &DateFormatterCache::styleFormatter(DateFormatter::Style dateStyle,
                                                        DateFormatter::Style timeStyle,
                                                        bool relative,
                                                        const platform::TimeZone &timeZone,
                                                        const platform::Locale &locale)
{
    Key key{.styled = true,
            .dateStyle = static_cast<int>(dateStyle),
            .timeStyle = static_cast<int>(timeStyle),
            .relative = relative,
            .timeZone = timeZone.id(),
            .locale = locale.name()};
    auto found = m_formatters.find(key);
    if (found == m_formatters.end()) {
        auto formatter
                = std::make_unique<DateFormatter>(dateStyle, timeStyle, relative, timeZone, locale);
        formatter->setLenient(true);
        found = m_formatters.emplace(std::move(key), std::move(formatter)).first;
    }
    // The reference outlives later insertions: the map owns the formatter through a pointer and
    // nothing here erases entries.
    return *found->second;
}
