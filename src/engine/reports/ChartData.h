#pragma once

#include "model/SessionGroup.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>

#include <memory>
#include <optional>
#include <vector>

class AxisValueFormatter;
class ValueFormatter;

// One stacked bar of the report chart: its position on the date axis (seconds since 1970), the
// stacked values from the bottom up (seconds) and, for each value, the task group it stands for,
// and the total written above it.
struct BarChartEntry
{
    // The part of the stack a value covers.
    struct Range
    {
        double from = 0.0;
        double to = 0.0;
    };

    double x = 0.0;
    std::vector<double> values;
    std::vector<std::shared_ptr<SessionGroup>> groups;
    // The bar's total in seconds, as its bucket counts it (whole seconds, by the rule of every
    // total of sessions, with the groups too short to get a segment): what its day shows
    // elsewhere. Not a sum of the values, which leaves those groups out.
    double total = 0.0;

    // The sum of the positive values, and the magnitude of the sum of the negative ones.
    double positiveSum() const;
    double negativeSum() const;
    // One range per value: positive values stack up from 0, negative ones down from 0.
    std::vector<Range> ranges() const;
};

// The bars of the chart and how their totals are written.
struct BarChartData
{
    std::vector<BarChartEntry> entries;
    double barWidth = 0.85;            // in date-axis units (seconds)
    bool drawValues = true;            // the totals above the bars
    QFont valueFont;                   // of the totals
    QColor valueTextColor = Qt::white; // of the totals
    std::shared_ptr<ValueFormatter> valueFormatter;
    QColor borderColor = Qt::black; // of a segment's outline, drawn when wider than 0
    double borderWidth = 0.0;
};

// A segment of the chart that the pointer found: the bar (by its x), the data set and the index
// of the segment in the bar's stack (-1: the whole bar). Equal when they name the same segment.
struct ChartHighlight
{
    double x = 0.0;
    int dataSetIndex = 0;
    int stackIndex = -1;

    friend bool operator==(const ChartHighlight &, const ChartHighlight &) = default;
};

// What one axis shows: its range, where its labels go and how they look.
struct ChartAxis
{
    double minimum = 0.0;
    double maximum = 1.0;
    std::vector<double> entries; // the values that get a label, and for y a grid line
    std::shared_ptr<AxisValueFormatter> valueFormatter;
    QFont labelFont;
    QColor labelColor = Qt::white;
    bool enabled = true;
    bool drawGridLines = true;
    QColor gridColor = QColor(0x33, 0x33, 0x33);
    double gridLineWidth = 1.0;
    std::vector<double> gridDashLengths; // none: solid
    bool drawAxisLine = true;
    QColor axisLineColor = QColor(0x33, 0x33, 0x33);
    double axisLineWidth = 1.0;
};

// Maps chart values to the view's pixels and back: the x range onto the content rectangle's
// width, the y range onto its height (y grows upward in values, downward in pixels).
class ChartTransformer
{
public:
    ChartTransformer() = default;
    ChartTransformer(const QRectF &content, double xMin, double xMax, double yMin, double yMax);

    const QRectF &contentRect() const { return m_content; }
    // Pixels per unit of x.
    double scaleX() const;
    double scaleY() const;
    QPointF pixelForValues(double x, double y) const;
    QPointF valuesForPixel(QPointF pixel) const;
    // A rectangle of values (x, y = one end of its value range, width, height = the signed
    // length of that range) as the normalised pixel rectangle it covers; `phaseY` scales the
    // values as a growing animation would.
    QRectF rectToPixel(const QRectF &valueRect, double phaseY = 1.0) const;

private:
    QRectF m_content;
    double m_xMin = 0.0, m_xMax = 1.0, m_yMin = 0.0, m_yMax = 1.0;
};

// The rectangle with its edges moved outward to whole pixels.
QRectF integralRect(const QRectF &rect);
