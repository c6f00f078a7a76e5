#pragma once

#include <QString>

class DataProvider;
class Folder;
class JiraIssueGroups;

// Turns the ticked issues of a Jira pane into tasks: the pane's integration folder at the root
// level (colour 18), one folder per project under it, one task per ticked issue named
// key + ": " + summary. Nodes are found by their issue identifier, so a second sync updates what
// the first made; nothing else in the tree is touched. Saves, marks the synced issues and
// clears every tick.
struct JiraIssueSync
{
    static constexpr int integrationColorId = 18;

    QString marker;      // "JiraCloudIntegrateFolder" or "JiraIntegrateFolder"
    QString folderName;  // "Jira Cloud" or "Jira"
    bool skipUntickedGroups = false; // the server pane makes no folder for a group without ticks

    Folder *run(DataProvider &provider, JiraIssueGroups &groups) const;
};
