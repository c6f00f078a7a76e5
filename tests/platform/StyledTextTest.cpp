/*
 * Checks how StyledText turns tagged text into plain text and into rich text. The tests share one
 * map of tag styles and a base style, and compare either the whole plain string or fragments of
 * the generated HTML.
 */
#include "platform/StyledText.h"

#include <gtest/gtest.h>

using platform::StyledText;
using platform::TextStyle;

namespace {

// The weights 700 and 200 differ from each other and from the base's 400, so the weight found in a
// run tells which style it took.
const std::map<QString, TextStyle> styles{
        {QStringLiteral("bold"), TextStyle::system(12, 700)},
        {QStringLiteral("thin"), TextStyle::system(12, 200)},
};
const TextStyle base = TextStyle::system(12, 400);

} // namespace

TEST(StyledText, TagsSelectStylesAndDisappear)
{
    struct Case
    {
        const char *tagged;
        const char *plain;
    };
    const Case cases[] = {
            {"<bold>Monday,</bold> <thin>March 4</thin>", "Monday, March 4"},
            {"<bold>a<thin>b</thin>c</bold>", "abc"},             // nesting
            {"<unknown>x</unknown>", "x"},                        // a tag without a style
            {"a </bold>b", "a b"},                                // a stray closing tag
            {"1 < 2 and 3 <> 4 <b c>", "1 < 2 and 3 <> 4 <b c>"}, // no tags at all
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tagged);
        EXPECT_EQ(StyledText::plainText(QString::fromUtf8(c.tagged)), QString::fromUtf8(c.plain));
    }
}

TEST(StyledText, RunsTakeTheInnermostStyledTagAndTheBaseOutside)
{
    const QString html = StyledText::toRichText(
            QStringLiteral("<bold>a<unknown>b<thin>c</thin></unknown></bold>d"), styles, base);
    // Four runs: a and b bold (the unknown tag inherits), c thin, d in the base style.
    const auto runOf = [&](const QString &text) {
        // Finds the end of the opening tag by the text that follows it, then searches back for the
        // nearest span. The result is the tag's attributes alone; it needs a text that forms a
        // whole run.
        const qsizetype end = html.indexOf(QStringLiteral(">%1</span>").arg(text));
        EXPECT_GE(end, 0) << text.toStdString();
        const qsizetype start = html.lastIndexOf(QStringLiteral("<span"), end);
        return html.mid(start, end - start);
    };
    EXPECT_TRUE(runOf(QStringLiteral("a")).contains(QStringLiteral("font-weight:700")));
    EXPECT_TRUE(runOf(QStringLiteral("b")).contains(QStringLiteral("font-weight:700")));
    EXPECT_TRUE(runOf(QStringLiteral("c")).contains(QStringLiteral("font-weight:200")));
    EXPECT_TRUE(runOf(QStringLiteral("d")).contains(QStringLiteral("font-weight:400")));
}

TEST(StyledText, TextCannotInjectMarkup)
{
    // What stands between these angle brackets is more than a tag name, so it counts as text and
    // has to come out escaped.
    const QString html = StyledText::toRichText(
            QStringLiteral("<bold><img src=x onerror=y> & \"q\"</bold>"), styles, base);
    EXPECT_FALSE(html.contains(QStringLiteral("<img")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;img src=x onerror=y&gt; &amp; &quot;q&quot;")));

    // The quote in the family name would close the quoted name and let a declaration of its own
    // follow.
    TextStyle hostile = base;
    hostile.fontFamily = QStringLiteral("x'; color:red; '");
    const QString styled = StyledText::toRichText(QStringLiteral("t"), {}, hostile);
    EXPECT_FALSE(styled.contains(QStringLiteral("x'; color")));
}
