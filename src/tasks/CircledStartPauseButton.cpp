/*
 * Builds three vector glyphs in code (a triangle, two bars and a bolt) and hands them to the
 * inherited start/pause button. Each glyph function returns a fresh path in its own small
 * coordinate space, and the install methods store it, then update the matching layer and the
 * icons. awakeFromNib runs the base setup first, then the installs, then the sizes and offset.
 */
#include "tasks/CircledStartPauseButton.h"

namespace {

// One rounded bar of the pause glyph, `dx` to the right.
void circledPauseBar(BezierPath &path, double dx)
{
    // Shifts x only, so both bars share one outline 4 wide and 12 high.
    const auto p = [dx](double x, double y) { return QPointF(x + dx, y); };
    path.moveTo(p(0, 11));
    // curveTo takes the end point first, then the two control points; here the corner runs from
    // (0, 11) to (1.01, 12).
    path.curveTo(p(1.01, 12), p(0, 11.55), p(0.44, 12));
    path.lineTo(p(2.99, 12));
    path.curveTo(p(4, 11), p(3.55, 12), p(4, 11.54));
    path.lineTo(p(4, 1));
    path.curveTo(p(2.99, 0), p(4, 0.45), p(3.56, 0));
    path.lineTo(p(1.01, 0));
    path.curveTo(p(0, 1), p(0.45, 0), p(0, 0.46));
    path.lineTo(p(0, 11));
    path.closePath();
}

} // namespace

BezierPath CircledStartPauseButton::startGlyph()
{
    BezierPath path;
    path.moveTo({0, 10.89});
    // The triangle mirrors about y = 6, so corner edits come in pairs: 11.74 here matches 0.26
    // below.
    path.curveTo({1.67, 11.74}, {0, 11.92}, {0.75, 12.3});
    path.lineTo({9.31, 7.03});
    path.curveTo({9.31, 4.97}, {10.23, 6.46}, {10.23, 5.54});
    path.lineTo({1.67, 0.26});
    path.curveTo({0, 1.12}, {0.75, -0.31}, {0, 0.08});
    path.lineTo({0, 10.89});
    path.closePath();
    path.setWindingRule(BezierPath::WindingRule::evenOdd);
    return path;
}

BezierPath CircledStartPauseButton::pauseGlyph()
{
    BezierPath path;
    circledPauseBar(path, 0.0);
    // The second bar spans x = 6 to 10, leaving a gap of 2. As the bars never overlap, the
    // even-odd rule fills both.
    circledPauseBar(path, 6.0);
    path.setWindingRule(BezierPath::WindingRule::evenOdd);
    return path;
}

BezierPath CircledStartPauseButton::autoTrackingGlyph()
{
    BezierPath path;
    // The bolt maps onto itself under a half turn: (x, y) pairs with about (11.86 - x, 16 - y), as
    // (4.73, 7) does with (7.13, 9).
    path.moveTo({1, 7});
    path.lineTo({4.73, 7});
    path.lineTo({3.79, 0.75});
    path.curveTo({4.21, 0.19}, {3.75, 0.48}, {3.94, 0.23});
    path.curveTo({4.67, 0.36}, {4.38, 0.16}, {4.56, 0.23});
    path.lineTo({11.24, 8.18});
    path.curveTo({11.18, 8.88}, {11.41, 8.39}, {11.39, 8.71});
    path.curveTo({10.85, 9}, {11.09, 8.96}, {10.97, 9});
    path.lineTo({7.13, 9});
    path.lineTo({8.06, 15.25});
    path.curveTo({7.64, 15.82}, {8.1, 15.52}, {7.92, 15.78});
    path.curveTo({7.19, 15.64}, {7.47, 15.84}, {7.3, 15.78});
    path.lineTo({0.62, 7.82});
    path.curveTo({0.68, 7.12}, {0.44, 7.61}, {0.47, 7.3});
    path.curveTo({1, 7}, {0.77, 7.04}, {0.88, 7});
    path.closePath();
    return path;
}

void CircledStartPauseButton::awakeFromNib()
{
    StartPauseButtonNew::awakeFromNib();
    installStartIcon();
    installPauseIcon();
    installAutoTrackingIcon();
    setStartButtonScale(6.0);
    updateIcons(false);
    setAutoTrackingButtonScale(2.5);
    updateIcons(false);
    setCornerRadius(14.0);
    updateMaskPath();
    // The offset changes after installStartIcon has already updated the start layer, hence the
    // second updateStartLayer.
    setStartButtonOffset({1.0, 1.0});
    updateStartLayer();
    updateIcons(false);
}

void CircledStartPauseButton::installStartIcon()
{
    setStartButtonPath(startGlyph());
    updateStartLayer();
    updateIcons(false);
}

void CircledStartPauseButton::installPauseIcon()
{
    setPauseButtonPath(pauseGlyph());
    updatePauseLayer();
    updateIcons(false);
}

void CircledStartPauseButton::installAutoTrackingIcon()
{
    setAutoTrackingButtonPath(autoTrackingGlyph());
    updateAutoTrackingLayer();
    updateIcons(false);
}
