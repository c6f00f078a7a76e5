#pragma once

#include <QString>

namespace platform {

// A locale named by its ICU name ("en_US", "de_DE", "en_US_POSIX"): language, region and
// conventions for calendars (first weekday), date patterns, month and weekday names and numbers.
class Locale
{
public:
    // Which of the process's locale categories to follow, as the C library splits them.
    enum class Category { Time, Monetary, Numeric, Messages };

    Locale() = default; // en_US_POSIX, the fixed locale of machine-readable texts
    explicit Locale(const QString &name);

    // The user's locale for `category` at the moment of the call, from the environment as the
    // C library reads it: LC_ALL, then LC_TIME (or the category's own variable), then LANG; the
    // first that is set and not empty wins. "C" and "POSIX" give en_US_POSIX. Read anew on every
    // call, so a changed environment takes effect at once.
    static Locale current(Category category = Category::Time);
    // A POSIX locale name ("de_DE.UTF-8@euro") as an ICU locale name ("de_DE").
    static QString fromPosixName(const QString &posixName);

    const QString &name() const { return m_name; }

    friend bool operator==(const Locale &, const Locale &) = default;

private:
    QString m_name = QStringLiteral("en_US_POSIX");
};

} // namespace platform
