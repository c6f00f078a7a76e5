/*
 * Lays out the ordinary task row, then makes its name field, if present, neither editable nor
 * enabled.
 */
#include "tasks/JiraTaskCellView.h"

#include "ui/LumoInlineEditingLabel.h"

JiraTaskCellView::JiraTaskCellView(QWidget *parent) : TaskCellView(parent) {}

void JiraTaskCellView::layout()
{
    TaskCellView::layout();
    if (LumoInlineEditingLabel *field = nameField()) {
        field->setEditable(false);
        field->setEnabled(false);
    }
}
