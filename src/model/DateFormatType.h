#pragma once

#include <QString>

// A fixed text format of dates for DateHelper::formattedString and DateHelper::initFromString:
// ISO forms, RSS, HTTP headers, the .NET JSON form, or a custom Unicode date pattern.
class DateFormatType
{
public:
    enum class Kind {
        custom,
        isoYear,
        isoYearMonth,
        isoDate,
        isoDateTime,
        isoDateTimeSec,
        isoDateTimeMilliSec,
        dotNet,
        rss,
        altRSS,
        httpHeader,
        standard,
    };

    static DateFormatType custom(const QString &pattern) { return {Kind::custom, pattern}; }
    static const DateFormatType isoYear;
    static const DateFormatType isoYearMonth;
    static const DateFormatType isoDate;
    static const DateFormatType isoDateTime;
    static const DateFormatType isoDateTimeSec;
    static const DateFormatType isoDateTimeMilliSec;
    static const DateFormatType dotNet;
    static const DateFormatType rss;
    static const DateFormatType altRSS;
    static const DateFormatType httpHeader;
    static const DateFormatType standard;

    Kind kind() const { return m_kind; }
    // The Unicode date pattern of the format; for dotNet the text template "/Date(%d%f)/",
    // which is not a date pattern.
    QString pattern() const;

private:
    DateFormatType(Kind kind, const QString &customPattern = {})
        : m_kind(kind), m_customPattern(customPattern)
    { }

    Kind m_kind;
    QString m_customPattern;
};

inline const DateFormatType DateFormatType::isoYear{Kind::isoYear};
inline const DateFormatType DateFormatType::isoYearMonth{Kind::isoYearMonth};
inline const DateFormatType DateFormatType::isoDate{Kind::isoDate};
inline const DateFormatType DateFormatType::isoDateTime{Kind::isoDateTime};
inline const DateFormatType DateFormatType::isoDateTimeSec{Kind::isoDateTimeSec};
inline const DateFormatType DateFormatType::isoDateTimeMilliSec{Kind::isoDateTimeMilliSec};
inline const DateFormatType DateFormatType::dotNet{Kind::dotNet};
inline const DateFormatType DateFormatType::rss{Kind::rss};
inline const DateFormatType DateFormatType::altRSS{Kind::altRSS};
inline const DateFormatType DateFormatType::httpHeader{Kind::httpHeader};
inline const DateFormatType DateFormatType::standard{Kind::standard};
