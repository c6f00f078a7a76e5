/*
 * Measures and draws chart labels and picks which axis values get one. Each axis renderer writes
 * its choice into the entries of a ChartAxis it holds by reference, so that axis must outlive it.
 * computeAxis comes first: the size methods and renderAxisLabels read the entries it leaves. Both
 * renderers draw through drawChartText, which measures with chartTextSize.
 */
#include "reports/CustomXAxisRenderer.h"

#include "engine/reports/ChartValueFormatters.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

QSizeF chartTextSize(const QString &text, const QFont &font)
{
    const QFontMetricsF metrics(font);
    // Splitting yields at least one line, so an empty text still takes one line's height.
    const QStringList lines = text.split(QLatin1Char('\n'));
    double width = 0.0;
    for (const QString &line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    return {width, metrics.height() * double(lines.size())};
}

void drawChartText(QPainter &painter, const QString &text, QPointF point, QPointF anchor,
                   Qt::Alignment alignment, const QFont &font, const QColor &color)
{
    const QSizeF size = chartTextSize(text, font);
    // The anchor is the part of the box that lands on the point: a box of 40 by 16 at (100, 50)
    // with anchor (1, 0.5) starts at (60, 42).
    const QPointF origin(point.x() - size.width() * anchor.x(),
                         point.y() - size.height() * anchor.y());
    const QFontMetricsF metrics(font);
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    double top = origin.y();
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const double width = metrics.horizontalAdvance(line);
        double left = origin.x();
        if (alignment & Qt::AlignHCenter)
            left += (size.width() - width) / 2.0;
        else if (alignment & Qt::AlignRight)
            left += size.width() - width;
        // drawText takes the baseline, so the ascent is added to the line's top.
        painter.drawText(QPointF(left, top + metrics.ascent()), line);
        top += metrics.height();
    }
    painter.restore();
}

CustomXAxisRenderer::CustomXAxisRenderer(ChartAxis &axis, std::vector<double> values)
    : axisValues(std::move(values)), m_axis(axis)
{ }

void CustomXAxisRenderer::computeAxis(double min, double max, double pixelWidth)
{
    m_axis.entries.clear();
    const double range = max - min;
    // No values, or a range that is zero or not finite, leaves the axis without labels.
    if (axisValues.empty() || range == 0.0 || !std::isfinite(range))
        return;
    m_axis.entries = axisValues;
    const double available = std::abs(pixelWidth);
    // Measures the entries held at the moment of the call, so they are set before each use. With a
    // 10-pixel font and a widest label of 33, 7 labels need (7 + 33) * 7 = 280 pixels.
    const auto needed = [this] {
        return (m_axis.labelFont.pixelSize() * 0.7 + labelSize().width())
                * double(m_axis.entries.size());
    };
    const std::size_t n = axisValues.size();
    if (available >= needed() || n < 2)
        return;
    // Every s-th bar from the first; the last bar is never among them.
    for (std::size_t step = 2;; ++step) {
        // With 7 values, step 2 keeps indexes 0, 2 and 4, and the bound n - 1 shuts out 6. The
        // loop ends at step n at the latest, with only the first value left, which stays even if
        // it does not fit.
        m_axis.entries.clear();
        for (std::size_t i = 0; i < n - 1; i += step)
            m_axis.entries.push_back(axisValues[i]);
        if (available >= needed() || step >= n)
            return;
    }
}

QSizeF CustomXAxisRenderer::labelSize() const
{
    QSizeF size;
    if (!m_axis.valueFormatter)
        return size;
    // Width and height are maximised separately and may come from different labels. Special values
    // are measured in the ordinary formatter's text, so a taller special label needs extra room
    // from the chart.
    for (double value : m_axis.entries)
        size = size.expandedTo(
                chartTextSize(m_axis.valueFormatter->stringForValue(value), m_axis.labelFont));
    return size;
}

QString CustomXAxisRenderer::labelText(double value, const std::vector<double> &special) const
{
    // Exact comparison holds as long as the delegate returns the very values it was given.
    if (std::find(special.begin(), special.end(), value) != special.end())
        return specialValuesFormatter ? specialValuesFormatter->stringForValue(value) : QString();
    return m_axis.valueFormatter ? m_axis.valueFormatter->stringForValue(value) : QString();
}

void CustomXAxisRenderer::renderAxisLabels(QPainter &painter, const ChartTransformer &transformer,
                                           double y, QPointF anchor) const
{
    const std::vector<double> special
            = delegate ? delegate->specialValues(m_axis.entries) : std::vector<double>();
    const QRectF content = transformer.contentRect();
    for (double value : m_axis.entries) {
        const double x = transformer.pixelForValues(value, 0.0).x();
        // Labels of bars outside the visible part are left out.
        if (x < content.left() - 1.0 || x > content.right() + 1.0)
            continue;
        drawChartText(painter, labelText(value, special), QPointF(x, y),
                      labelAnchor.value_or(anchor), labelsAlignment, m_axis.labelFont,
                      m_axis.labelColor);
    }
}

CustomYAxisRenderer::CustomYAxisRenderer(ChartAxis &axis, std::vector<double> values)
    : axisValues(std::move(values)), m_axis(axis)
{ }

void CustomYAxisRenderer::computeAxis(double, double)
{
    m_axis.entries = axisValues;
}

double CustomYAxisRenderer::labelWidth() const
{
    double width = 0.0;
    // A width of 0 makes the chart's layout drop the gap beside these labels too.
    if (!m_axis.valueFormatter)
        return width;
    for (double value : m_axis.entries)
        width = std::max(
                width,
                chartTextSize(m_axis.valueFormatter->stringForValue(value), m_axis.labelFont)
                        .width());
    return width;
}

void CustomYAxisRenderer::renderAxisLabels(QPainter &painter, const ChartTransformer &transformer,
                                           double xOffset) const
{
    if (!m_axis.valueFormatter)
        return;
    // With the content starting at 56 and an offset of 6, the labels end at 50.
    const double right = transformer.contentRect().left() - xOffset;
    for (double value : m_axis.entries) {
        const double y = transformer.pixelForValues(0.0, value).y();
        drawChartText(painter, m_axis.valueFormatter->stringForValue(value), QPointF(right, y),
                      QPointF(1.0, 0.5), Qt::AlignRight, m_axis.labelFont, m_axis.labelColor);
    }
}
