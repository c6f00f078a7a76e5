#pragma once

#include "ui/BackgroundColoredView.h"

// A round step marker: at every layout its corner radius becomes half its width, so a square
// view is a circle, filled with the label colour at 0.1.
class StepCircleView : public BackgroundColoredView
{
    Q_OBJECT
public:
    using BackgroundColoredView::BackgroundColoredView;

protected:
    void layout() override;
};
