/*
 * Writes the ticked issues of the given groups into the provider's tree as folders and tasks. The
 * run works from the top down, integration folder, then project folders, then tasks, because each
 * node is given the one above it as its parent. The issues used are collected on the way and
 * flagged only after the save, so a flag never runs ahead of the stored nodes.
 */
#include "engine/jira/JiraIssueSync.h"

#include "engine/jira/JiraIssueGroups.h"
#include "model/CoreDataManager.h"
#include "model/DataProvider.h"
#include "model/Folder.h"
#include "model/Task.h"

#include <QVariant>

namespace {

// A project folder of this integration: one of its own sub-folders, by its identifier.
Folder *projectFolderUnder(DataProvider &provider, Folder *integration, const QString &issueId)
{
    // Only direct children are scanned, so a folder with the same identifier under another
    // integration is not picked up. The first match wins, and deleted nodes are passed over.
    for (Node *node : provider.childNodes(integration)) {
        if (node && !node->isDeleted() && node->isFolder() && node->issueId() == issueId)
            return static_cast<Folder *>(node);
    }
    return nullptr;
}

} // namespace

// "Website" stays "Website", while "JiraIntegrateFolder" becomes
// "JiraProject:JiraIntegrateFolder". The result has to stay the same from sync to sync, since the
// project folder is found again by it.
QString JiraIssueSync::projectIssueId(const QString &projectName)
{
    if (projectName.isEmpty() || projectName == QLatin1String("JiraCloudIntegrateFolder")
        || projectName == QLatin1String("JiraIntegrateFolder"))
        return QLatin1String("JiraProject:") + projectName;
    return projectName;
}

Folder *JiraIssueSync::run(DataProvider &provider, JiraIssueGroups &groups) const
{
    Folder *integration = provider.findOrCreateFolder(marker);
    // Written on every run, so a renamed or archived integration folder gets its name back and is
    // unarchived.
    provider.updateNode(integration, {{QStringLiteral("issueId"), marker},
                                      {QStringLiteral("name"), folderName},
                                      {QStringLiteral("colorId"), QVariant::fromValue<qint16>(integrationColorId)},
                                      {QStringLiteral("parent"), QVariant()},
                                      {QStringLiteral("archived"), false},
                                      {QStringLiteral("hasIntegrated"), true}});
    const auto colorId = QVariant::fromValue<qint16>(qint16(integration->colorId()));
    std::vector<std::shared_ptr<JiraIssue>> made;
    for (const JiraIssueGroup &group : groups.groups()) {
        const bool anyTicked = std::any_of(group.issues.begin(), group.issues.end(),
                                           [](const auto &issue) {
                                               return issue->isSelected.value_or(false);
                                           });
        if (skipUntickedGroups && !anyTicked)
            continue;
        const QString projectId = projectIssueId(group.key);
        // The identifier is looked up here and not through findOrCreateFolder, which keeps the
        // search inside this integration. A new folder receives it in the update below.
        Folder *project = projectFolderUnder(provider, integration, projectId);
        if (!project)
            project = provider.findOrCreateFolder(QString());
        provider.updateNode(project,
                            {{QStringLiteral("issueId"), projectId},
                             {QStringLiteral("name"), JiraIssueGroups::shownProjectName(group.key)},
                             {QStringLiteral("colorId"), colorId},
                             {QStringLiteral("parent"), QVariant::fromValue(integration)},
                             {QStringLiteral("archived"), false},
                             {QStringLiteral("hasIntegrated"), true}});
        for (const auto &issue : group.issues) {
            // An unset tick counts as unticked. An issue without an identifier is passed over, as
            // a later sync could not find its task again.
            if (!issue->isSelected.value_or(false) || !issue->id || issue->id->isEmpty())
                continue;
            made.push_back(issue);
            Task *task = provider.findOrCreateTask(*issue->id);
            provider.updateNode(task, {{QStringLiteral("issueId"), *issue->id},
                                       {QStringLiteral("name"), JiraIssueGroups::title(*issue)},
                                       {QStringLiteral("colorId"), colorId},
                                       {QStringLiteral("parent"), QVariant::fromValue(project)},
                                       {QStringLiteral("hasIntegrated"), true}});
        }
    }
    bool saved = true;
    // The handler writes to a local variable that is read right afterwards, so this relies on
    // errors being reported before saveChanges returns.
    if (CoreDataManager *manager = provider.coreDataManager())
        manager->saveChanges([&saved](const platform::ErrorReport &) { saved = false; });
    if (!saved)
        return nullptr;
    for (const auto &issue : made)
        issue->synced = true;
    groups.clearTicks();
    return integration;
}
