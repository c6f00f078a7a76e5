/*
 * Sets a flat button's colours, corners and padding in awakeFromNib(), not in the constructor, so
 * the look appears only after that call.
 */
#include "ui/FeedbackButton.h"

#include "ui/Palette.h"

FeedbackButton::FeedbackButton(QWidget *parent) : LumoFlatButton(parent) { }

void FeedbackButton::awakeFromNib()
{
    // Runs first, so the values below replace any the base class sets.
    LumoFlatButton::awakeFromNib();
    setCornerRadius(4.0);
    setCornerPositions(Corners::minXMaxY | Corners::maxXMaxY); // the two upper corners
    setBackgroundColor(yellow());
    setBackgroundPressedColor(Palette::withAlpha(yellow(), 0.6));
    setTitleColor(Palette::paletteDark222222());
    setTitlePressedColor(Palette::paletteDark222222());
    setPadding({0.0, 0.0, 0.0, 2.0});
    layoutTitle();
    layoutImage();
}
