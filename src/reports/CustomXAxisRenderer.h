#pragma once

#include "engine/reports/ChartData.h"

#include <QPointF>

#include <memory>
#include <optional>
#include <vector>

class QPainter;

// Picks the date-axis values that a second formatter writes (the first day of each month).
class CustomXAxisRendererDelegate
{
public:
    virtual ~CustomXAxisRendererDelegate() = default;
    // The subset of `values` (the axis's current label values) to write with the special
    // formatter.
    virtual std::vector<double> specialValues(const std::vector<double> &values) = 0;
};

// The date axis: labels exactly the bar positions it is given and, where they do not fit side
// by side, every s-th of them from the first (the last bar is then never labelled), so labels
// stay on whole bars. Values the delegate marks as special are written by a second formatter.
class CustomXAxisRenderer
{
public:
    CustomXAxisRenderer(ChartAxis &axis, std::vector<double> axisValues);

    std::vector<double> axisValues;
    std::shared_ptr<AxisValueFormatter> specialValuesFormatter;
    Qt::Alignment labelsAlignment = Qt::AlignHCenter;
    // Where a label sits on its point, as fractions of its size ((0.5, 0): centred under it);
    // replaces the anchor the chart passes when set.
    std::optional<QPointF> labelAnchor;
    CustomXAxisRendererDelegate *delegate = nullptr;

    // The label values for the visible range [min, max], `pixelWidth` wide on screen.
    void computeAxis(double min, double max, double pixelWidth);
    // The widest label of the axis's current label values, and the height of the tallest.
    QSizeF labelSize() const;
    // Draws the labels with their tops at `y`.
    void renderAxisLabels(QPainter &painter, const ChartTransformer &transformer, double y,
                          QPointF anchor) const;

    const ChartAxis &axis() const { return m_axis; }
    // The text of a label: a special value's from the special formatter (empty without one),
    // any other from the axis's own formatter.
    QString labelText(double value, const std::vector<double> &special) const;

private:
    ChartAxis &m_axis;
};

// The duration axis: labels exactly the values it is given, whatever the range.
class CustomYAxisRenderer
{
public:
    CustomYAxisRenderer(ChartAxis &axis, std::vector<double> axisValues);

    std::vector<double> axisValues;

    void computeAxis(double min, double max);
    // The widest label.
    double labelWidth() const;
    // Draws the labels right-aligned `xOffset` left of the content, centred on their values.
    void renderAxisLabels(QPainter &painter, const ChartTransformer &transformer,
                          double xOffset) const;

private:
    ChartAxis &m_axis;
};

// Draws `text` (lines split at line feeds) with its box placed on `point` by `anchor`, each line
// aligned within the box by `alignment`.
void drawChartText(QPainter &painter, const QString &text, QPointF point, QPointF anchor,
                   Qt::Alignment alignment, const QFont &font, const QColor &color);
// The box `text` takes in `font`: the widest line by the lines' height.
QSizeF chartTextSize(const QString &text, const QFont &font);
