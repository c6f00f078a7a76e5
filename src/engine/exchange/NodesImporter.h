#pragma once

#include "platform/ErrorPresentation.h"

#include <QHash>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace platform::store {
class ManagedObject;
}
class Folder;
class FolderVO;
class Node;
class NodeVO;
class RuleSet;
class Task;
class TaskVO;

// Turns trees of value objects (a backup's records, the rows of a CSV import) into folders,
// tasks, sessions and rule sets of the shared data provider's main context. Folders and tasks
// are merged into the existing tree: one of the same kind whose name is the same text (compared
// case-sensitively, canonically equivalent Unicode texts counting as equal) among the children
// of the same parent is reused, keeping its own attributes; otherwise a new one is made. Sessions
// and rule sets are always added (a new rule set takes the place of the task's old one).
// Everything is saved once, its rows written on a worker while the main thread goes on handling
// events other than the user's input; then the data repairs run.
//
// Make one importer per import; it keeps nothing between imports. Main thread.
class NodesImporter
{
public:
    NodesImporter() = default;
    virtual ~NodesImporter() = default;
    NodesImporter(const NodesImporter &) = delete;
    NodesImporter &operator=(const NodesImporter &) = delete;

    // Imports `nodes` (each a FolderVO or a TaskVO, other elements are skipped) at the root
    // level. `backupFirst` writes a backup of the current data into the backup folder first;
    // `replaceAll` lets the imported trees take the place of every folder and task (the timer
    // lets go of its session first).
    //
    // The removal of the old tree and the new objects are saved together, in one transaction.
    // When that save fails, nothing of the import stays: the context is put back as it was
    // before (a replaced tree comes back, the objects the import made go), the stored data is
    // as it was, and the error comes back (the store's manager has shown it). Changes others
    // made while the rows were being written (a pause from the tray) stay, pending for the next
    // save. All of this happens before the failure is shown, so that nothing of the import is
    // left to write while its alert waits for the user. A replace holds tracking meanwhile
    // (WDTimer::TrackingHold). A replace whose backup cannot be written stops before anything
    // changes, since nothing could bring the replaced data back; that error has been shown too.
    virtual std::optional<platform::ErrorReport>
    importNodes(const std::vector<std::unique_ptr<NodeVO>> &nodes, bool replaceAll,
                bool backupFirst);
    // Whether the last importNodes() wrote its backup (false without `backupFirst`, or when the
    // backup failed and a merge went on without it).
    bool backupWritten() const { return m_backupWritten; }

    // One folder and its subtree under `parent` (none: the root level); the folder it went into.
    virtual Folder *importFolder(const FolderVO &folder, Folder *parent);

private:
    Task *importTask(const TaskVO &task, Folder *parent);
    void importRuleSet(const TaskVO &vo, Task *task);

    // The folders and tasks among a parent's children by their normalised names, the first in
    // order for each; made once per parent and import, so that many siblings are matched in
    // linear time.
    struct SiblingIndex
    {
        QHash<QString, Folder *> folders;
        QHash<QString, Task *> tasks;
    };
    SiblingIndex &siblingsOf(Folder *parent);
    static QString nameKey(const QString &name);

    bool m_backupWritten = false;
    std::map<const Folder *, SiblingIndex> m_siblings;
};
