#include "ui/NSTextFieldRespondable.h"

#include "ui/Palette.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include <algorithm>

NSTextFieldRespondable::NSTextFieldRespondable(QWidget *parent) : QLineEdit(parent)
{
    setTextColor(Palette::paletteLabel());
}

void NSTextFieldRespondable::setEditable(bool editable)
{
    setReadOnly(!editable);
    if (!editable && m_editing)
        endEditing();
}

void NSTextFieldRespondable::setTextColor(const QColor &color)
{
    // Rows set their colours at every layout pass: the same colour again changes nothing and
    // asks for no repaint (a new palette repaints the field by itself).
    if (color == m_textColor && palette().color(QPalette::Text) == color)
        return;
    m_textColor = color;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Text, color);
    setPalette(palette);
}

bool NSTextFieldRespondable::beginEditing()
{
    if (!isEditable() || !isEnabled())
        return false;
    setFocus(Qt::OtherFocusReason);
    return hasFocus() || m_editing;
}

void NSTextFieldRespondable::endEditing()
{
    if (!m_editing)
        return;
    // As a table gives the focus back to itself when a cell's editing ends.
    QWidget *next = parentWidget();
    while (next && !(next->focusPolicy() & Qt::ClickFocus))
        next = next->parentWidget();
    if (next && next->isVisible())
        next->setFocus(Qt::OtherFocusReason);
    if (m_editing) // nothing took the focus (or the window is not active)
        finishEditing(m_cancelling);
    // Also when the window is inactive: coming back to it must not start editing again.
    if (hasFocus() || window()->focusWidget() == this)
        clearFocus();
}

void NSTextFieldRespondable::cancelEditing()
{
    if (!m_editing)
        return;
    m_cancelling = true;
    setText(m_textAtBegin);
    endEditing();
    m_cancelling = false;
}

void NSTextFieldRespondable::setSelectedRange(qsizetype location, qsizetype length)
{
    const qsizetype size = text().size();
    const qsizetype start = std::clamp<qsizetype>(location, 0, size);
    const qsizetype count = std::clamp<qsizetype>(length, 0, size - start);
    if (count == 0) {
        deselect();
        setCursorPosition(int(start));
        return;
    }
    setSelection(int(start), int(count));
}

void NSTextFieldRespondable::becomeFirstResponder()
{
    if (NSTextFieldRespondableDelegate *delegate = m_delegate.get())
        delegate->textFieldBecomeFirstResponderWithTextField(this);
}

void NSTextFieldRespondable::textDidEndEditing() { }

void NSTextFieldRespondable::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Coming back to an active window, or from a menu, continues the editing under way.
    if (m_editing || !isEditable())
        return;
    m_editing = true;
    m_textAtBegin = text();
    becomeFirstResponder();
    emit editingDidBegin();
}

void NSTextFieldRespondable::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return;
    if (m_editing)
        finishEditing(m_cancelling);
}

void NSTextFieldRespondable::keyPressEvent(QKeyEvent *event)
{
    if (m_editing && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        endEditing();
        event->accept();
        return;
    }
    if (m_editing && event->key() == Qt::Key_Escape) {
        cancelEditing();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void NSTextFieldRespondable::finishEditing(bool cancelled)
{
    m_editing = false;
    textDidEndEditing();
    if (cancelled)
        emit editingWasCancelled();
    else
        emit editingDidEnd();
}
