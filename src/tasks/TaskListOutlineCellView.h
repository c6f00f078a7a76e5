#pragma once

#include "ui/TableCellView.h"

#include <QPointer>

// The base of the row cells of the task lists (task, folder and their Jira kinds): a table cell
// with the separator line under the row. Subclasses place their views in layout(), which runs
// after every resize, when shown and after a layout request.
class TaskListOutlineCellView : public TableCellView
{
    Q_OBJECT
public:
    explicit TaskListOutlineCellView(QWidget *parent = nullptr);

    QWidget *_separatorView() const { return m_separatorView; }
    // The separator's colour as laid out.
    QColor separatorColor() const { return m_separatorColor; }

    // Set-up once built.
    virtual void awakeFromNib();
    // Lays the cell out at once.
    void layoutNow() { layout(); }
    // Asks for a layout pass (after the current event).
    void setNeedsLayout();

protected:
    // The separator along the bottom edge, in the separator colour.
    virtual void layout();

    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QPointer<QWidget> m_separatorView;
    QColor m_separatorColor;
};
