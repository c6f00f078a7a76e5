#pragma once

#include "platform/Date.h"

#include <QDateTimeEdit>

#include <functional>
#include <optional>

class QGraphicsOpacityEffect;
class QLineEdit;

// A date and time field in the application's short formats (ICU's, the user's locale), with a hook
// for Return and Enter and a look that follows the enabled state: label-coloured text, half
// opacity while disabled.
//
// The keyboard's focus (Tab, Backtab, a shortcut) selects a section to type over; focus given by
// a window or popup opening, or from code, selects nothing.
//
// Escape is left to the widgets around the field (it reaches its parent), so a container can
// take it as "abandon".
class LumoDatePicker : public QDateTimeEdit
{
    Q_OBJECT
public:
    explicit LumoDatePicker(QWidget *parent = nullptr);

    // Run on Return or Enter; without one those keys behave as in a plain field.
    std::function<void()> onEnterPressed;

    // The application's own short date and time (ICU's patterns, as every other date of the
    // application is written) as display formats of the field; years always have four digits.
    static QString dateFormat();
    static QString timeFormat();
    // "<date> <time>", the field's format unless set otherwise.
    static QString dateTimeFormat();
    // A Unicode (TR35) date pattern as a display format of the field.
    static QString displayFormatFromPattern(const QString &pattern);

    // After a date field's own focus-in: the selection it made stays only for the keyboard's
    // focus (for the other date fields of the kit).
    static void selectOnlyForKeyboardFocus(QLineEdit *field, Qt::FocusReason reason);

    platform::Date dateValue() const;
    // Sets the value without reporting it as a change.
    void setDateValue(platform::Date date);
    double alpha() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyLook();
    // On a 12-hour clock a time typed on the 24-hour clock ("20:15") is taken as it is meant;
    // the field alone would read the "2" as the hour and move on.
    void takeTypedTime();

    QString m_typedTime;
    QGraphicsOpacityEffect *m_opacity = nullptr;
};
