#pragma once

#include <QString>

#include <span>

class Node;

// What a deletion removes, for the wording of its confirmation.
enum class NodeDeletionKind {
    oneFolder = 0,
    severalFolders,
    oneTask,
    severalTasks,
    tasksAndFolders,
    nothing
};

namespace NodeDeletion {
NodeDeletionKind kindOf(std::span<Node *const> nodes);
// "Are you sure you want to remove …?" with the kind's subject.
QString message(NodeDeletionKind kind, int count);
// The title of the button that deletes.
QString buttonTitle(NodeDeletionKind kind);
} // namespace NodeDeletion
