/*
 * Decides which rules and combinations of some rule sets hold for one state of the running
 * applications. The constructor turns each application's state into an Entry once, with titles
 * lower-cased and paths and addresses in comparable form, so that matching only compares ready
 * values. matchedRules() walks the top-level elements, elementMatches() takes a combination apart
 * into its rules, and ruleMatches() sends an active rule to the test for its type. File, folder
 * and title rules bound to the window in focus look at m_front; otherwise the entries are
 * searched. Bundle identifiers looked up on the way are kept in m_applications.
 */
#include "autotracking/RuleMatcher.h"

#include "model/Rule.h"
#include "model/RuleCombination.h"
#include "model/RuleSet.h"

#include <QStringView>
#include <QUrl>

namespace {

const QString fileScheme = QStringLiteral("file://");

// Compares a lower-cased text with a lower-cased pattern by a rule's relation. A relation that
// is none of the four never holds.
bool relationHolds(std::int16_t relation, QStringView text, QStringView pattern)
{
    // The comparisons are case-sensitive, which is why both sides must arrive lower-cased. An
    // empty pattern would be contained in any text, so callers turn empty rule texts away first.
    switch (static_cast<RuleRelation>(relation)) {
    case RuleRelation::equals:
        return text == pattern;
    case RuleRelation::contains:
        return text.contains(pattern);
    case RuleRelation::beginsWith:
        return text.startsWith(pattern);
    case RuleRelation::endsWith:
        return text.endsWith(pattern);
    }
    return false;
}

// A text without every leading and trailing "/".
QStringView withoutOuterSlashes(QStringView text)
{
    // The result is a view into the caller's text and must not outlive it. "/a/b//" gives "a/b",
    // and a text of slashes alone gives an empty view.
    while (text.startsWith(u'/'))
        text = text.sliced(1);
    while (text.endsWith(u'/'))
        text.chop(1);
    return text;
}

// The local path a document or folder text names: a path as it stands, the path of a file URL
// (escapes decoded), and nothing for an address of any other kind, which lies in no folder.
std::optional<QString> localPathOf(const QString &text)
{
    // Tested before any URL parsing, so that "#", "?" or "%" in a plain path stay part of the
    // name.
    if (text.startsWith(u'/'))
        return text;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return text; // a relative path
    if (url.isLocalFile())
        return url.toLocalFile();
    return std::nullopt;
}

// Splits a path into its components the way a URL's path is taken apart: "/" first for a path
// from the root, then each non-empty name between slashes.
class PathComponents
{
public:
    explicit PathComponents(QStringView path) : m_rest(path), m_atRoot(path.startsWith(u'/')) { }

    // The next component, or nothing after the last.
    std::optional<QStringView> next()
    {
        // The root counts as a component of its own, so "/a" and the relative "a" differ from the
        // first step. "/a//b/" yields "/", "a", "b" and then nothing.
        if (m_atRoot) {
            m_atRoot = false;
            return QStringView(u"/");
        }
        while (m_rest.startsWith(u'/'))
            m_rest = m_rest.sliced(1);
        if (m_rest.isEmpty())
            return std::nullopt;
        const qsizetype end = m_rest.indexOf(u'/');
        const QStringView component = end < 0 ? m_rest : m_rest.first(end);
        // The rest keeps its leading slash; the next call skips it together with any repeated
        // ones.
        m_rest = end < 0 ? QStringView() : m_rest.sliced(end);
        return component;
    }

private:
    QStringView m_rest;
    bool m_atRoot;
};

// Whether `path` lies in `folder`: its components begin with all of the folder's. The folder
// itself lies in it; "/a/bc" does not lie in "/a/b".
bool liesIn(QStringView path, QStringView folder)
{
    PathComponents inPath(path);
    PathComponents inFolder(folder);
    // The folder sets the length of the comparison: what is left of the path after its last
    // component does not matter. "/a/b/c" in "/a/b" compares "/", "a", "b" and holds, while "/a"
    // runs out of components and fails. Components are compared as text, so ".." is not resolved.
    // A folder without components would hold every path.
    while (const std::optional<QStringView> wanted = inFolder.next()) {
        const std::optional<QStringView> found = inPath.next();
        if (!found || *found != *wanted)
            return false;
    }
    return true;
}

// A browser's address without its scheme and a leading "www.": the form in which a web-site rule
// is kept when it was typed as a whole address.
QStringView bareAddressOf(QStringView address)
{
    const qsizetype schemeEnd = address.indexOf(u"://");
    if (schemeEnd >= 0)
        address = address.sliced(schemeEnd + 3);
    if (address.startsWith(u"www."))
        address = address.sliced(4);
    return withoutOuterSlashes(address);
}

} // namespace

