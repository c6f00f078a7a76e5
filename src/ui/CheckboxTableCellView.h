#pragma once

#include "platform/WeakRef.h"
#include "ui/CheckboxTableCellViewDelegate.h"

#include <QPointer>
#include <QWidget>

class QAbstractButton;

// A table cell holding a checkbox that reports its clicks to a delegate. The cell's builder
// gives it its checkbox (a child it places) and the delegate; a cell made without them
// does nothing. The delegate is held weakly: once it is gone, clicks are ignored.
class CheckboxTableCellView : public QWidget
{
    Q_OBJECT
public:
    explicit CheckboxTableCellView(QWidget *parent = nullptr);

    QAbstractButton *checkbox() const { return m_checkbox; }
    // Connects the checkbox's clicks to checkboxClicked(); a previous checkbox is let go.
    void setCheckbox(QAbstractButton *checkbox);
    CheckboxTableCellViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(CheckboxTableCellViewDelegate *delegate) { m_delegate = delegate; }

    // The checkbox's action: tells a living delegate.
    void checkboxClicked();

private:
    QPointer<QAbstractButton> m_checkbox;
    QMetaObject::Connection m_connection;
    platform::WeakRef<CheckboxTableCellViewDelegate> m_delegate;
};
