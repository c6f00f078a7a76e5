/*
 * Maps each kind of date format to its pattern text, with the custom kind handing back the pattern
 * it was created with.
 */
#include "model/DateFormatType.h"

QString DateFormatType::pattern() const
{
    switch (m_kind) {
    case Kind::custom:
        return m_customPattern;
    case Kind::isoYear:
        return QStringLiteral("yyyy");
    case Kind::isoYearMonth:
        return QStringLiteral("yyyy-MM");
    case Kind::isoDate:
        return QStringLiteral("yyyy-MM-dd");
    case Kind::isoDateTime:
        // The quotes make T literal text; unquoted letters in a Unicode date pattern are read as
        // fields.
        return QStringLiteral("yyyy-MM-dd'T'HH:mmZ");
    case Kind::isoDateTimeSec:
        return QStringLiteral("yyyy-MM-dd'T'HH:mm:ssZ");
    case Kind::isoDateTimeMilliSec:
        return QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.SSSZ");
    case Kind::dotNet:
        return QStringLiteral("/Date(%d%f)/");
    case Kind::rss:
        return QStringLiteral("EEE, d MMM yyyy HH:mm:ss ZZZ");
    case Kind::altRSS:
        return QStringLiteral("d MMM yyyy HH:mm:ss ZZZ");
    case Kind::httpHeader:
        return QStringLiteral("EEE, dd MM yyyy HH:mm:ss ZZZ");
    case Kind::standard:
        return QStringLiteral("EEE MMM dd HH:mm:ss Z yyyy");
    }
    // Reached only by a value outside the enumerators, since each one returns above.
    return QString();
}
