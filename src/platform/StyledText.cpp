/*
 * Turns text with simple named tags into Qt rich text, or strips the tags. Both public methods go
 * through walk(), which cuts the text into runs and hands each one over with the names of the tags
 * open around it. No state outlives a call.
 */
#include "platform/StyledText.h"

#include <vector>

namespace platform {

namespace {

struct Tag
{
    QString name;
    bool closing = false;
    qsizetype length = 0; // characters of "<name>" or "</name>"
};

bool isNameCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_');
}

// The tag starting at `at` (which holds "<"), or none when the text there is no tag.
std::optional<Tag> tagAt(const QString &text, qsizetype at)
{
    qsizetype i = at + 1;
    Tag tag;
    if (i < text.size() && text.at(i) == QLatin1Char('/')) {
        tag.closing = true;
        ++i;
    }
    const qsizetype nameStart = i;
    while (i < text.size() && isNameCharacter(text.at(i)))
        ++i;
    // An empty name, a space or the end of the text before ">" makes this plain text, so "<>", "a
    // < b" and "<b x>" all stay visible.
    if (i == nameStart || i >= text.size() || text.at(i) != QLatin1Char('>'))
        return std::nullopt;
    tag.name = text.mid(nameStart, i - nameStart);
    // Counted from the "<": for "</b>" at 0, i stops at 3 and the length is 4.
    tag.length = i + 1 - at;
    return tag;
}

// Visits the text runs of tagged text with the stack of open tag names that applies to each.
template<typename Visitor>
void walk(const QString &text, Visitor &&visit)
{
    std::vector<QString> open;
    QString run;
    auto flush = [&] {
        if (!run.isEmpty())
            visit(run, open);
        run.clear();
    };
    for (qsizetype i = 0; i < text.size();) {
        const auto tag = text.at(i) == QLatin1Char('<') ? tagAt(text, i) : std::nullopt;
        if (!tag) {
            // Only this one character is taken, so in "<<b>" the second "<" can still start a tag.
            run.append(text.at(i));
            ++i;
            continue;
        }
        // Must come before the stack changes: the run collected so far belongs to the tags open
        // until now.
        flush();
        if (!tag->closing) {
            open.push_back(tag->name);
        } else {
            for (auto it = open.rbegin(); it != open.rend(); ++it) {
                if (*it == tag->name) {
                    // Also drops the tags opened inside the matched one: with a, b, c open, "</b>"
                    // leaves a. The step past `it` is needed because base() points one element
                    // after its reverse iterator.
                    open.erase(std::next(it).base(), open.end());
                    break;
                }
            }
        }
        i += tag->length;
    }
    flush();
}

QString css(const TextStyle &style)
{
    QString out;
    if (!style.fontFamily.isEmpty()) {
        QString family = style.fontFamily;
        // These characters could end the quoted family name, the style attribute or the
        // declaration.
        family.remove(QLatin1Char('\'')).remove(QLatin1Char('"')).remove(QLatin1Char(';'));
        out += QStringLiteral("font-family:'%1'; ").arg(family);
    }
    if (style.pixelSize > 0.0)
        out += QStringLiteral("font-size:%1px; ").arg(style.pixelSize);
    out += QStringLiteral("font-weight:%1; ").arg(style.weight);
    if (style.color)
        out += QStringLiteral("color:%1; ").arg(style.color->name());
    out += style.underline ? QStringLiteral("text-decoration:underline;")
                           : QStringLiteral("text-decoration:none;");
    return out;
}

} // namespace

QString StyledText::toRichText(const QString &taggedText,
                               const std::map<QString, TextStyle> &styles,
                               const TextStyle &baseStyle)
{
    // pre-wrap keeps the spaces between runs exactly as the tagged text has them.
    QString html = QStringLiteral("<span style=\"white-space:pre-wrap;\">");
    walk(taggedText, [&](const QString &run, const std::vector<QString> &open) {
        // Styles replace each other whole and are not merged: a style without underline inside an
        // underlined one writes text-decoration:none.
        const TextStyle *style = &baseStyle;
        for (auto it = open.rbegin(); it != open.rend(); ++it) {
            if (const auto found = styles.find(*it); found != styles.end()) {
                style = &found->second;
                break;
            }
        }
        html += QStringLiteral("<span style=\"%1\">%2</span>")
                        .arg(css(*style), run.toHtmlEscaped());
    });
    html += QStringLiteral("</span>");
    return html;
}

QString StyledText::plainText(const QString &taggedText)
{
    QString out;
    walk(taggedText, [&](const QString &run, const std::vector<QString> &) { out += run; });
    return out;
}

} // namespace platform
