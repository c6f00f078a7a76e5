#pragma once

#include "ui/BackgroundColoredView.h"

// The background of a window's content: the window-background material of the dark look
// (opaque, in the window background colour) under the view's own children, with the view's
// border on top. There is no way to make one from a frame alone: windows create it as part of
// their content.
class WindowBackgroundView : public BackgroundColoredView
{
    Q_OBJECT
public:
    explicit WindowBackgroundView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