RuleMatcher::RuleMatcher(const Apps &apps, std::optional<QString> frontAppBundleId)
    : m_apps(apps), m_frontAppBundleId(std::move(frontAppBundleId))
{
    // Reserving the full size keeps the vector from reallocating below, which would leave m_front
    // pointing at freed memory.
    m_entries.reserve(m_apps.size());
    for (auto it = m_apps.cbegin(); it != m_apps.cend(); ++it) {
        const AppState &state = it.value();
        Entry entry;
        // The entry points into m_apps instead of copying the state, so m_apps must stay unchanged
        // while the entries are in use.
        entry.state = &state;
        entry.effectiveFrontDoc = state.effectiveFrontDoc();
        if (const std::optional<QString> title = state.effectiveWindowTitle())
            entry.effectiveTitle = title->toLower();
        if (state.frontWindowTitle)
            entry.frontTitle = state.frontWindowTitle->toLower();
        if (entry.effectiveFrontDoc)
            entry.documentPath = localPathOf(*entry.effectiveFrontDoc);
        if (state.type == AppType::browser && state.frontUrl) {
            // The slash-trimmed view refers to a temporary string, so it is copied with toString()
            // before the statement ends.
            const QString whole
                    = withoutOuterSlashes(state.frontUrl->toString(QUrl::FullyEncoded).toLower())
                              .toString();
            const QStringView bare = bareAddressOf(whole);
            // Kept only when it differs from the whole address, which spares websiteRuleMatches()
            // a second, equal comparison.
            if (bare != whole)
                entry.bareAddress = bare.toString();
            entry.address = whole;
        }
        m_entries.push_back(std::move(entry));
        // Taken after the push, since it must point at the stored entry and not at the local one.
        // Without a front application, or when that has no state in m_apps, m_front stays null and
        // focus-bound rules that need it fail.
        if (m_frontAppBundleId && it.key() == *m_frontAppBundleId)
            m_front = &m_entries.back();
    }
}

std::vector<RuleBase *> RuleMatcher::matchedRules(const std::vector<RuleSet *> &ruleSets) const
{
    // Holds pointers to elements that still belong to their rule sets, in the order of the sets
    // and of the elements within them. A combination that holds is reported itself, not its rules.
    std::vector<RuleBase *> matched;
    for (const RuleSet *ruleSet : ruleSets) {
        if (!ruleSet)
            continue;
        for (RuleBase *element : ruleSet->rules()) {
            if (elementMatches(*element))
                matched.push_back(element);
        }
    }
    return matched;
}

bool RuleMatcher::elementMatches(const RuleBase &element) const
{
    // A rule's active flag is not tested here because ruleMatches() does so itself.
    if (const auto *rule = dynamic_cast<const Rule *>(&element))
        return ruleMatches(*rule);
    if (!dynamic_cast<const RuleCombination *>(&element) || !element.active())
        return false;
    // All active rules must hold; a combination holds nothing but rules.
    bool anyActive = false;
    // Checked for all children, inactive ones too, before any is evaluated; the static_cast in the
    // next loop relies on it.
    for (const RuleBase *child : element.children()) {
        if (!dynamic_cast<const Rule *>(child))
            return false;
    }
    for (const RuleBase *child : element.children()) {
        if (!child->active())
            continue;
        anyActive = true;
        if (!ruleMatches(static_cast<const Rule &>(*child)))
            return false;
    }
    // False for a combination that is empty or whose rules are all switched off; otherwise it
    // would hold at any time. Two active rules that hold and one inactive rule give true.
    return anyActive;
}

bool RuleMatcher::ruleMatches(const Rule &rule) const
{
    if (!rule.active())
        return false;
    const std::optional<RuleType> type = rule.type();
    if (!type)
        return false;
    switch (*type) {
    // Both types share one test, which reads the type again to see whether the application must be
    // in front.
    case RuleType::applicationLaunched:
    case RuleType::applicationIsKey:
        return applicationRuleMatches(rule);
    case RuleType::fileOpened:
        return fileRuleMatches(rule);
    case RuleType::folderOpened:
        return folderRuleMatches(rule);
    case RuleType::windowTitle:
        return titleRuleMatches(rule);
    case RuleType::website:
        return websiteRuleMatches(rule);
    }
    return false;
}

