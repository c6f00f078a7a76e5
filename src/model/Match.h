#pragma once

#include "platform/Date.h"

#include <QString>

#include <optional>
#include <set>

class RuleBase;
class RuleSet;
class Session;

// One rule set of one task that matches, or lately matched, the user's activity. Not stored;
// the auto-tracking monitor owns it from the first match until it drops it.
class Match
{
public:
    // The only way to make a match: there is no match without its rule set.
    Match(RuleSet *ruleSet, std::set<RuleBase *> matchedRules);

    bool active() const { return _active; }
    // A change of the value stamps lastActive and intendedStartDate with the current time;
    // setting the same value again leaves both dates as they are.
    void setActive(bool active);

    // One line for logs: the class, active, lastActive (medium date and time, local), the
    // blacklisted flag and the name of the rule set's task.
    QString description() const;

    platform::Date createdDate;
    std::optional<platform::Date> lastActive;        // when it last became active or inactive
    std::optional<platform::Date> intendedStartDate; // where the timer is to start for it

private:
    bool _active = false;

public:
    RuleSet *ruleSet;                    // its task is the task to track
    Session *triggeredSession = nullptr; // the session this match started, if any
    bool blacklisted = false;            // the user declined it: it starts nothing
    std::set<RuleBase *> matchedRules;   // the rules of the set that matched
};
