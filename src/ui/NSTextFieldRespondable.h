#pragma once

#include "platform/WeakRef.h"
#include "ui/NSTextFieldRespondableDelegate.h"

#include <QColor>
#include <QLineEdit>

// A one-line text field that tells its delegate when it takes the keyboard focus, and that
// edits as a field of a form or a row does: editing begins when it gets the focus and ends when
// it loses it to another widget (not when its window merely goes inactive or a menu opens).
// Return ends editing and hands the focus to the nearest ancestor that takes focus; Escape
// puts back the text the field had when editing began and ends editing without committing.
//
// The delegate is held weakly: the rows that are the delegates of their name fields own those
// fields.
class NSTextFieldRespondable : public QLineEdit
{
    Q_OBJECT
public:
    explicit NSTextFieldRespondable(QWidget *parent = nullptr);

    NSTextFieldRespondableDelegate *respondableDelegate() const { return m_delegate.get(); }
    void setRespondableDelegate(NSTextFieldRespondableDelegate *delegate) { m_delegate = delegate; }

    // Editable fields take typing; a field that is not editable never begins editing.
    bool isEditable() const { return !isReadOnly(); }
    void setEditable(bool editable);
    // Between taking the focus and ending (or cancelling) editing.
    bool isEditing() const { return m_editing; }
    // The colour the text is drawn in.
    QColor textColor() const { return m_textColor; }
    virtual void setTextColor(const QColor &color);

    // Gives the field the focus, which begins editing; false when it cannot be edited.
    bool beginEditing();
    // Ends editing as Return does, or cancels it as Escape does.
    void endEditing();
    void cancelEditing();

    // Selects `length` characters from `location`, both kept within the text: a location
    // before the start or past the end is taken as the start or the end, and a length that is
    // negative or reaches past the end as what fits. (-1, -1) is therefore an empty selection at
    // the start, not an error.
    void setSelectedRange(qsizetype location, qsizetype length);

    // Set-up once its owner has placed it.
    virtual void awakeFromNib() { }

signals:
    void editingDidBegin();
    // Editing ended with the text as typed: the owner commits it.
    void editingDidEnd();
    // Editing was cancelled: the text is what it was when editing began.
    void editingWasCancelled();

protected:
    // The field took the focus: tells the delegate. Subclasses add their own steps after it.
    virtual void becomeFirstResponder();
    // Editing ended or was cancelled; the field has already let go of the focus.
    virtual void textDidEndEditing();

    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void finishEditing(bool cancelled);

    platform::WeakRef<NSTextFieldRespondableDelegate> m_delegate;
    QColor m_textColor;
    bool m_editing = false;
    bool m_cancelling = false;
    QString m_textAtBegin;
};
