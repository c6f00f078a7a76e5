#pragma once

#include "engine/reports/ChartData.h"

#include <QFont>
#include <QRectF>

#include <memory>
#include <optional>
#include <vector>

class QPainter;

// Draws the chart's stacked bars segment by segment: each segment filled in its task's colour
// (the tertiary label colour for an archived task, white without one), a 2-point gap under every
// segment above another, the whole column clipped to a rectangle with its two top corners
// rounded (radius 4); and the bar's total above it in a font that shrinks for narrow bars. It
// keeps the pixel rectangle of every segment of the last drawing, and tells the rectangle of
// any segment (where the segment popover points).
class CustomBarChartRenderer
{
public:
    // One segment: its rectangle (in values after layout, in pixels after drawing) and its group.
    struct RendererRectEntry
    {
        QRectF rect;
        std::shared_ptr<SessionGroup> sessionGroup;
    };
    struct RendererColumn
    {
        std::vector<RendererRectEntry> entries; // from the bottom up
    };
    struct Buffer
    {
        std::vector<RendererColumn> columns; // one per bar, in entry order
    };

    // Totals are written only while the chart has fewer bars than this.
    static constexpr int maxVisibleValueCount = 100;
    // The gap under a segment that has another above it, and the radius of a column's top.
    static constexpr double segmentGap = 2.0;
    static constexpr double cornerRadius = 4.0;

    // false: every rectangle is snapped outward to whole pixels before it is filled or clips.
    bool antialiaseBars = false;
    // The y phase of a growing animation (1: fully grown).
    double phaseY = 1.0;

    // Lays the columns of `data` out in value space.
    void layoutBars(const BarChartData &data);
    // Lays out and draws the columns.
    void drawBars(QPainter &painter, const BarChartData &data, const ChartTransformer &transformer);
    // Writes the totals above the bars (drawn before, with drawBars).
    void drawValues(QPainter &painter, const BarChartData &data,
                    const ChartTransformer &transformer, bool valuesAboveBar = true);
    // The pixel rectangle of the highlighted segment; the zero rectangle when there is none.
    QRectF highlightRect(const ChartHighlight &highlight, const BarChartData &data,
                         const ChartTransformer &transformer) const;

    // The font for totals over bars `barWidth` pixels wide, starting from `font`, and how far
    // below their usual place the totals then go: none when even the smallest does not fit.
    struct FittedFont
    {
        QFont font;
        double offset = 0.0;
    };
    static std::optional<FittedFont> fittedValueFont(const QFont &font, double barWidth);

    const std::vector<Buffer> &buffers() const { return _buffers; }

private:
    std::vector<Buffer> _buffers;
};
