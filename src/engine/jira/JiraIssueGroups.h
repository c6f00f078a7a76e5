#pragma once

#include "engine/jira/JiraRecords.h"

#include <QString>

#include <memory>
#include <vector>

class Folder;

// One project's issues as a Jira pane lists them, and the project's box.
struct JiraIssueGroup
{
    QString key; // the project name
    std::vector<std::shared_ptr<JiraIssue>> issues;
    bool isSelected = false;
    bool isMixed = false;

    // 1 on, 0 off, -1 mixed (mixed wins over on and off).
    int checkboxState() const { return isMixed ? -1 : (isSelected ? 1 : 0); }
};

// The issues a Jira pane loaded, grouped by project in the order the projects first appear in
// the reply, with the ticks of the outline. Lives on the main thread only.
class JiraIssueGroups
{
public:
    // Groups `issues` by `fields.project.name` (an issue without one is in no group), each
    // group's issues in reply order. Issues with a task of their id under `folder` are marked
    // synced; the others keep their mark.
    static JiraIssueGroups grouped(const std::vector<std::shared_ptr<JiraIssue>> &issues,
                                   Folder *folder);
    // Every issue's synced mark anew from the tasks under `folder` (none: all false).
    void refreshSynced(Folder *folder);

    // The group box was clicked: the group and all its issues take the new state.
    void setGroupSelected(const QString &key, bool selected);
    // An issue box was clicked: every issue with that key takes the new state, and each group's
    // box is summed up again (all ticked: on, none: off, else the changed group is mixed).
    void setIssueSelected(const QString &issueKey, bool selected);
    // Every box off, no group mixed.
    void clearTicks();
    bool anySelected() const;

    const std::vector<JiraIssueGroup> &groups() const { return m_groups; }
    std::vector<JiraIssueGroup> &groups() { return m_groups; }
    const JiraIssueGroup *group(const QString &key) const;
    bool isEmpty() const { return m_groups.empty(); }

    // The row texts of an issue: key + ": " + summary (missing parts empty).
    static QString title(const JiraIssue &issue);
    // The name a project is shown and made under: its own, or a stand-in where Jira sent an
    // empty or blank one (a folder must never be nameless).
    static QString shownProjectName(const QString &key);

private:
    JiraIssueGroup *findGroup(const QString &key);

    std::vector<JiraIssueGroup> m_groups;
};
