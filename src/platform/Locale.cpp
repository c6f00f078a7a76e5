/*
 * Turns the process's POSIX locale environment into ICU locale names, falling back to en_US_POSIX
 * when no variable is set.
 */
#include "platform/Locale.h"

#include <QtGlobal>

namespace platform {

namespace {

const char *categoryVariable(Locale::Category category)
{
    switch (category) {
    case Locale::Category::Time:
        return "LC_TIME";
    case Locale::Category::Monetary:
        return "LC_MONETARY";
    case Locale::Category::Numeric:
        return "LC_NUMERIC";
    case Locale::Category::Messages:
        return "LC_MESSAGES";
    }
    return "LC_TIME";
}

} // namespace

// An empty name takes the default constructor's en_US_POSIX.
Locale::Locale(const QString &name) : m_name(name.isEmpty() ? Locale().m_name : name) { }

Locale Locale::current(Category category)
{
    for (const char *variable : {"LC_ALL", categoryVariable(category), "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        // A variable set to an empty string counts as unset, so the search moves on to the next.
        if (!value.isEmpty())
            return Locale(fromPosixName(value));
    }
    return Locale();
}

QString Locale::fromPosixName(const QString &posixName)
{
    // language[_territory][.codeset][@modifier]: ICU needs neither the code set nor the modifier.
    QString name = posixName;
    // Cutting must precede the comparison below: "C.UTF-8" becomes "C" and so yields en_US_POSIX.
    // "de_DE@euro", with no code set, is cut at the '@'.
    for (const QChar separator : {u'.', u'@'}) {
        const qsizetype cut = name.indexOf(separator);
        if (cut >= 0)
            name.truncate(cut);
    }
    if (name.isEmpty() || name == u"C" || name == u"POSIX")
        return Locale().m_name;
    return name.replace(u'-', u'_');
}

} // namespace platform
