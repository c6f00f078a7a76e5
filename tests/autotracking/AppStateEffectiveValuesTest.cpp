// The document and title that rules look at when the service could not tell which window has the
// focus.
#include "activityservice/shared/AppState.h"

#include <gtest/gtest.h>

namespace {

// An absent value, as distinct from a present but empty QString(): the tables below expect
// different results for the two.
std::optional<QString> none = std::nullopt;

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

struct TitleCase
{
    const char *name;
    std::optional<QString> frontWindowTitle;
    QStringList windowTitles;
    std::optional<QString> expected;
};

// A front title with text wins over the list. A present but empty one is filled in only when there
// are exactly two windows and one of them is untitled: the other's title, "Report", is then taken.
// An absent one is replaced by the title of the only window, even if that is empty, and stays
// absent with none or several.
TEST(AppStateEffectiveValuesTest, EffectiveWindowTitle)
{
    const QString report = text("Report");
    const TitleCase cases[] = {
            {"front title wins", text("Front"), {text("A"), text("B")}, text("Front")},
            {"empty front, untitled second", QString(), {report, QString()}, report},
            {"empty front, untitled first", QString(), {QString(), report}, report},
            {"empty front, both untitled", QString(), {QString(), QString()}, QString()},
            {"empty front, both titled", QString(), {text("A"), text("B")}, QString()},
            {"empty front, one title", QString(), {text("A")}, QString()},
            {"empty front, three titles", QString(), {QString(), report, text("C")}, QString()},
            {"no front, one title", none, {text("Only")}, text("Only")},
            {"no front, one untitled window", none, {QString()}, QString()},
            {"no front, two titles", none, {text("A"), text("B")}, none},
            {"no front, no windows", none, {}, none},
    };
    // Each row gets a fresh AppState, so no value carries over from the row before.
    for (const TitleCase &c : cases) {
        SCOPED_TRACE(c.name);
        AppState state(text("org.example.Editor"));
        state.frontWindowTitle = c.frontWindowTitle;
        state.windowTitles = c.windowTitles;
        EXPECT_EQ(state.effectiveWindowTitle(), c.expected);
    }
}

struct DocumentCase
{
    const char *name;
    std::optional<QString> frontDoc;
    QStringList docs;
    std::optional<QString> expected;
};

// The front document wins, and without one a sole open document takes its place; with two there is
// no telling which is meant, so the result stays absent. The Flatpak row leaves the list empty, so
// its result can only come from frontDoc.
TEST(AppStateEffectiveValuesTest, EffectiveFrontDocument)
{
    const DocumentCase cases[] = {
            {"front document", text("/a"), {text("/b"), text("/c")}, text("/a")},
            {"the only document", none, {text("/a")}, text("/a")},
            {"two documents, none in front", none, {text("/a"), text("/b")}, none},
            {"no documents", none, {}, none},
            // The application's own data folder is no stand-in for the user's files: a path in
            // it is taken as it is.
            {"inside the application's own Flatpak data folder",
             text("/home/u/.var/app/org.example.Editor/Desktop/n.txt"),
             {},
             text("/home/u/.var/app/org.example.Editor/Desktop/n.txt")},
    };
    for (const DocumentCase &c : cases) {
        SCOPED_TRACE(c.name);
        AppState state(text("org.example.Editor"));
        state.frontDoc = c.frontDoc;
        state.docs = c.docs;
        EXPECT_EQ(state.effectiveFrontDoc(), c.expected);
    }
}

} // namespace
