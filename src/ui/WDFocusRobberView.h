#pragma once

#include <QWidget>

// An empty area of the timer window that takes the keyboard focus away from any text field of
// its window when clicked, which ends the editing there.
class WDFocusRobberView : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
