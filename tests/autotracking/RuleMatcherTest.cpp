// Rule matching against application states, on rules kept in a test store.
#include "engine/autotracking/RuleMatcher.h"
#include "engine/autotracking/ApplicationIdentifierCache.h"
#include "model/ModelFixture.h"
#include "model/Rule.h"
#include "model/RuleCombination.h"
#include "model/RuleSet.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using tikora::test::FreshProfile;
using tikora::test::ScopedEnvironment;

const QString editorId = QStringLiteral("org.example.Editor");
const QString viewerId = QStringLiteral("org.example.Viewer");
const QString browserId = QStringLiteral("org.example.Browser");

// Decodes UTF-8, so that the Cyrillic and Turkish titles below can be written as they read.
QString t(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A rule as the tables give it.
struct RuleSpec
{
    // The tables fill these fields in by name, which C++ accepts only in the order of declaration,
    // so moving a field breaks them. What a row leaves out keeps its default: an active window
    // title rule with relation 0, no texts and no focus flag.
    RuleType type = RuleType::windowTitle;
    std::int16_t relation = 0;
    QString text = QString();
    QString filePath = QString();
    QString websiteUrl = QString();
    QString applicationPath = QString();
    bool windowInFocus = false;
    bool active = true;
    std::int16_t typeValue = -1; // a raw type instead of `type`, when not -1
};

// The states of the applications as the client keeps them, with the front one.
struct Desktop
{
    RuleMatcher::Apps apps;
    // Empty when no application is in front. It may also name an application that has no entry in
    // `apps`.
    std::optional<QString> front;

    // Returns a reference into `apps`, so that the caller fills in the state where it is kept. The
    // tests finish with one reference before adding the next application, and so don't depend on
    // the container leaving its values in place as it grows.
    AppState &add(const QString &bundleId, AppType type = AppType::standard)
    {
        AppState state(bundleId);
        state.type = type;
        return *apps.insert(bundleId, state);
    }
};

// A store to keep rules in, and installed desktop entries for the applications the rules name.
class RuleMatcherTest : public tikora::test::ModelFixture
{
protected:
    // Installs all three applications for each test; which of them are running is decided by the
    // states a test adds to its Desktop. Rules name an application by the path of the entry
    // written here.
    void SetUp() override
    {
        ModelFixture::SetUp();
        const QString applications
                = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
        QDir().mkpath(applications);
        for (const QString &id : {editorId, viewerId, browserId}) {
            const QString path = applications + u'/' + id + QStringLiteral(".desktop");
            // Goes out of scope at the end of each pass, which flushes and closes the entry before
            // a rule can lead to it.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("[Desktop Entry]\nType=Application\nName=" + id.toUtf8() + "\nExec=true\n");
            m_entries.insert(id, path);
        }
        // A path at which there is no application, as opposed to a rule that gives no application
        // path at all. The tables expect different answers for the two.
        m_noApplication = m_profile.root();
    }

    // An id that SetUp did not install gives an empty path, the same as a rule that names no
    // application.
    QString entryOf(const QString &id) const { return m_entries.value(id); }
    const QString &folderWithoutApplication() const { return m_noApplication; }

    // Inserts the rule in the test's context, without a set or a parent; makeRuleSet and
    // makeCombination link it afterwards where a test needs that.
    Rule *makeRule(const RuleSpec &spec)
    {
        auto *rule = context().insert<Rule>();
        // Written as a raw number so that a type the matcher does not know can reach it, like the
        // 6 in the "unknown type" row. Zero counts as a given value; only a negative one falls
        // back on `type`.
        rule->setTypeValue(spec.typeValue >= 0 ? spec.typeValue
                                               : static_cast<std::int16_t>(spec.type));
        rule->setRelationValue(spec.relation);
        rule->setText(spec.text);
        rule->setFilePath(spec.filePath);
        rule->setWebsiteUrl(spec.websiteUrl);
        rule->setApplicationPath(spec.applicationPath);
        rule->setWindowInFocus(spec.windowInFocus);
        rule->setActive(spec.active);
        return rule;
    }

    // Makes a new matcher and a new rule on each call. Whatever still carries over from one call
    // to the next, such as the application answers in the lookup test below, is therefore kept
    // outside the matcher. The rules pile up in the context, but the matcher is handed only the
    // one just made.
    bool holds(const RuleSpec &spec, const Desktop &desktop)
    {
        return RuleMatcher(desktop.apps, desktop.front).ruleMatches(*makeRule(spec));
    }

    // Takes rules and combinations alike through their common base. Membership is written on the
    // element's side.
    RuleSet *makeRuleSet(std::initializer_list<RuleBase *> elements)
    {
        auto *set = context().insert<RuleSet>();
        set->setActive(true);
        for (RuleBase *element : elements)
            element->setSet(set);
        return set;
    }

    // The children get a parent and no set, so only the combination itself becomes an element when
    // it is passed to makeRuleSet. The last test counts on that: it expects the combination among
    // the matches and not its rules.
    RuleCombination *makeCombination(std::initializer_list<Rule *> children, bool active = true)
    {
        auto *combination = context().insert<RuleCombination>();
        combination->setActive(active);
        for (Rule *child : children)
            child->setParent(combination);
        return combination;
    }

private:
    FreshProfile m_profile;
    // Points the system-wide data folders at a path that should not exist, so that entries
    // installed on the machine can't answer in place of those SetUp writes. Declared after the
    // profile, it is destroyed before it.
    ScopedEnvironment m_dataDirs{"XDG_DATA_DIRS", QByteArray("/nonexistent")};
    QHash<QString, QString> m_entries;
    QString m_noApplication;
};

// One row of a table: `name` labels a failure, and `expected` is what `holds` must return for the
// rule on the desktop of that test.
struct Case
{
    const char *name;
    RuleSpec rule;
    bool expected;
};

// Relations as stored.
constexpr std::int16_t equals = 0;
constexpr std::int16_t contains = 1;
constexpr std::int16_t beginsWith = 2;
// The tables treat these four as all the relations there are: 4 and 7 appear below as unknown ones
// and must match nothing.
constexpr std::int16_t endsWith = 3;

// For a launched rule a reported state is enough, and the focus flag narrows it to the front
// application. A key rule asks for the front application in any case, so the flag adds nothing to
// it. With the viewer in front, the editor is launched but fails both the key rule and the
// launched rule with focus.
TEST_F(RuleMatcherTest, ApplicationRules)
{
    Desktop desktop;
    desktop.add(editorId);
    desktop.add(viewerId);
    desktop.front = viewerId;
    const QString editor = entryOf(editorId);
    const QString viewer = entryOf(viewerId);
    const QString missing = entryOf(browserId); // installed but not running
    const Case cases[] = {
            {"launched, in the background",
             {.type = RuleType::applicationLaunched, .applicationPath = editor},
             true},
            {"launched, not running",
             {.type = RuleType::applicationLaunched, .applicationPath = missing},
             false},
            {"launched with focus, in the background",
             {.type = RuleType::applicationLaunched,
              .applicationPath = editor,
              .windowInFocus = true},
             false},
            {"launched with focus, in front",
             {.type = RuleType::applicationLaunched,
              .applicationPath = viewer,
              .windowInFocus = true},
             true},
            {"key, in front",
             {.type = RuleType::applicationIsKey, .applicationPath = viewer},
             true},
            {"key ignores the focus flag",
             {.type = RuleType::applicationIsKey, .applicationPath = viewer, .windowInFocus = true},
             true},
            {"key, in the background",
             {.type = RuleType::applicationIsKey, .applicationPath = editor},
             false},
            {"no application at the path",
             {.type = RuleType::applicationLaunched, .applicationPath = folderWithoutApplication()},
             false},
            {"no application path", {.type = RuleType::applicationLaunched}, false},
            {"inactive",
             {.type = RuleType::applicationLaunched, .applicationPath = editor, .active = false},
             false},
            {"unknown type",
             {.type = RuleType::applicationLaunched, .applicationPath = editor, .typeValue = 6},
             false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(holds(c.rule, desktop), c.expected);
    }

    // With nothing reported, nothing holds.
    for (const Case &c : cases)
        EXPECT_FALSE(holds(c.rule, Desktop())) << c.name;
}

TEST_F(RuleMatcherTest, AnApplicationIsLookedUpAgainOnceItsAnswerIsOld)
{
    Desktop desktop;
    desktop.add(editorId);
    const RuleSpec launched{.type = RuleType::applicationLaunched,
                            .applicationPath = entryOf(editorId)};
    // This first call also has the path read, so the age of the answer counts from here: the clock
    // stands still unless the test moves it.
    ASSERT_TRUE(holds(launched, desktop));
    // Removed from the system: the kept answer serves for a while, then the path is read again.
    ASSERT_TRUE(QFile::remove(entryOf(editorId)));
    // One short of the lifetime the answer still serves, and at exactly the lifetime it is old.
    // The check in between must not renew it: if using an answer reset its age, the age would be 1
    // at the second step and the removed application would still be found.
    clock.advance(ApplicationIdentifierCache::lifetime - 1);
    EXPECT_TRUE(holds(launched, desktop));
    clock.advance(1);
    EXPECT_FALSE(holds(launched, desktop));
    // Installed again, with the clock set back: an answer from the future is read again too.
    QFile entry(entryOf(editorId));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Editor\nExec=true\n");
    // Closed by hand, because `entry` lives until the end of the test and the contents must be on
    // disk before the rule is tried.
    entry.close();
    // The last lookup found no application. Should that answer be kept, setting the clock back by
    // 60 gives it an age of -60, which is below the lifetime, so a check against the upper limit
    // alone would go on serving it and the entry just written would not be seen.
    clock.setNow(clock.now() - 60);
    EXPECT_TRUE(holds(launched, desktop));
}

// With the focus flag, only the front application's documents count. A listed one then matches
// whatever application the rule names, while the front document must also belong to the
// application named, if there is one. The flag is also what has a file address turned into a path:
// without it, front.txt matches only when the rule holds the whole address.
TEST_F(RuleMatcherTest, FileRules)
{
    Desktop desktop;
    AppState &editor = desktop.add(editorId);
    // The front document is left out of this list, so the rows about front.txt can only hold
    // through `frontDoc`.
    editor.docs = {t("/home/u/listed.txt"), t("/home/u/other.txt")};
    editor.frontDoc = t("file:///home/u/front.txt"); // a front document given as an address
    AppState &viewer = desktop.add(viewerId);
    // Listed by the background application alone: a rule for it holds without the focus flag and
    // fails with it.
    viewer.docs = {t("/home/u/only.pdf")};
    desktop.front = editorId;
    const QString editorEntry = entryOf(editorId);
    const QString viewerEntry = entryOf(viewerId);
    // Not the same as leaving the application out: for the front document an empty path accepts
    // whichever application shows it, while a path that leads to no application rejects it.
    const QString nowhere = folderWithoutApplication();
    const Case cases[] = {
            {"front: listed document",
             {.type = RuleType::fileOpened,
              .filePath = t("/home/u/listed.txt"),
              .windowInFocus = true},
             true},
            {"front: listed document, any application named",
             {.type = RuleType::fileOpened,
              .filePath = t("/home/u/listed.txt"),
              .applicationPath = viewerEntry,
              .windowInFocus = true},
             true},
            {"front: front document as a file address",
             {.type = RuleType::fileOpened,
              .filePath = t("/home/u/front.txt"),
              .windowInFocus = true},
             true},
            {"front: front document, its application",
             {.type = RuleType::fileOpened,
              .filePath = t("/home/u/front.txt"),
              .applicationPath = editorEntry,
              .windowInFocus = true},
             true},
            {"front: front document, another application",
             {.type = RuleType::fileOpened,
              .filePath = t("/home/u/front.txt"),
              .applicationPath = viewerEntry,
              .windowInFocus = true},
             false},
            {"front: front document, no application at the path",
             {.type = RuleType::fileOpened,
              .filePath = t("/home/u/front.txt"),
              .applicationPath = nowhere,
              .windowInFocus = true},
             false},
            {"front: a background document",
             {.type = RuleType::fileOpened,
              .filePath = t("/home/u/only.pdf"),
              .windowInFocus = true},
             false},
            {"any: listed document in a background application",
             {.type = RuleType::fileOpened, .filePath = t("/home/u/only.pdf")},
             true},
            {"any: listed document, no application at the path",
             {.type = RuleType::fileOpened,
              .filePath = t("/home/u/only.pdf"),
              .applicationPath = nowhere},
             true},
            {"any: the file address is not taken apart without focus",
             {.type = RuleType::fileOpened, .filePath = t("/home/u/front.txt")},
             false},
            {"any: the whole address matches as it stands",
             {.type = RuleType::fileOpened,
              .filePath = t("file:///home/u/front.txt"),
              .applicationPath = editorEntry},
             true},
            {"no path", {.type = RuleType::fileOpened, .windowInFocus = true}, false},
            {"a path that is only a prefix",
             {.type = RuleType::fileOpened, .filePath = t("/home/u/list")},
             false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(holds(c.rule, desktop), c.expected);
    }
}

// The first table is about when a path lies inside a folder, the second about whose document is
// looked at.
TEST_F(RuleMatcherTest, FolderRules)
{
    // Here the document changes from row to row and the rule keeps its shape, the other way round
    // from Case, so each row needs a desktop of its own.
    struct FolderCase
    {
        const char *name;
        QString folder;
        QString document; // the editor's front document
        bool expected;
    };
    const QString projects = t("/home/u/Projects");
    // Paths must be compared by whole components. As text, "/home/u/ProjectsOld/a.txt" begins with
    // "/home/u/Projects", but the next character is "O" and not a slash, so it lies outside. The
    // root already ends in a slash, and adding another would make it hold nothing. Reading a plain
    // path as an address would cut "a?x" and "a?y" both down to "a" and make them look alike,
    // while a real file address does need its "%20" decoded.
    const FolderCase cases[] = {
            {"a document in the folder", projects, t("/home/u/Projects/a.txt"), true},
            {"deeper down", projects, t("/home/u/Projects/x/y/a.txt"), true},
            {"the folder itself", projects, projects, true},
            {"the folder given with a trailing slash", t("/home/u/Projects/"), projects, true},
            {"a folder whose name begins alike", projects, t("/home/u/ProjectsOld/a.txt"), false},
            {"the parent folder", projects, t("/home/u"), false},
            {"letter case counts", projects, t("/home/u/projects/a.txt"), false},
            {"blanks on both sides", t("/home/u/My Projects"), t("/home/u/My Projects/a b.txt"),
             true},
            {"a file address of a document inside", t("/home/u/My Projects"),
             t("file:///home/u/My%20Projects/a.txt"), true},
            {"a question mark is part of the name", t("/home/u/a?x"), t("/home/u/a?y/z.txt"),
             false},
            {"a question mark in both", t("/home/u/a?x"), t("/home/u/a?x/z.txt"), true},
            {"a web address lies in no folder", projects,
             t("https://example.com/home/u/Projects/a.txt"), false},
            {"the root holds every path", t("/"), t("/home/u/a.txt"), true},
            {"inside the application's Flatpak data folder", t("/home/u/Documents"),
             t("/home/u/.var/app/org.example.Editor/Documents/n.txt"), false},
    };
    for (const FolderCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The application showing the document is also the one in front, so the flag must not
        // change the answer: each row is tried both ways against the same expectation.
        for (bool focus : {false, true}) {
            Desktop desktop;
            desktop.add(editorId).frontDoc = c.document;
            desktop.front = editorId;
            EXPECT_EQ(holds({.type = RuleType::folderOpened,
                             .filePath = c.folder,
                             .windowInFocus = focus},
                            desktop),
                      c.expected)
                    << (focus ? "with focus" : "without focus");
        }
    }

    // Which application shows the document, and whether it is in front.
    Desktop desktop;
    desktop.add(editorId).frontDoc = t("/home/u/Projects/a.txt");
    // No front document is set here, so the first row below can hold only if the single listed
    // document stands in for it.
    desktop.add(viewerId).docs = {t("/home/u/Other/b.txt")}; // its only document
    desktop.front = viewerId;
    // When a rule names an application, it must be the one that shows the document. The viewer is
    // running and even in front, yet naming it for a document of the editor fails.
    const Case appCases[] = {
            {"front: the front application's document",
             {.type = RuleType::folderOpened,
              .filePath = t("/home/u/Other"),
              .windowInFocus = true},
             true},
            {"front: a background document",
             {.type = RuleType::folderOpened, .filePath = projects, .windowInFocus = true},
             false},
            {"any: a background document",
             {.type = RuleType::folderOpened, .filePath = projects},
             true},
            {"any: its application",
             {.type = RuleType::folderOpened,
              .filePath = projects,
              .applicationPath = entryOf(editorId)},
             true},
            {"any: another application",
             {.type = RuleType::folderOpened,
              .filePath = projects,
              .applicationPath = entryOf(viewerId)},
             false},
            {"no folder", {.type = RuleType::folderOpened}, false},
    };
    for (const Case &c : appCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(holds(c.rule, desktop), c.expected);
    }
}

// Without the focus flag the titles of all applications are open to a rule; with it, only the
// front window's own title is. Both sides are compared in lower case.
TEST_F(RuleMatcherTest, WindowTitleRules)
{
    Desktop desktop;
    AppState &editor = desktop.add(editorId);
    editor.frontWindowTitle = t("Monthly REPORT summary");
    AppState &viewer = desktop.add(viewerId);
    viewer.frontWindowTitle = QString(); // focused window without a title
    // Without focus the listed title has to stand in for the missing one, which the Cyrillic
    // "begins with" row checks. With focus the empty title is taken as it is, and the same word is
    // not found.
    viewer.windowTitles = {t("Отчёт за март"), QString()};
    desktop.front = viewerId;
    // Two rows guard against matching by accident: a rule without text must fail although an empty
    // string is contained in every title, and relation 4 must fail although "Report" does occur in
    // the editor's title.
    const Case cases[] = {
            {"contains, either case",
             {.type = RuleType::windowTitle, .relation = contains, .text = t("Report")},
             true},
            {"equals",
             {.type = RuleType::windowTitle,
              .relation = equals,
              .text = t("monthly report SUMMARY")},
             true},
            {"equals, a part",
             {.type = RuleType::windowTitle, .relation = equals, .text = t("Monthly")},
             false},
            {"begins with",
             {.type = RuleType::windowTitle, .relation = beginsWith, .text = t("MONTHLY")},
             true},
            {"begins with, the end",
             {.type = RuleType::windowTitle, .relation = beginsWith, .text = t("summary")},
             false},
            {"ends with",
             {.type = RuleType::windowTitle, .relation = endsWith, .text = t("Summary")},
             true},
            {"ends with, the beginning",
             {.type = RuleType::windowTitle, .relation = endsWith, .text = t("monthly")},
             false},
            {"beyond ASCII, through the effective title",
             {.type = RuleType::windowTitle, .relation = beginsWith, .text = t("ОТЧЁТ")},
             true},
            {"unknown relation",
             {.type = RuleType::windowTitle, .relation = 4, .text = t("Report")},
             false},
            {"no text",
             {.type = RuleType::windowTitle, .relation = contains, .text = QString()},
             false},
            {"front: its own empty title, not the effective one",
             {.type = RuleType::windowTitle,
              .relation = contains,
              .text = t("отчёт"),
              .windowInFocus = true},
             false},
            {"front: a background title",
             {.type = RuleType::windowTitle,
              .relation = contains,
              .text = t("report"),
              .windowInFocus = true},
             false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(holds(c.rule, desktop), c.expected);
    }

    // The last row of the table again, now with the editor in front. It failed there and holds
    // here, so the front application alone makes the difference.
    desktop.front = editorId;
    EXPECT_TRUE(holds({.type = RuleType::windowTitle,
                       .relation = contains,
                       .text = t("report"),
                       .windowInFocus = true},
                      desktop));
    // Full lower-casing on both sides: a capital I with dot becomes i and a combining dot.
    Desktop trip;
    trip.add(editorId).frontWindowTitle = t("İSTANBUL Trip");
    EXPECT_TRUE(holds({.type = RuleType::windowTitle, .relation = contains, .text = t("İstanbul")},
                      trip));
    // In the lowered title the combining dot stands between the "i" and the "s", so the plain
    // "istanbul" does not occur in it, while "İstanbul" is lowered to the same sequence as the
    // title.
    EXPECT_FALSE(holds({.type = RuleType::windowTitle, .relation = contains, .text = t("istanbul")},
                       trip));
    // The editor's title would still fit the rule, which must fail all the same: a front
    // application that has no state gives no title, and no other application's title may take its
    // place.
    desktop.front = t("org.example.Gone"); // a front application without a state
    EXPECT_FALSE(holds({.type = RuleType::windowTitle,
                        .relation = contains,
                        .text = t("report"),
                        .windowInFocus = true},
                       desktop));
}

// Unlike the other kinds, a website rule looks at browsers wherever they are, in front or not, so
// the focus flag has no effect on it.
TEST_F(RuleMatcherTest, WebsiteRules)
{
    Desktop desktop;
    AppState &browser = desktop.add(browserId, AppType::browser);
    browser.frontUrl = QUrl(t("https://www.example.com/Docs/Page/"));
    AppState &plain = desktop.add(editorId); // not a browser: its address does not count
    plain.frontUrl = QUrl(t("https://other.org/"));
    desktop.front = editorId; // the browser is in the background
    const Case cases[] = {
            {"equals, case and slashes aside",
             {.type = RuleType::website,
              .relation = equals,
              .websiteUrl = t("HTTPS://www.example.com/docs/page/")},
             true},
            {"contains, browser in the background",
             {.type = RuleType::website, .relation = contains, .websiteUrl = t("example.com/docs")},
             true},
            {"begins with the whole address",
             {.type = RuleType::website,
              .relation = beginsWith,
              .websiteUrl = t("https://www.example")},
             true},
            {"ends with",
             {.type = RuleType::website, .relation = endsWith, .websiteUrl = t("/docs/page")},
             true},
            {"equals, the address without scheme and www",
             {.type = RuleType::website,
              .relation = equals,
              .websiteUrl = t("example.com/docs/page")},
             true},
            {"begins with the address without scheme and www",
             {.type = RuleType::website, .relation = beginsWith, .websiteUrl = t("example.com")},
             true},
            {"a focus flag changes nothing",
             {.type = RuleType::website,
              .relation = contains,
              .websiteUrl = t("example.com"),
              .windowInFocus = true},
             true},
            {"equals, a part",
             {.type = RuleType::website, .relation = equals, .websiteUrl = t("example.com")},
             false},
            {"another site",
             {.type = RuleType::website, .relation = contains, .websiteUrl = t("other.org")},
             false},
            {"only slashes",
             {.type = RuleType::website, .relation = contains, .websiteUrl = t("//")},
             false},
            {"no address", {.type = RuleType::website, .relation = contains}, false},
            {"unknown relation",
             {.type = RuleType::website, .relation = 7, .websiteUrl = t("example.com")},
             false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(holds(c.rule, desktop), c.expected);
    }
}

// Matching returns the elements that hold, not the sets: a lone rule or a whole combination, set
// by set.
TEST_F(RuleMatcherTest, RuleSetsMatchByAnyElementAndCombinationsByAllTheirRules)
{
    Desktop desktop;
    desktop.add(editorId).frontWindowTitle = t("Report");
    desktop.front = editorId;
    // Makes a new rule on each call, so no element is shared between two sets or combinations and
    // the pointers tell the matches apart.
    auto holding = [&] {
        return makeRule({.type = RuleType::windowTitle, .relation = contains, .text = t("report")});
    };
    auto failing = [&] {
        return makeRule(
                {.type = RuleType::windowTitle, .relation = contains, .text = t("invoice")});
    };
    // Its text fits the title, so nothing but the flag keeps it from matching.
    auto inactive = [&] {
        return makeRule({.type = RuleType::windowTitle,
                         .relation = contains,
                         .text = t("report"),
                         .active = false});
    };

    Rule *single = holding();
    RuleCombination *failingPair = makeCombination({holding(), failing()});
    // Gives one match, `single`: the pair next to it fails because "invoice" is not in the title,
    // though its other rule holds.
    RuleSet *first = makeRuleSet({single, failingPair});
    RuleCombination *pair = makeCombination({holding(), holding()});
    // Inactive rules are passed over and do not fail the combination, so this one holds through
    // its single active rule.
    RuleCombination *withInactive = makeCombination({holding(), inactive()});
    RuleCombination *onlyInactive = makeCombination({inactive()});
    RuleCombination *switchedOff = makeCombination({holding()}, false);
    // Asking whether all of no rules hold would give true. This combination and `onlyInactive`,
    // which has no active rule left, must therefore be turned down for having nothing to check.
    RuleCombination *empty = makeCombination({});
    RuleSet *second = makeRuleSet({pair, withInactive, onlyInactive, switchedOff, empty});
    // Each element fails for a reason of its own, so this set, placed between the other two, must
    // add nothing to the result.
    RuleSet *none = makeRuleSet({failing(), inactive(), makeCombination({failing()})});

    const RuleMatcher matcher(desktop.apps, desktop.front);
    const std::vector<RuleBase *> matched = matcher.matchedRules({second, none, first});
    // Leaves out the last match, which belongs to `first`, since that set is passed last. The
    // order inside one set is not part of the expectation, so the matches of `second` are compared
    // as a std::set.
    const std::vector<RuleBase *> fromSecond(matched.begin(), matched.end() - 1);
    EXPECT_EQ(std::set<RuleBase *>(fromSecond.begin(), fromSecond.end()),
              (std::set<RuleBase *>{pair, withInactive}));
    EXPECT_EQ(matched.back(), single) << "rule sets in the order given";
    // Two from `second`, none from `none` and one from `first`. The count also catches an element
    // reported twice, which the comparison as a std::set would hide.
    EXPECT_EQ(matched.size(), 3u);
    EXPECT_TRUE(matcher.matchedRules({}).empty());
    // The same sets that matched above give nothing once there are no application states.
    EXPECT_TRUE(RuleMatcher({}, std::nullopt).matchedRules({first, second}).empty());
}

} // namespace
