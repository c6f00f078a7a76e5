/*
 * Replaces the three markup characters in a single pass over the input, so the ampersand of an
 * entity just written is never escaped again.
 */
#include "platform/desktop/Markup.h"

namespace platform {

QString markupEscaped(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'&')
            escaped += QStringLiteral("&amp;");
        else if (c == u'<')
            escaped += QStringLiteral("&lt;");
        else if (c == u'>')
            escaped += QStringLiteral("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

} // namespace platform
