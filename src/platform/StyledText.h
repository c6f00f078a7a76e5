#pragma once

#include "platform/Rgba.h"

#include <QString>

#include <map>
#include <optional>

namespace platform {

// One named style of StyledText: what a run of text looks like.
struct TextStyle
{
    QString fontFamily;        // empty: the system font
    double pixelSize = 0.0;    // 0: the size of the surrounding text
    int weight = 400;          // CSS weight: 300 light, 400 regular, 600 semibold, 700 bold
    std::optional<Rgba> color; // none: the colour of the surrounding text
    bool underline = false;

    // The system font at a size and weight.
    static TextStyle system(double pixelSize, int weight, std::optional<Rgba> color = std::nullopt)
    {
        TextStyle style;
        style.pixelSize = pixelSize;
        style.weight = weight;
        style.color = color;
        return style;
    }
};

// Named styles applied to tagged text, rendered as Qt rich text (what labels, text documents
// and item delegates display): "<semibold>Monday,</semibold> <light>March 4</light>" with styles
// for "semibold" and "light" gives two styled runs and a space between them.
//
// A tag is "<name>" or "</name>" with a name of letters, digits, "-" or "_". Tags nest; text
// takes the style of its innermost tag that has a style, and the base style outside every
// styled tag. A tag without a style is dropped and its text keeps the surrounding style; a
// closing tag that matches no open tag is dropped. Everything else, including a "<" that starts
// no tag, is text: it is escaped, so tagged text can never inject markup.
class StyledText
{
public:
    static QString toRichText(const QString &taggedText, const std::map<QString, TextStyle> &styles,
                              const TextStyle &baseStyle);
    // The text without its tags, as the rich text shows it.
    static QString plainText(const QString &taggedText);
};

} // namespace platform
