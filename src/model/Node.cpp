/*
 * Describes tree nodes to the store, guards the shape of the tree and derives values from it. Both
 * ways of setting a parent shown here, setParent and acceptsToOne, ask canHaveParent, which keeps
 * the parent chain free of cycles. The rate, ancestor and notification walks depend on that, since
 * they climb until there is no parent. Running time is not stored on the node but added on reading
 * from the current session.
 */
#include "model/Node.h"

#include "model/ColorSet.h"
#include "model/CurrentSessionSource.h"
#include "model/Folder.h"
#include "model/Session.h"
#include "model/Task.h"
#include "platform/store/EntityDescription.h"

#include <QtGlobal>

#include <algorithm>

using platform::store::DeleteRule;
using platform::store::EntityBuilder;

const platform::store::EntityDescription &Node::entity()
{
    // Built once, on the first call. "parent" and "children" name each other as inverses, and the
    // cascade rule makes deleting a folder delete its subtree. The running flag and the hierarchy
    // key are left out, so they are not stored.
    static const platform::store::EntityDescription description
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

// Lists the stored or flagged values a computed key is derived from. These are keys of this node
// alone; a change that concerns the folders above is announced by notifyEffectiveDurationChanged.
std::vector<std::string> Node::keyPathsForValuesAffectingValueForKey(std::string_view key) const
{
    if (key == "color")
        return {"colorId"};
    if (key == "effectiveDuration")
        return {"confirmedDuration", "hasRunningSession"};
    return {};
}

bool Node::isTask() const
{
    return isKindOf(Task::entity());
}

bool Node::isFolder() const
{
    return isKindOf(Folder::entity());
}

Folder *Node::parent() const
{
    Node *node = m_parent.get();
    // The kind test makes the downcast valid.
    return node && node->isFolder() ? static_cast<Folder *>(node) : nullptr;
}

// Compares identifiers because the same object has another address in another context. If folder A
// holds folder B, A cannot go into B, as B is a descendant of A, but putting B into A again is
// allowed.
bool Node::canHaveParent(const Node *parent) const
{
    if (!parent)
        return true;
    // A task holding nodes would leave them out of every folder total and subtree, and a node
    // inside its own subtree would make every walk up the tree go round for ever.
    return parent->isFolder() && parent->objectID() != objectID() && !parent->isDescendant(this);
}

bool Node::setParent(Node *parent)
{
    if (!canHaveParent(parent)) {
        // `parent` is not null here, because canHaveParent accepts null.
        qWarning("Node: \"%s\" cannot be put into \"%s\"", qUtf8Printable(m_name),
                 qUtf8Printable(parent->name()));
        return false;
    }
    setToOne(m_parent, parent);
    return true;
}

bool Node::acceptsToOne(std::string_view key, const ManagedObject *target) const
{
    if (key != "parent" || !target)
        return true;
    // The kind is tested first, since the cast holds only for a Node.
    return target->isKindOf(Node::entity()) && canHaveParent(static_cast<const Node *>(target));
}

void Node::setHasRunningSession(bool on)
{
    // Setting the same value again announces nothing. A real change goes out under the key that
    // effectiveDuration depends on.
    if (m_hasRunningSession != on)
        changeValueForKey("hasRunningSession", [&] { m_hasRunningSession = on; });
}

QColor Node::color() const
{
    return ColorSet::forColorId(m_colorId).baseColor;
}

double Node::effectiveDuration() const
{
    double duration = m_confirmedDuration;
    if (m_hasRunningSession) {
        // The flag can be set while there is no current session; then the confirmed time stands
        // alone. With 3600 confirmed and 120 running the result is 3720.
        if (const Session *session = CurrentSessionSource::currentSession())
            duration += session->effectiveDuration();
    }
    return duration;
}

float Node::effectiveHourlyRate() const
{
    // Iterative rather than recursive: a deep tree must not cost stack.
    for (const Node *node = this; node; node = node->parent()) {
        // The flag decides, not the amount: a task with a set rate of 0 under a folder at 50
        // yields 0.
        if (node->m_hourlyRateIsSet)
            return node->m_hourlyRate;
    }
    return 0.0f;
}

void Node::notifyEffectiveDurationChanged()
{
    for (Node *node = this; node; node = node->parent()) {
        // Nothing is assigned between the two calls, because the value is computed on reading.
        node->willChangeValueForKey("effectiveDuration");
        node->didChangeValueForKey("effectiveDuration");
    }
}

bool Node::isDescendant(const Node *node) const
{
    if (!node)
        return false;
    const platform::store::ObjectID id = node->objectID();
    // Starts at the parent, so a node is not its own descendant.
    for (const Node *ancestor = parent(); ancestor; ancestor = ancestor->parent()) {
        if (ancestor->objectID() == id)
            return true;
    }
    return false;
}

std::vector<Folder *> Node::ancestors() const
{
    std::vector<Folder *> result;
    for (Folder *ancestor = parent(); ancestor; ancestor = ancestor->parent())
        result.push_back(ancestor);
    return result;
}

QString Node::hierarchyKey() const
{
    // A null string marks the empty cache; a built key has at least its colon. The parent's call
    // fills the parent's cache too. A key keeps the path it was built from, so after a move the
    // caches of the node and its whole subtree have to be cleared.
    if (m_hierarchyKey.isNull()) {
        const Folder *folder = parent();
        m_hierarchyKey = (folder ? folder->hierarchyKey() : QString()) + u':' + uriRepresentation();
    }
    return m_hierarchyKey;
}

std::vector<Node *> Node::notEmptyChildren() const
{
    std::vector<Node *> result;
    for (Node *child : children()) {
        // Looks one level down only: a folder whose sole child is an empty folder still counts as
        // not empty.
        if (child->isTask() || !child->children().empty())
            result.push_back(child);
    }
    // Stable, so siblings with equal order keep the sequence in which children() gave them.
    std::stable_sort(result.begin(), result.end(),
                     [](const Node *a, const Node *b) { return a->order() < b->order(); });
    return result;
}
