/*
 * Forwards the clicks of one checkbox at a time to a weakly held delegate.
 */
#include "ui/CheckboxTableCellView.h"

#include <QAbstractButton>

CheckboxTableCellView::CheckboxTableCellView(QWidget *parent) : QWidget(parent) { }

void CheckboxTableCellView::setCheckbox(QAbstractButton *checkbox)
{
    // Dropped first, so a replaced checkbox stops reporting and setting the same one again does
    // not report each click twice.
    disconnect(m_connection);
    m_checkbox = checkbox;
    if (checkbox)
        m_connection = connect(checkbox, &QAbstractButton::clicked, this,
                               &CheckboxTableCellView::checkboxClicked);
}

void CheckboxTableCellView::checkboxClicked()
{
    if (CheckboxTableCellViewDelegate *delegate = m_delegate.get())
        delegate->checkboxCellDidClick(this);
}
