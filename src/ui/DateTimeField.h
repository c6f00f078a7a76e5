#pragma once

#include "ui/TypedDateReader.h"

#include <QDateTimeEdit>
#include <QPointer>
#include <QTimer>

class QLabel;

// A date field (a date, or a date and a time) that takes a whole value as the user types it.
// The arrow keys and the wheel step the section under the caret as in any date field; a typed
// character starts a value of the user's own instead of editing one section: it replaces what
// is selected, or the whole text when nothing is, and the text is read (TypedDateReader) once
// the user is done with it: Return or Enter, the focus leaving, a step with the arrows. Until
// then nothing is reported. A text that cannot be read is refused with a line under the field
// that says why; the field keeps it on Return, and shows its value again when the focus leaves.
// Escape drops what was typed and goes on to the widgets around the field.
//
// The keyboard's focus (Tab, Backtab, a shortcut, a click) selects a section to type over; focus
// given by a window or popup opening, or from code, selects nothing.
class DateTimeField : public QDateTimeEdit
{
    Q_OBJECT
public:
    explicit DateTimeField(QWidget *parent = nullptr);

    // True while the field holds typed text that is not its value yet.
    bool isTyping() const { return m_typing; }
    // Reads the typed text into the value (reported as a change). False when it is refused:
    // the reason is shown and the text stays. True when nothing was being typed.
    bool takeTypedValue();
    // Drops typed text that was not taken; the field shows its value again.
    void discardTyping();
    // Shows why a value was refused, under the field, until the next key or the focus goes.
    void showRefusal(const QString &reason);
    // The reason on show; empty when none is.
    QString refusal() const;

    // Wide enough to show the widest value whole, in the font the text is drawn in.
    QSize sizeHint() const override;

signals:
    // Typed text was refused; the reason is on show.
    void typedValueRefused(const QString &reason);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    QValidator::State validate(QString &input, int &pos) const override;
    void stepBy(int steps) override;

private:
    void startTyping(bool replaceAll);
    void hideRefusal();
    void forwardToLineEdit(QKeyEvent *event);
    QRect editFieldRect(const QRect &rect) const;

    bool m_typing = false;
    // What was typed since the typing began, when it was only typed (no caret moves or
    // erasing): read on its own when the whole text cannot be.
    QString m_typedOnly;
    bool m_onlyTyped = false;
    bool m_forwarding = false;
    QPointer<QLabel> m_refusalLabel;
    QTimer m_refusalTimer;
};
