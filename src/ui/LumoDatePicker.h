#pragma once

#include "platform/Date.h"

#include <QDateTimeEdit>

#include <functional>
#include <optional>

class QGraphicsOpacityEffect;

// A date and time field in the user's short formats (the time styles of the locale), with a hook
// for Return and Enter and a look that follows the enabled state: label-coloured text, half
// opacity while disabled.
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
