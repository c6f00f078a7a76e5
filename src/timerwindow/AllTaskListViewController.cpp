/*
 * Sets up the task list for unarchived nodes and routes its creation commands, from the menu or
 * the keyboard, to the base class with the selection's common parent folder.
 */
#include "timerwindow/AllTaskListViewController.h"

#include <QKeyEvent>

AllTaskListViewController::AllTaskListViewController(QWidget *parent)
    : DraggableTaskListViewController(parent)
{
    proxyModel().setArchivedFilter(false);
    proxyModel().setSorting(tasksSortDescriptors());
    setAutosaveExpandedItems(true, autosaveName);
    addMenuAction(QStringLiteral("newTask:"), tr("New Task"), [this] { newTask(); });
}

QStringList AllTaskListViewController::hiddenMenuActions() const
{
    return {QStringLiteral("unarchive:")};
}

void AllTaskListViewController::newFolder()
{
    createFolder(commonParentFolder(), false);
}

void AllTaskListViewController::newTask()
{
    createTask(commonParentFolder());
}

bool AllTaskListViewController::keyDown(QKeyEvent *event)
{
    // The keypad flag is masked out before the exact comparison. Ctrl+Shift+N carries an extra
    // modifier, so it fails the test and goes on to the base class.
    if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier
        && event->key() == Qt::Key_N) {
        newTask();
        return true;
    }
    return DraggableTaskListViewController::keyDown(event);
}
