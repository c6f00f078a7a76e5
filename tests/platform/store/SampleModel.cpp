/*
 * Ties the classes of the sample model to their stored form: each entity() maps names to private
 * members, and model() gathers the descriptions. A description is built on the first call and then
 * shared, and a derived entity asks for its parent's description while its own is being built.
 * Relationships are declared at both ends, and each end names the other, so renaming one means
 * changing two descriptions. The key strings must also agree with those used by the change notices
 * and by fetches.
 */
#include "SampleModel.h"

#include "platform/store/EntityDescription.h"

namespace sample {

using platform::store::DeleteRule;
using platform::store::EntityBuilder;

// As a static member this can take pointers to the private fields. A field that is not listed here
// is not stored, as is the case with m_hasRunningSession.
const EntityDescription &Node::entity()
{
    // Marked abstract, so stored nodes are tasks or folders. Deleting a node takes its children
    // along, and theirs in turn, because the cascade is declared on "children"; the "parent" end
    // states no rule.
    static const EntityDescription description
            = EntityBuilder<Node>("Node")
                      .abstract()
                      .attribute("name", &Node::m_name)
                      .attribute("order", &Node::m_order)
                      .attribute("colorId", &Node::m_colorId)
                      .attribute("archived", &Node::m_archived)
                      .attribute("confirmedDuration", &Node::m_confirmedDuration)
                      .attribute("lastSessionBegin", &Node::m_lastSessionBegin)
                      .attribute("isBillableSet", &Node::m_isBillableSet)
                      .attribute("isBillable", &Node::m_isBillable)
                      .attribute("hourlyRateIsSet", &Node::m_hourlyRateIsSet)
                      .attribute("hourlyRate", &Node::m_hourlyRate)
                      .attribute("hasIntegrated", &Node::m_hasIntegrated)
                      .attribute("issueId", &Node::m_issueId)
                      .toOne("parent", &Node::m_parent, "children")
                      .toMany("children", &Node::m_children, "parent", DeleteRule::Cascade)
                      .build();
    return description;
}

// Tells which keys an observer of a computed key depends on. A change to the running flag thus
// counts as a change to effectiveDuration too, although the getter returns the confirmed duration
// alone.
std::vector<std::string> Node::keyPathsForValuesAffectingValueForKey(std::string_view key) const
{
    if (key == "effectiveDuration")
        return {"confirmedDuration", "hasRunningSession"};
    return {};
}

const EntityDescription &Task::entity()
{
    // Both ends of the link to the rule set are single references: RuleSet declares its "task"
    // with toOne, and this end is the toOneInverse. Deleting a task deletes its sessions and its
    // rule set.
    static const EntityDescription description
            = EntityBuilder<Task>("Task")
                      .parent(Node::entity())
                      .attribute("notes", &Task::m_notes)
                      .toMany("sessions", &Task::m_sessions, "task", DeleteRule::Cascade)
                      .toOneInverse("ruleSet", &Task::m_ruleSet, "task", DeleteRule::Cascade)
                      .build();
    return description;
}

const EntityDescription &Folder::entity()
{
    // Adds no fields of its own; it exists so that a folder can be told from a task.
    static const EntityDescription description
            = EntityBuilder<Folder>("Folder").parent(Node::entity()).build();
    return description;
}

const EntityDescription &Session::entity()
{
    // indexed() refers to the attribute just before it, "begin", so it must stay directly behind
    // that line. m_isRunning is left out and therefore not stored.
    static const EntityDescription description
            = EntityBuilder<Session>("Session")
                      .attribute("begin", &Session::m_begin)
                      .indexed()
                      .attribute("end", &Session::m_end)
                      .attribute("originalEnd", &Session::m_originalEnd)
                      .attribute("confirmedDuration", &Session::m_confirmedDuration)
                      .attribute("notes", &Session::m_notes)
                      .attribute("roundingTo", &Session::m_roundingTo)
                      .attribute("roundingMethod", &Session::m_roundingMethod)
                      .attribute("autotracked", &Session::m_autotracked)
                      .attribute("billableState", &Session::m_billableState)
                      .attribute("billableHasPaid", &Session::m_billableHasPaid)
                      .attribute("billedDate", &Session::m_billedDate)
                      .attribute("billedSectionDate", &Session::m_billedSectionDate)
                      .attribute("hourlyRate", &Session::m_hourlyRate)
                      .attribute("hasIntegrated", &Session::m_hasIntegrated)
                      .attribute("revenue", &Session::m_revenue)
                      .toOne("task", &Session::m_task, "sessions")
                      .build();
    return description;
}

std::vector<std::string> Session::keyPathsForValuesAffectingValueForKey(std::string_view key) const
{
    // A new begin or end changes the length of a session as much as a new confirmed duration does,
    // so all three are named.
    if (key == "effectiveDuration")
        return {"confirmedDuration", "begin", "end"};
    return {};
}

const EntityDescription &RuleSet::entity()
{
    // Continues the cascade that starts at the task: deleting a task removes its rule set, then
    // the rules in it, then their children.
    static const EntityDescription description
            = EntityBuilder<RuleSet>("RuleSet")
                      .attribute("active", &RuleSet::m_active)
                      .attribute("startTypeIndex", &RuleSet::m_startTypeIndex)
                      .attribute("startDelayIndex", &RuleSet::m_startDelayIndex)
                      .attribute("pauseTypeIndex", &RuleSet::m_pauseTypeIndex)
                      .attribute("pauseDelayIndex", &RuleSet::m_pauseDelayIndex)
                      .toOne("task", &RuleSet::m_task, "ruleSet")
                      .toMany("rules", &RuleSet::m_rules, "set", DeleteRule::Cascade)
                      .build();
    return description;
}

const EntityDescription &RuleBase::entity()
{
    // A rule can refer to a set, to a parent rule, or to both, and either one deletes it by
    // cascade. "order" and "set" are SQL keywords, so handwritten SQL has to quote these columns.
    static const EntityDescription description
            = EntityBuilder<RuleBase>("RuleBase")
                      .abstract()
                      .attribute("active", &RuleBase::m_active)
                      .attribute("order", &RuleBase::m_order)
                      .toOne("set", &RuleBase::m_set, "rules")
                      .toOne("parent", &RuleBase::m_parent, "children")
                      .toMany("children", &RuleBase::m_children, "parent", DeleteRule::Cascade)
                      .build();
    return description;
}

const EntityDescription &Rule::entity()
{
    // Inherits "active", "order" and the links to set and parent from RuleBase, and lists just
    // what it adds.
    static const EntityDescription description
            = EntityBuilder<Rule>("Rule")
                      .parent(RuleBase::entity())
                      .attribute("typeValue", &Rule::m_typeValue)
                      .attribute("applicationPath", &Rule::m_applicationPath)
                      .attribute("filePath", &Rule::m_filePath)
                      .attribute("text", &Rule::m_text)
                      .attribute("websiteUrl", &Rule::m_websiteUrl)
                      .attribute("relationValue", &Rule::m_relationValue)
                      .attribute("windowInFocus", &Rule::m_windowInFocus)
                      .build();
    return description;
}

const EntityDescription &RuleCombination::entity()
{
    // Has nothing to add, since the children it groups are already declared on RuleBase.
    static const EntityDescription description
            = EntityBuilder<RuleCombination>("RuleCombination").parent(RuleBase::entity()).build();
    return description;
}

const platform::store::Model &model()
{
    // An entity has to be in this list to belong to the model. The descriptions are finished
    // before the model that points to them, so at program exit they are destroyed after it.
    static const platform::store::Model model(
            QStringLiteral("Sample"), 1,
            {&Node::entity(), &Task::entity(), &Folder::entity(), &Session::entity(),
             &RuleSet::entity(), &RuleBase::entity(), &Rule::entity(), &RuleCombination::entity()});
    return model;
}

} // namespace sample
