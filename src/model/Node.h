#pragma once

#include "platform/store/FetchRequest.h"
#include "platform/store/ManagedObject.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

class Folder;
class Task;

// A folder or a task of the user's tree. Only tasks and folders are ever inserted; fetching
// "Node" gives both.
class Node : public platform::store::ManagedObject
{
public:
    static const platform::store::EntityDescription &entity();
    static platform::store::FetchRequest<Node> fetchRequest() { return {}; }

    // A missing name reads as the empty string.
    QString name() const { return m_name; }
    void setName(const QString &name) { set(m_name, name); }
    std::int16_t order() const { return m_order; }
    void setOrder(std::int16_t order) { set(m_order, order); }
    std::int16_t colorId() const { return m_colorId; }
    void setColorId(std::int16_t colorId) { set(m_colorId, colorId); }
    bool archived() const { return m_archived; }
    void setArchived(bool archived) { set(m_archived, archived); }
    double confirmedDuration() const { return m_confirmedDuration; }
    void setConfirmedDuration(double seconds) { set(m_confirmedDuration, seconds); }
    std::optional<platform::Date> lastSessionBegin() const { return m_lastSessionBegin; }
    void setLastSessionBegin(std::optional<platform::Date> date) { set(m_lastSessionBegin, date); }
    bool isBillableSet() const { return m_isBillableSet; }
    void setIsBillableSet(bool on) { set(m_isBillableSet, on); }
    bool isBillable() const { return m_isBillable; }
    void setIsBillable(bool on) { set(m_isBillable, on); }
    bool hourlyRateIsSet() const { return m_hourlyRateIsSet; }
    void setHourlyRateIsSet(bool on) { set(m_hourlyRateIsSet, on); }
    float hourlyRate() const { return m_hourlyRate; }
    void setHourlyRate(float rate) { set(m_hourlyRate, rate); }
    bool hasIntegrated() const { return m_hasIntegrated; }
    void setHasIntegrated(bool on) { set(m_hasIntegrated, on); }
    // The Jira issue or project the node stands for; a null string when none.
    QString issueId() const { return m_issueId; }
    void setIssueId(const QString &issueId) { set(m_issueId, issueId); }

    // Always a folder or none: only folders have children. A parent that is not a folder (a
    // damaged store) reads as none.
    Folder *parent() const;
    // Moves the node under `parent` (none: the root level). Only a folder can hold nodes, and a
    // node cannot go into itself or its own subtree: such a parent is refused with a warning,
    // nothing changes, and the answer is false.
    bool setParent(Node *parent);
    // Whether `parent` may become this node's parent (none always may).
    bool canHaveParent(const Node *parent) const;
    platform::store::ToManyView<Node> children() const { return toMany(m_children); }

    // Not stored: true on the task holding the running session and on every folder above it.
    bool hasRunningSession() const { return m_hasRunningSession; }
    void setHasRunningSession(bool on);

    // The base colour of the node's colour set.
    QColor color() const;
    // confirmedDuration, plus the running session's duration while this path holds it.
    double effectiveDuration() const;
    // The node's own rate when set, else the parent's, else 0 at the root.
    float effectiveHourlyRate() const;
    // Announces a change of "effectiveDuration" on this node and every folder above it.
    void notifyEffectiveDurationChanged();
    // Whether `node` is this node's parent, grandparent or any further ancestor.
    bool isDescendant(const Node *node) const;
    // The parent first, the root folder last; empty at the root.
    std::vector<Folder *> ancestors() const;
    // The parent's key + ":" + this node's identifier URI; sorts a subtree together, each node
    // after its parent. Cached until clearHierarchyKeyCache().
    QString hierarchyKey() const;
    void clearHierarchyKeyCache() { m_hierarchyKey.clear(); }
    // The tasks and the folders that have children, by order.
    std::vector<Node *> notEmptyChildren() const;
    QString isArchivedString() const
    {
        return m_archived ? QStringLiteral("true") : QStringLiteral("false");
    }

    bool isTask() const;
    bool isFolder() const;

    std::vector<std::string>
    keyPathsForValuesAffectingValueForKey(std::string_view key) const override;

protected:
    bool acceptsToOne(std::string_view key, const ManagedObject *target) const override;

private:
    QString m_name;
    QString m_issueId;
    std::int16_t m_order = 0;
    std::int16_t m_colorId = 0;
    bool m_archived = false;
    bool m_isBillableSet = false;
    bool m_isBillable = false;
    bool m_hourlyRateIsSet = false;
    bool m_hasIntegrated = false;
    bool m_hasRunningSession = false;
    float m_hourlyRate = 0.0f;
    double m_confirmedDuration = 0.0;
    platform::store::OptionalDate m_lastSessionBegin;
    platform::store::ToOne<Node> m_parent;
    platform::store::ToMany<Node> m_children;
    mutable QString m_hierarchyKey; // cache
};

// Values of dictionaries of changes ("task", "parent").
Q_DECLARE_METATYPE(Node *)
