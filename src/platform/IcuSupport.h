#pragma once

// Conversions between Qt and ICU types, for the platform's ICU-based sources only: public headers
// of the platform layer never include ICU.

#include "platform/Date.h"

#include <QString>

#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

namespace platform::icu_support {

inline icu::UnicodeString toUnicode(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const char16_t *>(text.utf16()),
                              static_cast<int32_t>(text.size()));
}

inline QString fromUnicode(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// ICU counts milliseconds since the epoch as a double; Date counts seconds.
inline UDate toUDate(Date date)
{
    return date.secondsSince1970() * 1000.0;
}

inline Date fromUDate(UDate millis)
{
    return Date(millis / 1000.0);
}

inline icu::Locale toIcuLocale(const QString &name)
{
    return icu::Locale(name.toLatin1().constData());
}

} // namespace platform::icu_support
