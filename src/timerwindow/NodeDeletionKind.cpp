/*
 * Sorts a selection of nodes by how many tasks and folders it holds, and words the removal prompt
 * to suit. kindOf() gives the kind, which message() and buttonTitle() turn into translated text;
 * neither looks at the nodes again, so message() must be given the count that belongs to the kind.
 */
#include "timerwindow/NodeDeletionKind.h"

#include "model/Node.h"

#include <QCoreApplication>

namespace {
QString tr(const char *text)
{
    // Texts are looked up under the one context "NodeDeletion", so a translation filed under
    // another context is not found and the English text is shown.
    return QCoreApplication::translate("NodeDeletion", text);
}
} // namespace

NodeDeletionKind NodeDeletion::kindOf(std::span<Node *const> nodes)
{
    int tasks = 0, folders = 0;
    // Whatever is not a task counts as a folder. The pointers are followed unchecked, so none may
    // be null.
    for (const Node *node : nodes)
        node->isTask() ? ++tasks : ++folders;
    // The mixed case goes first, as the tests below look at one count only: 2 tasks and 1 folder
    // would otherwise pass for oneFolder.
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
    QString subject;
    switch (kind) {
    case NodeDeletionKind::oneFolder:
        subject = tr("this folder");
        break;
    case NodeDeletionKind::severalFolders:
        // The number goes in after translation, so a translation may put %d where its grammar
        // wants it.
        subject = tr("this %d folders").replace(QStringLiteral("%d"), QString::number(count));
        break;
    case NodeDeletionKind::oneTask:
        subject = tr("this task");
        break;
    case NodeDeletionKind::severalTasks:
        subject = tr("this %d tasks").replace(QStringLiteral("%d"), QString::number(count));
        break;
    case NodeDeletionKind::tasksAndFolders:
        subject = tr("this tasks and folders");
        break;
    case NodeDeletionKind::nothing:
        break;
    }
    return tr("Are you sure you want to remove %@?").replace(QStringLiteral("%@"), subject);
}

QString NodeDeletion::buttonTitle(NodeDeletionKind kind)
{
    switch (kind) {
    case NodeDeletionKind::oneFolder:
        return tr("Delete folder");
    case NodeDeletionKind::severalFolders:
        return tr("Delete folders");
    case NodeDeletionKind::oneTask:
        return tr("Delete task");
    case NodeDeletionKind::severalTasks:
        return tr("Delete tasks");
    case NodeDeletionKind::tasksAndFolders:
    case NodeDeletionKind::nothing:
        break;
    }
    return tr("Delete");
}
