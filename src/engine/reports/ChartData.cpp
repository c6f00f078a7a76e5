/*
 * Computes where the segments of a stacked bar lie in value space and converts between chart
 * values and pixels. ranges() gives the stack positions, and a ChartTransformer turns such values
 * into pixel rectangles through its two scales.
 */
#include "engine/reports/ChartData.h"

#include <cmath>

double BarChartEntry::positiveSum() const
{
    double sum = 0.0;
    for (double value : values)
        if (value > 0.0)
            sum += value;
    return sum;
}

double BarChartEntry::negativeSum() const
{
    double sum = 0.0;
    for (double value : values)
        if (value < 0.0)
            sum += -value;
    return sum;
}

std::vector<BarChartEntry::Range> BarChartEntry::ranges() const
{
    std::vector<Range> ranges;
    ranges.reserve(values.size());
    // Negative values start at the far end and climb to 0, so the first lies lowest. For 3, -2, 4,
    // -1 the ranges are 0 to 3, -3 to -1, 3 to 7 and -1 to 0.
    double negative = -negativeSum();
    double positive = 0.0;
    for (double value : values) {
        if (value < 0.0) {
            ranges.push_back({negative, negative - value});
            negative -= value;
        } else {
            ranges.push_back({positive, positive + value});
            positive += value;
        }
    }
    return ranges;
}

ChartTransformer::ChartTransformer(const QRectF &content, double xMin, double xMax, double yMin,
                                   double yMax)
    : m_content(content), m_xMin(xMin), m_xMax(xMax), m_yMin(yMin), m_yMax(yMax)
{ }

double ChartTransformer::scaleX() const
{
    const double range = m_xMax - m_xMin;
    // An empty or reversed range gives scale 0 instead of a division by zero; every x then lands
    // on the left edge.
    return range > 0.0 ? m_content.width() / range : 0.0;
}

double ChartTransformer::scaleY() const
{
    const double range = m_yMax - m_yMin;
    return range > 0.0 ? m_content.height() / range : 0.0;
}

QPointF ChartTransformer::pixelForValues(double x, double y) const
{
    // With a bottom edge at 100 and 2 pixels per unit from 0, y = 10 lands at 80.
    return {m_content.left() + (x - m_xMin) * scaleX(),
            m_content.bottom() - (y - m_yMin) * scaleY()};
}

QPointF ChartTransformer::valuesForPixel(QPointF pixel) const
{
    const double sx = scaleX(), sy = scaleY();
    // A zero scale cannot be inverted, so the axis minimum is returned.
    return {sx > 0.0 ? m_xMin + (pixel.x() - m_content.left()) / sx : m_xMin,
            sy > 0.0 ? m_yMin + (m_content.bottom() - pixel.y()) / sy : m_yMin};
}

QRectF ChartTransformer::rectToPixel(const QRectF &valueRect, double phaseY) const
{
    // Both ends are multiplied by the phase, so bars grow out of value 0; x is left alone.
    const QPointF a = pixelForValues(valueRect.left(), valueRect.top() * phaseY);
    const QPointF b = pixelForValues(valueRect.left() + valueRect.width(),
                                     (valueRect.top() + valueRect.height()) * phaseY);
    return QRectF(a, b).normalized();
}

QRectF integralRect(const QRectF &rect)
{
    const double left = std::floor(rect.left()), top = std::floor(rect.top());
    // The size comes from the rounded edges: 1.8 to 4.2 becomes 1 to 5, while rounding up the
    // width 2.4 would end at 4.
    return QRectF(left, top, std::ceil(rect.right()) - left, std::ceil(rect.bottom()) - top);
}
