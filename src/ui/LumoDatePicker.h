#pragma once

#include "platform/Date.h"

#include "ui/DateTimeField.h"

#include <functional>
#include <optional>

class QGraphicsOpacityEffect;
class QLineEdit;

// A date and time field in the application's short formats (ICU's, the user's locale), with a hook
// for Return and Enter and a look that follows the enabled state: label-coloured text, half
// opacity while disabled.
//
// A value is typed whole (DateTimeField): "20:15" on a 12-hour clock, a date alone, or both.
//
// The keyboard's focus (Tab, Backtab, a shortcut) selects a section to type over; focus given by
// a window or popup opening, or from code, selects nothing.
//
// Escape is left to the widgets around the field (it reaches its parent), so a container can
// take it as "abandon".
class LumoDatePicker : public DateTimeField
{
    Q_OBJECT
public:
    explicit LumoDatePicker(QWidget *parent = nullptr);

    // Run on Return or Enter once a typed value is taken (not when it is refused); without one
    // those keys behave as in a plain field.
    std::function<void()> onEnterPressed;

    // The application's own short date and time (ICU's patterns, as every other date of the
    // application is written) as display formats of the field; years always have four digits.
    static QString dateFormat();
    static QString timeFormat();
    // "<date> <time>", the field's format unless set otherwise.
    static QString dateTimeFormat();
    // A Unicode (TR35) date pattern as a display format of the field.
    static QString displayFormatFromPattern(const QString &pattern);

    platform::Date dateValue() const;
    // Sets the value without reporting it as a change.
    void setDateValue(platform::Date date);
    double alpha() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyLook();

    QGraphicsOpacityEffect *m_opacity = nullptr;
};
