#pragma once

#include "platform/DateFormatter.h"
#include "platform/Locale.h"
#include "platform/TimeZone.h"

#include <QString>

#include <cstddef>
#include <map>
#include <memory>
#include <tuple>

// The one store of date formatters for the whole process: a formatter is made once for each
// distinct pattern (or style combination), time zone and locale, lenient, and kept until the
// process ends. Callers use the formatters they get and never reconfigure them.
//
// Keyed by the arguments themselves, not by texts made from their hash values, so two different
// requests can never share a formatter. Main thread only.
class DateFormatterCache
{
public:
    static DateFormatterCache &shared();

    const platform::DateFormatter &formatter(const QString &pattern,
                                             const platform::TimeZone &timeZone,
                                             const platform::Locale &locale);
    const platform::DateFormatter &styleFormatter(platform::DateFormatter::Style dateStyle,
                                                  platform::DateFormatter::Style timeStyle,
                                                  bool relative, const platform::TimeZone &timeZone,
                                                  const platform::Locale &locale);

    std::size_t count() const { return m_formatters.size(); }

private:
    DateFormatterCache() = default;

    // Pattern formatters have no styles, style formatters no pattern; `styled` keeps them apart.
    struct Key
    {
        bool styled = false;
        QString pattern = {};
        int dateStyle = 0;
        int timeStyle = 0;
        bool relative = false;
        QString timeZone = {};
        QString locale = {};

        friend bool operator<(const Key &a, const Key &b)
        {
            return std::tie(a.styled, a.pattern, a.dateStyle, a.timeStyle, a.relative, a.timeZone,
                            a.locale)
                    < std::tie(b.styled, b.pattern, b.dateStyle, b.timeStyle, b.relative,
                               b.timeZone, b.locale);
        }
    };

    std::map<Key, std::unique_ptr<platform::DateFormatter>> m_formatters;
};
