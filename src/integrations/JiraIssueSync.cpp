/*
 * Writes the ticked issues into the task tree as integration folder, project folders and tasks.
 * Each node is looked up by its identifier or created, and then updated, so the order is from
 * parent to child: a child needs its parent node for the "parent" value. The changes are saved
 * together after the loops.
 */
#include "integrations/JiraIssueSync.h"

#include "integrations/JiraIssueGroups.h"
#include "model/CoreDataManager.h"
#include "model/DataProvider.h"
#include "model/Folder.h"
#include "model/Task.h"

#include <QVariant>

Folder *JiraIssueSync::run(DataProvider &provider, JiraIssueGroups &groups) const
{
    Folder *integration = provider.findOrCreateFolder(marker);
    // The update runs on every sync, so a folder that was renamed, moved or archived gets its name
    // back, returns to the root level (empty parent) and is unarchived.
    provider.updateNode(integration, {{QStringLiteral("issueId"), marker},
                                      {QStringLiteral("name"), folderName},
                                      {QStringLiteral("colorId"), QVariant::fromValue<qint16>(integrationColorId)},
                                      {QStringLiteral("parent"), QVariant()},
                                      {QStringLiteral("archived"), false},
                                      {QStringLiteral("hasIntegrated"), true}});
    // Read back from the folder, so that projects and tasks take the colour it really has.
    const auto colorId = QVariant::fromValue<qint16>(qint16(integration->colorId()));
    for (const JiraIssueGroup &group : groups.groups()) {
        const bool anyTicked = std::any_of(group.issues.begin(), group.issues.end(),
                                           [](const auto &issue) {
                                               return issue->isSelected.value_or(false);
                                           });
        if (skipUntickedGroups && !anyTicked)
            continue;
        Folder *project = provider.findOrCreateFolder(group.key);
        provider.updateNode(project, {{QStringLiteral("issueId"), group.key},
                                      {QStringLiteral("name"), group.key},
                                      {QStringLiteral("colorId"), colorId},
                                      {QStringLiteral("parent"), QVariant::fromValue(integration)},
                                      {QStringLiteral("archived"), false},
                                      {QStringLiteral("hasIntegrated"), true}});
        for (const auto &issue : group.issues) {
            // An unticked issue is passed over, and a task made for it earlier stays as it is. An
            // issue without an id is left out too, because the id is what a later sync finds the
            // task by.
            if (!issue->isSelected.value_or(false) || !issue->id || issue->id->isEmpty())
                continue;
            issue->synced = true;
            Task *task = provider.findOrCreateTask(*issue->id);
            provider.updateNode(task, {{QStringLiteral("issueId"), *issue->id},
                                       {QStringLiteral("name"), JiraIssueGroups::title(*issue)},
                                       {QStringLiteral("colorId"), colorId},
                                       {QStringLiteral("parent"), QVariant::fromValue(project)},
                                       {QStringLiteral("hasIntegrated"), true}});
        }
    }
    if (CoreDataManager *manager = provider.coreDataManager())
        manager->saveChanges();
    groups.clearTicks();
    return integration;
}