bool RuleMatcher::applicationRuleMatches(const Rule &rule) const
{
    const std::optional<QString> application = applicationOf(rule);
    if (!application)
        return false;
    const bool mustBeInFront = rule.type() == RuleType::applicationIsKey || rule.windowInFocus();
    // The application is known to have a value here, so a missing front application compares
    // unequal and the rule fails.
    if (mustBeInFront)
        return m_frontAppBundleId == application;
    for (const Entry &entry : m_entries) {
        if (entry.state->bundleId == *application)
            return true;
    }
    return false;
}

bool RuleMatcher::fileRuleMatches(const Rule &rule) const
{
    const QString &path = rule.filePath();
    if (path.isEmpty())
        return false;
    if (rule.windowInFocus()) {
        if (!m_front)
            return false;
        if (m_front->state->docs.contains(path))
            return true;
        if (!m_front->effectiveFrontDoc)
            return false;
        // The front document may come as a file address of the path.
        QString document = *m_front->effectiveFrontDoc;
        document.remove(fileScheme);
        return document == path && applicationCheck(rule, *m_front);
    }
    for (const Entry &entry : m_entries) {
        if (entry.state->docs.contains(path))
            return true;
        if (entry.effectiveFrontDoc == path)
            return applicationCheck(rule, entry);
    }
    return false;
}

bool RuleMatcher::folderRuleMatches(const Rule &rule) const
{
    // An empty folder has no components and would take in every document, so it is refused before
    // liesIn() is reached.
    if (rule.filePath().isEmpty())
        return false;
    const std::optional<QString> folder = localPathOf(rule.filePath());
    if (!folder)
        return false;
    if (rule.windowInFocus()) {
        return m_front && m_front->documentPath && liesIn(*m_front->documentPath, *folder)
                && applicationCheck(rule, *m_front);
    }
    for (const Entry &entry : m_entries) {
        if (entry.documentPath && liesIn(*entry.documentPath, *folder))
            return applicationCheck(rule, entry);
    }
    return false;
}

bool RuleMatcher::titleRuleMatches(const Rule &rule) const
{
    if (rule.text().isEmpty())
        return false;
    const QString text = rule.text().toLower();
    // In focus, the front window's own title is compared; otherwise the effective title that each
    // state reports.
    if (rule.windowInFocus()) {
        return m_front && m_front->frontTitle
                && relationHolds(rule.relationValue(), *m_front->frontTitle, text);
    }
    for (const Entry &entry : m_entries) {
        if (entry.effectiveTitle
            && relationHolds(rule.relationValue(), *entry.effectiveTitle, text))
            return true;
    }
    return false;
}

bool RuleMatcher::websiteRuleMatches(const Rule &rule) const
{
    // Needs a named string, because the address below is a view into it.
    const QString lowered = rule.websiteUrl().toLower();
    const QStringView address = withoutOuterSlashes(lowered);
    if (address.isEmpty())
        return false;
    const std::int16_t relation = rule.relationValue();
    for (const Entry &entry : m_entries) {
        // Only browsers with a front address have one. The window-in-focus flag is not consulted
        // for web sites.
        if (!entry.address)
            continue;
        // Either form may satisfy the relation: a rule "equals host/page" holds through the bare
        // form, one that spells out the scheme through the whole address.
        if (relationHolds(relation, *entry.address, address)
            || (entry.bareAddress && relationHolds(relation, *entry.bareAddress, address)))
            return true;
    }
    return false;
}

bool RuleMatcher::applicationCheck(const Rule &rule, const Entry &entry) const
{
    // No application path means no restriction. This must come first, because applicationOf()
    // gives nothing both for an empty path and when no identifier is found, and the latter has to
    // fail.
    if (rule.applicationPath().isEmpty())
        return true;
    const std::optional<QString> application = applicationOf(rule);
    return application && *application == entry.state->bundleId;
}

std::optional<QString> RuleMatcher::applicationOf(const Rule &rule) const
{
    const QString &path = rule.applicationPath();
    if (path.isEmpty())
        return std::nullopt;
    // The identifier is looked up once per path and then reused for the matcher's lifetime, so
    // rules naming the same application share one lookup.
    auto it = m_applications.constFind(path);
    if (it == m_applications.cend())
        it = m_applications.insert(path, rule.applicationBundleIdentifier());
    return *it;
}
