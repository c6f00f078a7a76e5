/*
 * Gives the inherited start/pause button its small glyphs and its look in the status item. The
 * four static functions build the outlines, and the install methods hand them to the base class
 * and refresh the layers. awakeFromNib() runs the whole setup and must be called once the button
 * is constructed, as the constructor does none of it.
 */
#include "timerwindow/StatusBarStartPauseButton.h"

// A triangle pointing right with rounded corners. In these paths curveTo() takes the end point
// first and the two control points after it: the first curve runs from (1, 7.26) to (1.85, 7.71).
BezierPath StatusBarStartPauseButton::startGlyph()
{
    BezierPath path;
    path.moveTo({1, 7.26});
    path.curveTo({1.85, 7.71}, {1, 7.81}, {1.39, 8.01});
    path.lineTo({6.95, 4.47});
    path.curveTo({6.95, 3.39}, {7.42, 4.17}, {7.41, 3.68});
    path.lineTo({1.85, 0.14});
    path.curveTo({1, 0.59}, {1.38, -0.16}, {1, 0.04});
    path.lineTo({1, 7.26});
    path.closePath();
    path.setWindingRule(BezierPath::WindingRule::evenOdd);
    return path;
}

// Two rounded bars, 2 wide and 8 high, at x 0 to 2 and 4 to 6. They do not overlap, so the
// even-odd rule fills both.
BezierPath StatusBarStartPauseButton::pauseGlyph()
{
    BezierPath path;
    path.moveTo({0, 7.25});
    path.curveTo({0.74, 8}, {0, 7.66}, {0.33, 8});
    path.lineTo({1.26, 8});
    path.curveTo({2, 7.25}, {1.67, 8}, {2, 7.66});
    path.lineTo({2, 0.75});
    path.curveTo({1.26, 0}, {2, 0.34}, {1.67, 0});
    path.lineTo({0.74, 0});
    path.curveTo({0, 0.75}, {0.33, 0}, {0, 0.34});
    path.lineTo({0, 7.25});
    path.closePath();
    path.moveTo({4.75, 8});
    path.lineTo({5.25, 8});
    path.curveTo({6, 7.25}, {5.66, 8}, {6, 7.66});
    path.lineTo({6, 0.75});
    path.curveTo({5.25, 0}, {6, 0.34}, {5.66, 0});
    path.lineTo({4.75, 0});
    path.curveTo({4, 0.75}, {4.34, 0}, {4, 0.34});
    path.lineTo({4, 7.25});
    path.curveTo({4.75, 8}, {4, 7.66}, {4.34, 8});
    path.closePath();
    path.setWindingRule(BezierPath::WindingRule::evenOdd);
    return path;
}

// The bolt's lower half is its upper half turned by 180 degrees about roughly (3.9, 5): (2.91, 4)
// answers to (4.91, 6). A change to one half needs its counterpart in the other.
BezierPath StatusBarStartPauseButton::autoTrackingGlyph()
{
    BezierPath path;
    path.moveTo({1, 4});
    path.lineTo({2.91, 4});
    path.lineTo({2.29, 0.88});
    path.curveTo({2.68, 0.29}, {2.23, 0.61}, {2.41, 0.34});
    path.curveTo({3.16, 0.45}, {2.86, 0.25}, {3.04, 0.32});
    path.lineTo({7.21, 5.18});
    path.curveTo({7.15, 5.88}, {7.39, 5.39}, {7.36, 5.7});
    path.curveTo({6.83, 6}, {7.06, 5.96}, {6.95, 6});
    path.lineTo({4.91, 6});
    path.lineTo({5.54, 9.13});
    path.curveTo({5.15, 9.71}, {5.59, 9.4}, {5.42, 9.66});
    path.curveTo({4.67, 9.55}, {4.97, 9.75}, {4.79, 9.69});
    path.lineTo({0.62, 4.83});
    path.curveTo({0.67, 4.12}, {0.44, 4.62}, {0.46, 4.3});
    path.curveTo({1, 4}, {0.77, 4.04}, {0.88, 4});
    path.closePath();
    return path;
}

BezierPath StatusBarStartPauseButton::abortGlyph()
{
    BezierPath path;
    // The cross runs against the circle, so it is cut out of the disc.
    path.moveTo({5.71, 5});
    path.lineTo({7.12, 6.41});
    path.curveTo({7.12, 7.12}, {7.32, 6.61}, {7.32, 6.93});
    path.curveTo({6.41, 7.12}, {6.93, 7.32}, {6.61, 7.32});
    path.lineTo({5, 5.71});
    path.lineTo({3.59, 7.12});
    path.curveTo({2.88, 7.12}, {3.39, 7.32}, {3.07, 7.32});
    path.curveTo({2.88, 6.41}, {2.68, 6.93}, {2.68, 6.61});
    path.lineTo({4.29, 5});
    path.lineTo({2.88, 3.59});
    path.curveTo({2.88, 2.88}, {2.68, 3.39}, {2.68, 3.07});
    path.curveTo({3.59, 2.88}, {3.07, 2.68}, {3.39, 2.68});
    path.lineTo({5, 4.29});
    path.lineTo({6.41, 2.88});
    path.curveTo({7.12, 2.88}, {6.61, 2.68}, {6.93, 2.68});
    path.curveTo({7.12, 3.59}, {7.32, 3.07}, {7.32, 3.39});
    path.lineTo({5.71, 5});
    path.closePath();
    // The disc has its centre at (5, 5) and radius 5. The control points lie 2.76 from the quarter
    // points, about 0.55 of the radius, which is the usual approximation of a circle by four
    // curves.
    path.moveTo({5, 0});
    path.curveTo({0, 5}, {2.24, 0}, {0, 2.24});
    path.curveTo({5, 10}, {0, 7.76}, {2.24, 10});
    path.curveTo({10, 5}, {7.76, 10}, {10, 7.76});
    path.curveTo({5, 0}, {10, 2.24}, {7.76, 0});
    path.closePath();
    return path;
}

void StatusBarStartPauseButton::awakeFromNib()
{
    // The base class sets itself up first, so that the colours, glyphs, scales and corners below
    // have the last word.
    StartPauseButtonNew::awakeFromNib();
    setAdjustColorsForStatusBarItem(true);
    updateColors(false);
    installStartIcon();
    installPauseIcon();
    installAutoTrackingIcon();
    installAbortIcon();
    setStartButtonScale(6.0);
    updateIcons(false);
    setAutoTrackingButtonScale(3.5);
    updateIcons(false);
    setCornerRadius(1.0);
    updateMaskPath();
    // The two corners at the minimum x: the button closes the pill's left end.
    setCornerPositions(Corners(3));
    updateMaskPath();
    setBackgroundColor(Qt::transparent);
}

// The path is set before its layer is updated, and the icons are refreshed last without animation,
// so the button does not animate while being set up. The other three install methods keep the same
// order.
void StatusBarStartPauseButton::installStartIcon()
{
    setStartButtonPath(startGlyph());
    updateStartLayer();
    updateIcons(false);
}

void StatusBarStartPauseButton::installPauseIcon()
{
    setPauseButtonPath(pauseGlyph());
    updatePauseLayer();
    updateIcons(false);
}

void StatusBarStartPauseButton::installAutoTrackingIcon()
{
    setAutoTrackingButtonPath(autoTrackingGlyph());
    updateAutoTrackingLayer();
    updateIcons(false);
}

void StatusBarStartPauseButton::installAbortIcon()
{
    setAbortButtonPath(abortGlyph());
    updateAbortLayer();
    updateIcons(false);
}
