#pragma once

#include "model/Node.h"

class RuleSet;
class Session;

// A trackable leaf of the tree: it owns sessions and an auto-tracking rule set.
class Task : public Node
{
public:
    static const platform::store::EntityDescription &entity();
    static platform::store::FetchRequest<Task> fetchRequest() { return {}; }

    QString notes() const { return m_notes; }
    void setNotes(const QString &notes) { set(m_notes, notes); }
    platform::store::ToManyView<Session> sessions() const { return toMany(m_sessions); }
    RuleSet *ruleSet() const;
    void setRuleSet(RuleSet *ruleSet);

    // Not stored: the task has an auto-tracking match that the user blocked.
    bool hasBlacklistedMatch() const { return m_hasBlacklistedMatch; }
    void setHasBlacklistedMatch(bool on);

    // Today's share of the task's finished sessions, in seconds (one fetch per read).
    double confirmedDurationToday() const;
    // confirmedDurationToday, plus today's part of the running session while the task holds it.
    double effectiveDurationToday() const;

private:
    QString m_notes;
    platform::store::ToMany<Session> m_sessions;
    platform::store::ToOne<RuleSet> m_ruleSet;
    bool m_hasBlacklistedMatch = false;
};

// Values of dictionaries of changes ("task", "parent").
Q_DECLARE_METATYPE(Task *)
