#pragma once

#include <QWidget>

// The background view of popovers. Popovers here always have the dark look, whose own
// background the window system draws: the view adds nothing to it and is kept so that forms
// name one class for it.
class PopoverBackgroundView : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
};
