#pragma once

#include <QString>

class DataProvider;
class Folder;
class JiraIssueGroups;

// Turns the ticked issues of a Jira pane into tasks: the pane's integration folder at the root
// level (colour 18), one folder per project under it, one task per ticked issue named
// key + ": " + summary. Nodes are found by their issue identifier, so a second sync updates what
// the first made; nothing else in the tree is touched. A project folder is looked for only among
// the integration folder's own folders, and never carries an integration marker or an empty
// identifier as its own. Saves; only once the save succeeded are the issues marked synced and
// the ticks cleared (a failed save keeps them, to be tried again).
struct JiraIssueSync
{
    static constexpr int integrationColorId = 18;

    QString marker;      // "JiraCloudIntegrateFolder" or "JiraIntegrateFolder"
    QString folderName;  // "Jira Cloud" or "Jira"
    bool skipUntickedGroups = false; // the server pane makes no folder for a group without ticks

    // The integration folder, or none when the save failed.
    Folder *run(DataProvider &provider, JiraIssueGroups &groups) const;

    // The issue identifier of a project's folder: the project's name, unless that is empty or
    // an integration marker, which would make the folder match what it is not.
    static QString projectIssueId(const QString &projectName);
};
