#include "engine/autotracking/RuleMatcher.h"

#include "engine/autotracking/ApplicationIdentifierCache.h"
#include "model/Rule.h"
#include "model/RuleCombination.h"
#include "model/RuleSet.h"

#include "platform/Clock.h"

#include <QStringView>
#include <QUrl>

namespace {

const QString fileScheme = QStringLiteral("file://");

// A rule's text, compared with lower-cased texts as lower-cased itself: full Unicode lower-casing,
// the same in every locale, as QString::toLower() does it. An ASCII text (most rule texts are) is
// folded letter by letter while it is compared, without a new string: matching compares every
// rule's text on every pass.
class Pattern
{
public:
    explicit Pattern(QStringView text) : m_text(text)
    {
        char16_t bits = 0; // a loop without exits, which the compiler vectorizes
        const char16_t *in = text.utf16();
        for (qsizetype i = 0, size = text.size(); i < size; ++i)
            bits |= in[i];
        if (bits >= 0x80) {
            m_lowered = text.toString().toLower();
            m_text = m_lowered;
            m_ascii = false;
        }
    }
    Pattern(const Pattern &) = delete;
    Pattern &operator=(const Pattern &) = delete;

    bool isEmpty() const { return m_text.isEmpty(); }

    // Whether the lower-cased `text` stands to the pattern in the rule's relation. A relation
    // that is none of the four never holds.
    bool holds(std::int16_t relation, QStringView text) const
    {
        if (!m_ascii)
            return holdsLowered(relation, text);
        const qsizetype size = m_text.size();
        switch (static_cast<RuleRelation>(relation)) {
        case RuleRelation::equals:
            return text.size() == size && standsAt(text, 0);
        case RuleRelation::contains:
            for (qsizetype at = 0; at + size <= text.size(); ++at) {
                if (standsAt(text, at))
                    return true;
            }
            return false;
        case RuleRelation::beginsWith:
            return text.size() >= size && standsAt(text, 0);
        case RuleRelation::endsWith:
            return text.size() >= size && standsAt(text, text.size() - size);
        }
        return false;
    }

private:
    static char16_t folded(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

    // Whether the pattern stands in `text` from `at` on; there is room for it there.
    bool standsAt(QStringView text, qsizetype at) const
    {
        const char16_t *in = text.utf16() + at;
        const char16_t *pattern = m_text.utf16();
        for (qsizetype i = 0, size = m_text.size(); i < size; ++i) {
            if (in[i] != folded(pattern[i]))
                return false;
        }
        return true;
    }

    bool holdsLowered(std::int16_t relation, QStringView text) const
    {
        switch (static_cast<RuleRelation>(relation)) {
        case RuleRelation::equals:
            return text == m_text;
        case RuleRelation::contains:
            return text.contains(m_text);
        case RuleRelation::beginsWith:
            return text.startsWith(m_text);
        case RuleRelation::endsWith:
            return text.endsWith(m_text);
        }
        return false;
    }

    QStringView m_text;
    QString m_lowered;
    bool m_ascii = true;
};

// A text without every leading and trailing "/".
QStringView withoutOuterSlashes(QStringView text)
{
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
    : m_apps(apps), m_frontAppBundleId(std::move(frontAppBundleId)),
      m_now(platform::Clock::current().now())
{
    m_entries.reserve(m_apps.size());
    for (auto it = m_apps.cbegin(); it != m_apps.cend(); ++it) {
        const AppState &state = it.value();
        Entry entry;
        entry.state = &state;
        entry.effectiveFrontDoc = state.effectiveFrontDoc();
        if (entry.effectiveFrontDoc) {
            // The front document may come as a file address of the path.
            entry.frontDocWithoutScheme = *entry.effectiveFrontDoc;
            entry.frontDocWithoutScheme->remove(fileScheme);
        }
        if (const std::optional<QString> title = state.effectiveWindowTitle())
            entry.effectiveTitle = title->toLower();
        if (state.frontWindowTitle)
            entry.frontTitle = state.frontWindowTitle->toLower();
        if (entry.effectiveFrontDoc)
            entry.documentPath = localPathOf(*entry.effectiveFrontDoc);
        if (state.type == AppType::browser && state.frontUrl) {
            const QString whole
                    = withoutOuterSlashes(state.frontUrl->toString(QUrl::FullyEncoded).toLower())
                              .toString();
            const QStringView bare = bareAddressOf(whole);
            if (bare != whole)
                entry.bareAddress = bare.toString();
            entry.address = whole;
        }
        m_anyDocumentPath = m_anyDocumentPath || entry.documentPath;
        m_entries.push_back(std::move(entry));
        if (m_frontAppBundleId && it.key() == *m_frontAppBundleId)
            m_front = &m_entries.back();
    }
}

std::vector<RuleBase *> RuleMatcher::matchedRules(const std::vector<RuleSet *> &ruleSets) const
{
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
    static const platform::store::EntityDescription &ruleEntity = Rule::entity();
    static const platform::store::EntityDescription &combinationEntity = RuleCombination::entity();
    if (element.isKindOf(ruleEntity))
        return ruleMatches(static_cast<const Rule &>(element));
    if (!element.isKindOf(combinationEntity) || !element.active())
        return false;
    // A combination holds rules only, and holds when all its active rules do.
    const platform::store::ToManyView<RuleBase> children = element.children();
    for (const RuleBase *child : children) {
        if (!child->isKindOf(ruleEntity))
            return false;
    }
    bool anyActive = false;
    for (const RuleBase *child : children) {
        if (!child->active())
            continue;
        anyActive = true;
        if (!ruleMatches(static_cast<const Rule &>(*child)))
            return false;
    }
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
    const bool mustBeInFront = rule.type() == RuleType::applicationIsKey || rule.windowInFocus();
    if (mustBeInFront ? !m_frontAppBundleId : m_entries.empty())
        return false;
    const std::optional<QString> application = applicationOf(rule);
    if (!application)
        return false;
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
        return m_front->frontDocWithoutScheme == path && applicationCheck(rule, *m_front);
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
    if (!m_anyDocumentPath)
        return false;
    const QString &path = rule.filePath();
    if (path.isEmpty())
        return false;
    const std::optional<QString> folder = localPathOf(path);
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
    const QString &title = rule.text();
    const Pattern text(title);
    if (text.isEmpty())
        return false;
    const std::int16_t relation = rule.relationValue();
    if (rule.windowInFocus())
        return m_front && m_front->frontTitle && text.holds(relation, *m_front->frontTitle);
    for (const Entry &entry : m_entries) {
        if (entry.effectiveTitle && text.holds(relation, *entry.effectiveTitle))
            return true;
    }
    return false;
}

bool RuleMatcher::websiteRuleMatches(const Rule &rule) const
{
    const QString &url = rule.websiteUrl();
    const Pattern address(withoutOuterSlashes(url)); // slashes have no case
    if (address.isEmpty())
        return false;
    const std::int16_t relation = rule.relationValue();
    for (const Entry &entry : m_entries) {
        if (!entry.address)
            continue;
        if (address.holds(relation, *entry.address)
            || (entry.bareAddress && address.holds(relation, *entry.bareAddress)))
            return true;
    }
    return false;
}

bool RuleMatcher::applicationCheck(const Rule &rule, const Entry &entry) const
{
    if (rule.applicationPath().isEmpty())
        return true;
    const std::optional<QString> application = applicationOf(rule);
    return application && *application == entry.state->bundleId;
}

std::optional<QString> RuleMatcher::applicationOf(const Rule &rule) const
{
    return ApplicationIdentifierCache::shared().identifierFor(rule, m_now);
}
