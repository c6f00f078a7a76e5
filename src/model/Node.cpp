#include "model/Node.h"

#include "app/WDTimer.h"
#include "model/Folder.h"
#include "model/Session.h"
#include "model/Task.h"
#include "platform/store/EntityDescription.h"
#include "timerwindow/ColorSetManager.h"

#include <algorithm>

using platform::store::DeleteRule;
using platform::store::EntityBuilder;

const platform::store::EntityDescription &Node::entity()
{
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
    return static_cast<Folder *>(m_parent.get());
}

void Node::setHasRunningSession(bool on)
{
    if (m_hasRunningSession != on)
        changeValueForKey("hasRunningSession", [&] { m_hasRunningSession = on; });
}

QColor Node::color() const
{
    return ColorSetManager::shared().colorSet(m_colorId).baseColor;
}

double Node::effectiveDuration() const
{
    double duration = m_confirmedDuration;
    if (m_hasRunningSession) {
        if (const Session *session = WDTimer::shared().currentSession())
            duration += session->effectiveDuration();
    }
    return duration;
}

float Node::effectiveHourlyRate() const
{
    // Iterative rather than recursive: a deep tree must not cost stack.
    for (const Node *node = this; node; node = node->parent()) {
        if (node->m_hourlyRateIsSet)
            return node->m_hourlyRate;
    }
    return 0.0f;
}

void Node::notifyEffectiveDurationChanged()
{
    for (Node *node = this; node; node = node->parent()) {
        node->willChangeValueForKey("effectiveDuration");
        node->didChangeValueForKey("effectiveDuration");
    }
}

bool Node::isDescendant(const Node *node) const
{
    if (!node)
        return false;
    const platform::store::ObjectID id = node->objectID();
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
        if (child->isTask() || !child->children().empty())
            result.push_back(child);
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const Node *a, const Node *b) { return a->order() < b->order(); });
    return result;
}
