#pragma once

#include "activityservice/shared/AppState.h"
#include "platform/Date.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class Rule;
class RuleBase;
class RuleSet;

// Decides which auto-tracking rules hold for the applications' states as the activity client
// keeps them. A matcher is made for one evaluation pass over one snapshot of the states; it
// changes nothing, and what it works out about the states (effective documents and titles,
// lower-cased texts, browser addresses) it works out once per pass.
//
// Titles, documents and addresses are foreign text: they are only compared, as whole strings or
// path components, never interpreted.
class RuleMatcher
{
public:
    using Apps = QHash<QString, AppState>;

    RuleMatcher(const Apps &apps, std::optional<QString> frontAppBundleId);
    RuleMatcher(const RuleMatcher &) = delete;
    RuleMatcher &operator=(const RuleMatcher &) = delete;

    // The top-level elements of the rule sets that match now, rule sets in the order given:
    // rules that hold, and active combinations with at least one active rule, all of whose active
    // rules hold. A rule set matches when at least one of its elements does.
    std::vector<RuleBase *> matchedRules(const std::vector<RuleSet *> &ruleSets) const;
    // Whether one rule holds now; an inactive rule never does.
    bool ruleMatches(const Rule &rule) const;

private:
    // What the rules read of one application, worked out once per pass.
    struct Entry
    {
        const AppState *state = nullptr;
        std::optional<QString> effectiveFrontDoc;
        std::optional<QString> frontDocWithoutScheme; // without any "file://"
        std::optional<QString> effectiveTitle;        // lower-cased
        std::optional<QString> frontTitle;            // lower-cased
        // The local path of the effective front document, for folder rules; none when the
        // document is no local file (a web address, say).
        std::optional<QString> documentPath;
        // A browser's front address: whole, and without scheme and a leading "www.".
        std::optional<QString> address;
        std::optional<QString> bareAddress;
    };

    bool elementMatches(const RuleBase &element) const;
    bool applicationRuleMatches(const Rule &rule) const;
    bool fileRuleMatches(const Rule &rule) const;
    bool folderRuleMatches(const Rule &rule) const;
    bool titleRuleMatches(const Rule &rule) const;
    bool websiteRuleMatches(const Rule &rule) const;
    // True when the rule names no application, or names the one `entry` stands for.
    bool applicationCheck(const Rule &rule, const Entry &entry) const;
    std::optional<QString> applicationOf(const Rule &rule) const;

    const Apps m_apps; // a shared copy: the entries point into it
    const std::optional<QString> m_frontAppBundleId;
    std::vector<Entry> m_entries;
    const Entry *m_front = nullptr;
    bool m_anyDocumentPath = false;
    const platform::Date m_now; // when the pass runs
};
