/*
 * Sorts loaded issues into one group per project and keeps the group boxes in step with the issue
 * boxes. The groups share their issue objects with the caller's list, so ticks and synced marks
 * written here show there too. Synced marks come from the issue ids of a folder's tasks, collected
 * afresh on each call; they go stale when tasks change until refreshSynced() runs.
 */
#include "engine/jira/JiraIssueGroups.h"

#include <QCoreApplication>

#include "model/Folder.h"
#include "model/Task.h"

#include <QSet>

namespace {

std::optional<QString> projectName(const JiraIssue &issue)
{
    if (!issue.fields || !issue.fields->project || !issue.fields->project->name)
        return std::nullopt;
    return issue.fields->project->name;
}

// The issue ids of the tasks under `folder`.
QSet<QString> taskIssueIds(Folder *folder)
{
    QSet<QString> ids;
    if (!folder)
        return ids;
    for (Task *task : folder->allTasks()) {
        // Tasks without an issue id stay out, so an issue whose id is empty can't match them.
        if (!task->issueId().isEmpty())
            ids.insert(task->issueId());
    }
    return ids;
}

// An issue without an id never became a task.
bool hasTask(const JiraIssue &issue, const QSet<QString> &ids)
{
    return issue.id && ids.contains(*issue.id);
}

} // namespace

JiraIssueGroups JiraIssueGroups::grouped(const std::vector<std::shared_ptr<JiraIssue>> &issues,
                                         Folder *folder)
{
    const QSet<QString> ids = taskIssueIds(folder);
    JiraIssueGroups table;
    for (const auto &issue : issues) {
        if (!issue)
            continue;
        // Marking comes before the project check, so an issue that ends up in no group is still
        // marked. Without a folder the marks stay as they came.
        if (folder && hasTask(*issue, ids))
            issue->synced = true;
        const auto key = projectName(*issue);
        // Only a missing name drops the issue; an empty name is a key like any other and gets its
        // own group.
        if (!key)
            continue;
        // The search keeps first-appearance order: projects A, B, A give A with two issues, then B
        // with one. The pointer is used at once, since a later push_back may move the groups.
        if (JiraIssueGroup *group = table.findGroup(*key))
            group->issues.push_back(issue);
        else
            table.m_groups.push_back({*key, {issue}, false, false});
    }
    return table;
}

void JiraIssueGroups::refreshSynced(Folder *folder)
{
    const QSet<QString> ids = taskIssueIds(folder);
    for (auto &group : m_groups) {
        // Unlike grouped(), this also clears marks, so an issue whose task was removed stops being
        // synced.
        for (const auto &issue : group.issues)
            issue->synced = folder && hasTask(*issue, ids);
    }
}

void JiraIssueGroups::setGroupSelected(const QString &key, bool selected)
{
    JiraIssueGroup *group = findGroup(key);
    if (!group)
        return;
    group->isSelected = selected;
    group->isMixed = false;
    for (const auto &issue : group->issues)
        issue->isSelected = selected;
}

void JiraIssueGroups::setIssueSelected(const QString &issueKey, bool selected)
{
    for (auto &group : m_groups) {
        for (const auto &issue : group.issues) {
            if (issue->key && *issue->key == issueKey) {
                issue->isSelected = selected;
                // Provisional: the count below takes it back when all or none are ticked. With
                // three issues, ticking the first leaves the group mixed, and ticking the third as
                // well as the second turns it on.
                group.isMixed = true;
            }
        }
        const auto ticked = std::count_if(group.issues.begin(), group.issues.end(),
                                          [](const auto &issue) {
                                              // An issue whose tick was never set counts as off.
                                              return issue->isSelected.value_or(false);
                                          });
        if (ticked == qsizetype(group.issues.size())) {
            group.isMixed = false;
            group.isSelected = true;
        }
        // Tested last, so a group without issues, which meets both conditions, ends up off.
        if (ticked == 0) {
            group.isMixed = false;
            group.isSelected = false;
        }
    }
}

void JiraIssueGroups::clearTicks()
{
    for (auto &group : m_groups) {
        group.isMixed = false;
        group.isSelected = false;
        for (const auto &issue : group.issues)
            issue->isSelected = false;
    }
}

bool JiraIssueGroups::anySelected() const
{
    for (const auto &group : m_groups) {
        for (const auto &issue : group.issues) {
            if (issue->isSelected.value_or(false))
                return true;
        }
    }
    return false;
}

const JiraIssueGroup *JiraIssueGroups::group(const QString &key) const
{
    for (const auto &group : m_groups) {
        if (group.key == key)
            return &group;
    }
    return nullptr;
}

JiraIssueGroup *JiraIssueGroups::findGroup(const QString &key)
{
    // Dropping const is allowed because this method runs on a non-const object; the lookup itself
    // stays in group().
    return const_cast<JiraIssueGroup *>(std::as_const(*this).group(key));
}

QString JiraIssueGroups::shownProjectName(const QString &key)
{
    // Trimming serves the test only; a name with other characters is returned with its spaces.
    // Lookups still need the original key, not this text.
    return key.trimmed().isEmpty()
            ? QCoreApplication::translate("JiraIssueGroups", "Project without a name")
            : key;
}

QString JiraIssueGroups::title(const JiraIssue &issue)
{
    // An issue with key "AB-1" and no summary gives "AB-1: ", as the separator is added
    // regardless.
    const QString summary = issue.fields && issue.fields->summary ? *issue.fields->summary
                                                                  : QString();
    return issue.key.value_or(QString()) + QLatin1String(": ") + summary;
}
