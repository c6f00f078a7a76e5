#pragma once

#include "platform/Locale.h"

#include <QString>
#include <QtGlobal>

#include <memory>

namespace platform {

// Writes numbers the way a locale spells them (ICU). Ordinal: "1st", "22nd" in English,
// "22." in German.
//
// Not copyable; one instance must not be used by two threads at once.
class NumberFormatter
{
public:
    enum class Style { Ordinal };

    NumberFormatter(Style style, const Locale &locale);
    ~NumberFormatter();
    NumberFormatter(const NumberFormatter &) = delete;
    NumberFormatter &operator=(const NumberFormatter &) = delete;

    QString format(qint64 value) const;

    Style style() const;
    Locale locale() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
