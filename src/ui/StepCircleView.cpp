/*
 * Reapplies radius and fill after the base layout, following width changes.
 */
#include "ui/StepCircleView.h"

#include "ui/Palette.h"

void StepCircleView::layout()
{
    BackgroundColoredView::layout();
    setCornerRadius(width() / 2.0);
    setBackgroundColor(Palette::withAlpha(Palette::labelColor(), 0.1));
}
