#pragma once

#include <QWidget>

// A separator line: the whole view in the system separator colour.
class VibrantSeparatorView : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};
