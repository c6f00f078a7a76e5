/*
 * Declares entity classes whose getters read plain members, while their setters go through set()
 * or setToOne() so that the store learns of the change. State that is not stored goes through
 * changeValueForKey() instead, which announces it without making it a column. To-many sides can be
 * read but have no setter: an object joins a collection when its own to-one reference is set. The
 * mapping from members to names is in each class's entity(), so a new stored field needs a line
 * there as well.
 */
#pragma once

// A model shaped like the application's (a tree of folders and tasks, sessions, rule sets), for
// the store's own tests, which must not depend on the application. It also shows how an entity
// class is written on the store.

#include "platform/store/ManagedObject.h"
#include "platform/store/Model.h"

namespace sample {

using platform::Date;
using platform::store::EntityDescription;
using platform::store::OptionalDate;
using platform::store::ToMany;
using platform::store::ToManyView;
using platform::store::ToOne;

// Task refers to Session and RuleSet, and RuleSet to RuleBase, before those classes are defined.
class Folder;
class Session;
class RuleSet;
class RuleBase;

// The common base of tasks and folders. The tree is made of Node links, so either kind can hang
// below the other.
class Node : public platform::store::ManagedObject
{
public:
    static const EntityDescription &entity();

    QString name() const { return m_name; }
    // set() receives the member itself along with the new value. Assigning to m_name directly
    // would give the store no sign that there is something to save.
    void setName(const QString &name) { set(m_name, name); }
    std::int16_t order() const { return m_order; }
    void setOrder(std::int16_t order) { set(m_order, order); }
    std::int16_t colorId() const { return m_colorId; }
    void setColorId(std::int16_t colorId) { set(m_colorId, colorId); }
    bool archived() const { return m_archived; }
    void setArchived(bool archived) { set(m_archived, archived); }
    double confirmedDuration() const { return m_confirmedDuration; }
    void setConfirmedDuration(double seconds) { set(m_confirmedDuration, seconds); }
    OptionalDate lastSessionBegin() const { return m_lastSessionBegin; }
    void setLastSessionBegin(OptionalDate date) { set(m_lastSessionBegin, date); }
    float hourlyRate() const { return m_hourlyRate; }
    void setHourlyRate(float rate) { set(m_hourlyRate, rate); }
    QString issueId() const { return m_issueId; }
    void setIssueId(const QString &id) { set(m_issueId, id); }

    Node *parent() const { return m_parent.get(); }
    // The way to move a node in the tree: children() of the parent is the inverse of this
    // reference and has no setter.
    void setParent(Node *parent) { setToOne(m_parent, parent); }
    ToManyView<Node> children() const { return toMany(m_children); }

    // Not stored: which path holds the running session.
    bool hasRunningSession() const { return m_hasRunningSession; }
    // The assignment is passed as a lambda so that it takes place inside the announced change. The
    // key is a plain string and must match the one in keyPathsForValuesAffectingValueForKey().
    void setHasRunningSession(bool on)
    {
        changeValueForKey("hasRunningSession", [&] { m_hasRunningSession = on; });
    }
    // Returns the confirmed duration alone; the running flag does not enter the value.
    double effectiveDuration() const { return m_confirmedDuration; }
    std::vector<std::string>
    keyPathsForValuesAffectingValueForKey(std::string_view key) const override;

private:
    QString m_name;
    std::int16_t m_order = 0;
    std::int16_t m_colorId = 0;
    bool m_archived = false;
    bool m_isBillableSet = false;
    bool m_isBillable = false;
    bool m_hourlyRateIsSet = false;
    bool m_hasIntegrated = false;
    // Starts as false whenever an object is created or loaded, because entity() does not list it.
    bool m_hasRunningSession = false;
    float m_hourlyRate = 0.0f;
    double m_confirmedDuration = 0.0;
    // Holds no value until a date is set, so "no session yet" needs no special date.
    OptionalDate m_lastSessionBegin;
    QString m_issueId;
    ToOne<Node> m_parent;
    ToMany<Node> m_children;
};

class Task : public Node
{
public:
    static const EntityDescription &entity();

    QString notes() const { return m_notes; }
    void setNotes(const QString &notes) { set(m_notes, notes); }
    // A session is added through Session::setTask(), not here.
    ToManyView<Session> sessions() const { return toMany(m_sessions); }
    RuleSet *ruleSet() const { return m_ruleSet.get(); }
    // The same link can be set from the other side with RuleSet::setTask(), as the two references
    // are each other's inverse.
    void setRuleSet(RuleSet *ruleSet) { setToOne(m_ruleSet, ruleSet); }

private:
    QString m_notes;
    ToMany<Session> m_sessions;
    ToOne<RuleSet> m_ruleSet;
};

// Shares all its data with Node; the type itself is the information.
class Folder : public Node
{
public:
    static const EntityDescription &entity();
};

class Session : public platform::store::ManagedObject
{
public:
    static const EntityDescription &entity();

