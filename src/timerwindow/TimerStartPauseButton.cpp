/*
 * Builds the glyphs of the timer panel's start/pause button as vector paths and hands them to
 * StartPauseButtonNew. Each glyph function returns a new path in its own pixel coordinates; each
 * install method sets one path on the base class, updates its layer and refreshes the icons
 * without animation. The constructor installs nothing, so awakeFromNib() has to be called on the
 * finished button before it shows these glyphs.
 */
#include "timerwindow/TimerStartPauseButton.h"

namespace {

// One rounded bar of the pause glyph, `dx` to the right.
void timerPauseBar(BezierPath &path, double dx)
{
    // Shifts a point right by dx, so one outline serves both bars. The curveTo() calls take the
    // end point first and the two control points after it; the outline is 9 wide and 32 high with
    // corners of radius 2.
    const auto p = [dx](double x, double y) { return QPointF(x + dx, y); };
    path.moveTo(p(0, 30));
    path.curveTo(p(2, 32), p(0, 31.1), p(0.9, 32));
    path.lineTo(p(7, 32));
    path.curveTo(p(9, 30), p(8.11, 32), p(9, 31.11));
    path.lineTo(p(9, 2));
    path.curveTo(p(7, 0), p(9, 0.9), p(8.1, 0));
    path.lineTo(p(2, 0));
    path.curveTo(p(0, 2), p(0.89, 0), p(0, 0.89));
    path.lineTo(p(0, 30));
    path.closePath();
}

} // namespace

// The flat edge stands at x = 0 and the rounded tip reaches about x = 25.7, halfway up.
BezierPath TimerStartPauseButton::startGlyph()
{
    BezierPath path;
    path.moveTo({0, 30.21});
    path.curveTo({2.54, 31.6}, {0, 31.86}, {1.13, 32.48});
    path.lineTo({24.68, 17.6});
    path.curveTo({24.68, 14.4}, {26.08, 16.72}, {26.08, 15.28});
    path.lineTo({2.54, 0.4});
    path.curveTo({0, 1.79}, {1.14, -0.48}, {0, 0.15});
    path.lineTo({0, 30.21});
    path.closePath();
    path.setWindingRule(BezierPath::WindingRule::evenOdd);
    return path;
}

// The second bar starts at 17 and ends at 26, which leaves a gap of 8 after the first bar's 9. The
// bars don't overlap, so even-odd filling paints both.
BezierPath TimerStartPauseButton::pauseGlyph()
{
    BezierPath path;
    timerPauseBar(path, 0.0);
    timerPauseBar(path, 17.0);
    path.setWindingRule(BezierPath::WindingRule::evenOdd);
    return path;
}

BezierPath TimerStartPauseButton::autoTrackingGlyph()
{
    BezierPath path;
    path.moveTo({1, 17});
    path.lineTo({10.98, 17});
    path.lineTo({8.6, 1.93});
    path.curveTo({9.44, 0.78}, {8.52, 1.38}, {8.89, 0.87});
    path.curveTo({10.39, 1.16}, {9.8, 0.72}, {10.16, 0.87});
    path.lineTo({25.76, 21.4});
    path.curveTo({25.57, 22.8}, {26.1, 21.84}, {26.01, 22.46});
    path.curveTo({24.97, 23}, {25.4, 22.93}, {25.19, 23});
    path.lineTo({14.98, 23});
    path.lineTo({17.36, 38.08});
    path.curveTo({16.53, 39.22}, {17.45, 38.62}, {17.08, 39.14});
    path.curveTo({15.58, 38.84}, {16.17, 39.28}, {15.8, 39.13});
    path.lineTo({0.2, 18.61});
    path.curveTo({0.39, 17.21}, {-0.13, 18.17}, {-0.04, 17.54});
    path.curveTo({1, 17}, {0.57, 17.07}, {0.78, 17});
    path.closePath();
    return path;
}

// The disc is 33 across, centred on (16.5, 16.5), as is the cross. Keep the order of points in
// both outlines: reversing one of them would make them run the same way, and the cross would no
// longer be cut out.
BezierPath TimerStartPauseButton::abortGlyph()
{
    BezierPath path;
    // The cross runs against the circle, so it is cut out of the disc.
    path.moveTo({17.87, 16.5});
    path.lineTo({23.01, 21.64});
    path.curveTo({23.01, 22.34}, {23.2, 21.83}, {23.2, 22.15});
    path.lineTo({22.34, 23.01});
    path.curveTo({21.64, 23.01}, {22.15, 23.2}, {21.83, 23.2});
    path.lineTo({16.5, 17.87});
    path.lineTo({11.36, 23.01});
    path.curveTo({10.66, 23.01}, {11.17, 23.2}, {10.85, 23.2});
    path.lineTo({9.99, 22.34});
    path.curveTo({9.99, 21.64}, {9.8, 22.15}, {9.8, 21.83});
    path.lineTo({15.13, 16.5});
    path.lineTo({9.99, 11.36});
    path.curveTo({9.99, 10.66}, {9.8, 11.17}, {9.8, 10.85});
    path.lineTo({10.66, 9.99});
    path.curveTo({11.36, 9.99}, {10.85, 9.8}, {11.17, 9.8});
    path.lineTo({16.5, 15.13});
    path.lineTo({21.64, 9.99});
    path.curveTo({22.34, 9.99}, {21.83, 9.8}, {22.15, 9.8});
    path.lineTo({23.01, 10.66});
    path.curveTo({23.01, 11.36}, {23.2, 10.85}, {23.2, 11.17});
    path.lineTo({17.87, 16.5});
    path.closePath();
    path.moveTo({16.5, 0});
    path.curveTo({0, 16.5}, {7.39, 0}, {0, 7.39});
    path.curveTo({16.5, 33}, {0, 25.61}, {7.39, 33});
    path.curveTo({33, 16.5}, {25.61, 33}, {33, 25.61});
    path.curveTo({16.5, 0}, {33, 7.39}, {25.61, 0});
    path.closePath();
    return path;
}

// The virtual install methods are reached from here and not from a constructor, so a subclass's
// overrides take effect.
void TimerStartPauseButton::awakeFromNib()
{
    StartPauseButtonNew::awakeFromNib();
    installStartIcon();
    installPauseIcon();
    installAutoTrackingIcon();
    installAbortIcon();
    setStartButtonScale(13.0);
    updateIcons(false);
    setAutoTrackingButtonScale(3.5);
    updateIcons(false);
    setHideAutoTrackingIconOnMouseOver(false);
    updateIcons(false);
}

// A triangle's centroid lies nearer its flat edge than the middle of its box does, so the glyph is
// shifted 5 px right to look centred.
void TimerStartPauseButton::installStartIcon()
{
    setStartButtonPath(startGlyph());
    setStartButtonOffset({5.0, 0.0});
    updateStartLayer();
    updateIcons(false);
}

void TimerStartPauseButton::installPauseIcon()
{
    setPauseButtonPath(pauseGlyph());
    updatePauseLayer();
    updateIcons(false);
}

void TimerStartPauseButton::installAutoTrackingIcon()
{
    setAutoTrackingButtonPath(autoTrackingGlyph());
    updateAutoTrackingLayer();
    updateIcons(false);
}

void TimerStartPauseButton::installAbortIcon()
{
    setAbortButtonPath(abortGlyph());
    updateAbortLayer();
    updateIcons(false);
}
