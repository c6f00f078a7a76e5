/*
 * Words the confirmation of a deletion in two steps: the given nodes are reduced to a kind, then
 * the kind picks the question and the button's title. Both texts are looked up in the translation
 * context "NodeDeletion", with the English text as the key. No state is kept between the calls, so
 * the caller carries the kind, and the count for the question, from one to the next.
 */
#include "engine/tasks/NodeDeletionKind.h"

#include "model/Node.h"

#include <QCoreApplication>

namespace {
QString trNodeDeletion(const char *text)
{
    return QCoreApplication::translate("NodeDeletion", text);
}
} // namespace

NodeDeletionKind NodeDeletion::kindOf(std::span<Node *const> nodes)
{
    int tasks = 0, folders = 0;
    for (const Node *node : nodes)
        node->isTask() ? ++tasks : ++folders;
    // The mixed case comes first, since the tests below look at one counter each: 2 tasks and 1
    // folder would otherwise pass for oneFolder.
    if (tasks && folders)
        return NodeDeletionKind::tasksAndFolders;
    if (folders)
        return folders == 1 ? NodeDeletionKind::oneFolder : NodeDeletionKind::severalFolders;
    if (tasks)
        return tasks == 1 ? NodeDeletionKind::oneTask : NodeDeletionKind::severalTasks;
    return NodeDeletionKind::nothing;
}

QString NodeDeletion::message(NodeDeletionKind kind, int count)
{
    // Whole sentences, so that each reads as English (and a translation can word each its own
    // way), with the number where there are several.
    switch (kind) {
    case NodeDeletionKind::oneFolder:
        return trNodeDeletion("Are you sure you want to remove this folder?");
    case NodeDeletionKind::severalFolders:
        // The number goes in after the lookup, so one key serves every count and a translation can
        // place %1 where its sentence needs it.
        return trNodeDeletion("Are you sure you want to remove these %1 folders?").arg(count);
    case NodeDeletionKind::oneTask:
        return trNodeDeletion("Are you sure you want to remove this task?");
    case NodeDeletionKind::severalTasks:
        return trNodeDeletion("Are you sure you want to remove these %1 tasks?").arg(count);
    case NodeDeletionKind::tasksAndFolders:
        return trNodeDeletion("Are you sure you want to remove these tasks and folders?");
    case NodeDeletionKind::nothing:
        break;
    }
    return {};
}

QString NodeDeletion::buttonTitle(NodeDeletionKind kind)
{
    switch (kind) {
    case NodeDeletionKind::oneFolder:
        return trNodeDeletion("Delete folder");
    case NodeDeletionKind::severalFolders:
        return trNodeDeletion("Delete folders");
    case NodeDeletionKind::oneTask:
        return trNodeDeletion("Delete task");
    case NodeDeletionKind::severalTasks:
        return trNodeDeletion("Delete tasks");
    case NodeDeletionKind::tasksAndFolders:
    case NodeDeletionKind::nothing:
        break;
    }
    return trNodeDeletion("Delete");
}