    Date begin() const { return m_begin; }
    void setBegin(Date begin) { set(m_begin, begin); }
    // Without a value the session has no end yet. That is separate from isRunning(), which
    // setEnd() does not touch.
    OptionalDate end() const { return m_end; }
    void setEnd(OptionalDate end) { set(m_end, end); }
    OptionalDate originalEnd() const { return m_originalEnd; }
    void setOriginalEnd(OptionalDate end) { set(m_originalEnd, end); }
    double confirmedDuration() const { return m_confirmedDuration; }
    void setConfirmedDuration(double seconds) { set(m_confirmedDuration, seconds); }
    QString notes() const { return m_notes; }
    void setNotes(const QString &notes) { set(m_notes, notes); }
    std::int16_t billableState() const { return m_billableState; }
    void setBillableState(std::int16_t state) { set(m_billableState, state); }
    std::optional<float> hourlyRate() const { return m_hourlyRate; }
    void setHourlyRate(std::optional<float> rate) { set(m_hourlyRate, rate); }
    bool autotracked() const { return m_autotracked; }
    void setAutotracked(bool on) { set(m_autotracked, on); }

    Task *task() const { return m_task.get(); }
    // The task's sessions() is the inverse of this reference.
    void setTask(Task *task) { setToOne(m_task, task); }

    bool isRunning() const { return m_isRunning; }
    // Not stored, so it has to be set again after a reopen, but observers are told of it as they
    // are of a stored value.
    void setIsRunning(bool on)
    {
        changeValueForKey("isRunning", [&] { m_isRunning = on; });
    }
    std::vector<std::string>
    keyPathsForValuesAffectingValueForKey(std::string_view key) const override;

private:
    // A begin is required, so it is a plain Date, while the other dates may be missing.
    Date m_begin;
    OptionalDate m_end;
    OptionalDate m_originalEnd;
    OptionalDate m_billedDate;
    OptionalDate m_billedSectionDate;
    double m_confirmedDuration = 0.0;
    QString m_notes;
    ToOne<Task> m_task;
    // No value and a rate of 0 are different things here. Node uses a plain float with a separate
    // flag, m_hourlyRateIsSet, to tell them apart.
    std::optional<float> m_hourlyRate;
    float m_revenue = 0.0f;
    std::int16_t m_roundingTo = 0;
    std::int16_t m_roundingMethod = 0;
    std::int16_t m_billableState = 0;
    bool m_autotracked = false;
    bool m_billableHasPaid = false;
    bool m_hasIntegrated = false;
    bool m_isRunning = false;
};

class RuleSet : public platform::store::ManagedObject
{
public:
    static const EntityDescription &entity();

    bool active() const { return m_active; }
    void setActive(bool on) { set(m_active, on); }
    std::int16_t startDelayIndex() const { return m_startDelayIndex; }
    void setStartDelayIndex(std::int16_t index) { set(m_startDelayIndex, index); }
    Task *task() const { return m_task.get(); }
    void setTask(Task *task) { setToOne(m_task, task); }
    // Filled through RuleBase::setRuleSet(), whose reference is the inverse.
    ToManyView<RuleBase> rules() const { return toMany(m_rules); }

private:
    bool m_active = false;
    std::int16_t m_startTypeIndex = 0;
    std::int16_t m_startDelayIndex = 0;
    std::int16_t m_pauseTypeIndex = 0;
    std::int16_t m_pauseDelayIndex = 0;
    ToOne<Task> m_task;
    ToMany<RuleBase> m_rules;
};

// The common base of single rules and combinations. Because the tree links are declared here, the
// children of a combination can be rules or further combinations.
class RuleBase : public platform::store::ManagedObject
{
public:
    static const EntityDescription &entity();

    bool active() const { return m_active; }
    void setActive(bool on) { set(m_active, on); }
    // The stored name is "set", not "ruleSet", so fetches, changed keys and SQL have to use "set".
    RuleSet *ruleSet() const { return m_set.get(); }
    void setRuleSet(RuleSet *set) { setToOne(m_set, set); }
    RuleBase *parent() const { return m_parent.get(); }
    // Passes on the parent reference alone; the reference to the rule set is a separate one with
    // its own setter.
    void setParent(RuleBase *parent) { setToOne(m_parent, parent); }
    ToManyView<RuleBase> children() const { return toMany(m_children); }

private:
    bool m_active = false;
    std::int16_t m_order = 0;
    ToOne<RuleSet> m_set;
    ToOne<RuleBase> m_parent;
    ToMany<RuleBase> m_children;
};

// A leaf type by its data: it adds the fields of a single condition to what RuleBase stores.
class Rule : public RuleBase
{
public:
    static const EntityDescription &entity();

    std::int16_t typeValue() const { return m_typeValue; }
    void setTypeValue(std::int16_t type) { set(m_typeValue, type); }
    QString text() const { return m_text; }
    void setText(const QString &text) { set(m_text, text); }

private:
    std::int16_t m_typeValue = 0;
    std::int16_t m_relationValue = 0;
    bool m_windowInFocus = false;
    QString m_applicationPath;
    QString m_filePath;
    QString m_text;
    QString m_websiteUrl;
};

// Adds no fields; what it groups is found through the inherited children().
class RuleCombination : public RuleBase
{
public:
    static const EntityDescription &entity();
};

// The model "Sample", version 1.
const platform::store::Model &model();

} // namespace sample
