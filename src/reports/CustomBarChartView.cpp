/*
 * Lays out, paints and hit-tests a stacked bar chart. layoutChart asks the axis renderers for
 * their label sizes, fits the plot around them and stores the mapping in m_transformer, which
 * painting and pointer lookup both read. Axis ranges and renderers have to be in place before
 * setData, which lays out and repaints, because their setters do neither. Pointer events go
 * through highlightAt to the delegate.
 */
#include "reports/CustomBarChartView.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The room kept around the chart and between the labels and the plot.
constexpr double edge = 10.0;
constexpr double labelGap = 6.0;

} // namespace

CustomBarChartView::CustomBarChartView(QWidget *parent) : QWidget(parent)
{
    // Without tracking, Qt sends move events only while a button is held, and hovering would
    // report nothing.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

CustomBarChartView::~CustomBarChartView() = default;

void CustomBarChartView::setRenderer(std::unique_ptr<CustomBarChartRenderer> renderer)
{
    m_renderer = std::move(renderer);
}

void CustomBarChartView::setXAxisRenderer(std::unique_ptr<CustomXAxisRenderer> renderer)
{
    m_xAxisRenderer = std::move(renderer);
}

void CustomBarChartView::setLeftAxisRenderer(std::unique_ptr<CustomYAxisRenderer> renderer)
{
    m_leftAxisRenderer = std::move(renderer);
}

void CustomBarChartView::setExtraBottomOffset(double offset)
{
    m_extraBottomOffset = offset;
}

void CustomBarChartView::setData(std::optional<BarChartData> data)
{
    m_data = std::move(data);
    layoutChart();
    update();
}

void CustomBarChartView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutChart();
}

// The order matters: the duration labels' width fixes the left edge, that fixes the plot width the
// date labels are thinned to, and their height fixes the foot. At 400 by 300, with duration labels
// 40 wide, date labels 16 high, totals 14 high and no extra offset, the plot runs from 56 to 390
// across and from 24 to 268 down.
void CustomBarChartView::layoutChart()
{
    if (m_leftAxisRenderer)
        m_leftAxisRenderer->computeAxis(m_leftAxis.minimum, m_leftAxis.maximum);
    const double yLabels = m_leftAxisRenderer ? m_leftAxisRenderer->labelWidth() : 0.0;
    const double left = edge + yLabels + (yLabels > 0.0 ? labelGap : 0.0);
    const double right = width() - edge;
    // The date labels are measured once their values are known, which needs the width: lay the
    // axis out for the plot's width first, then measure what it keeps.
    const double plotWidth = std::max(0.0, right - left);
    if (m_xAxisRenderer)
        m_xAxisRenderer->computeAxis(m_xAxis.minimum, m_xAxis.maximum, plotWidth);
    const double xLabels = m_xAxisRenderer ? m_xAxisRenderer->labelSize().height() : 0.0;
    const double valueRoom
            = m_data && m_data->drawValues ? QFontMetricsF(m_data->valueFont).height() : 0.0;
    const double top = edge + valueRoom;
    const double bottom = height() - edge - xLabels - labelGap - m_extraBottomOffset;
    const QRectF content(left, top, plotWidth, std::max(0.0, bottom - top));
    m_transformer = ChartTransformer(content, m_xAxis.minimum, m_xAxis.maximum, m_leftAxis.minimum,
                                     m_leftAxis.maximum);
}

std::optional<ChartHighlight> CustomBarChartView::highlightAt(QPointF point) const
{
    if (!m_data || m_data->entries.empty())
        return std::nullopt;
    const QPointF values = m_transformer.valuesForPixel(point);
    for (const BarChartEntry &entry : m_data->entries) {
        if (std::abs(entry.x - values.x()) > m_data->barWidth / 2.0)
            continue;
        const std::vector<BarChartEntry::Range> ranges = entry.ranges();
        for (std::size_t k = 0; k < ranges.size(); ++k) {
            const double low = std::min(ranges[k].from, ranges[k].to);
            const double high = std::max(ranges[k].from, ranges[k].to);
            // Ranges without height are passed over but still counted, so k stays the index in the
            // whole stack. On a shared edge the earlier range wins.
            if (high > low && values.y() >= low && values.y() <= high)
                return ChartHighlight{entry.x, 0, int(k)};
        }
        // The point is within this bar's width but on no segment, so later bars are not tried.
        return std::nullopt;
    }
    return std::nullopt;
}

const BarChartEntry *CustomBarChartView::entryForHighlight(const ChartHighlight &highlight) const
{
    if (!m_data || highlight.dataSetIndex != 0)
        return nullptr;
    // Exact comparison works because highlightAt copies x from the entry itself. The returned
    // pointer refers into m_data and must not be kept past the next setData.
    for (const BarChartEntry &entry : m_data->entries)
        if (entry.x == highlight.x)
            return &entry;
    return nullptr;
}

void CustomBarChartView::updateHover(QPointF point)
{
    if (!m_data)
        return;
    const std::optional<ChartHighlight> highlight = highlightAt(point);
    const BarChartEntry *entry = highlight ? entryForHighlight(*highlight) : nullptr;
    if (!m_delegate)
        return;
    // didHoverNothing is sent again for each move off the segments, so a delegate has to bear
    // repeats.
    if (entry)
        m_delegate->didHoverBar(*this, *entry, *highlight);
    else
        m_delegate->didHoverNothing(*this);
}

void CustomBarChartView::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    updateHover(event->position());
}

void CustomBarChartView::mousePressEvent(QMouseEvent *event)
{
    // Other buttons go to QWidget, which ignores the press and so lets the parent have it. A left
    // press is accepted even where no segment lies.
    if (event->button() != Qt::LeftButton || !m_delegate)
        return QWidget::mousePressEvent(event);
    const std::optional<ChartHighlight> highlight = highlightAt(event->position());
    if (const BarChartEntry *entry = highlight ? entryForHighlight(*highlight) : nullptr)
        m_delegate->chartValueSelected(*this, *entry, *highlight);
    event->accept();
}

// Later steps paint over earlier ones: grid, bars, totals, axis line, labels. The grid reads
// m_leftAxis.entries, so it matches the labels only if the left renderer was built on this same
// axis.
void CustomBarChartView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF content = m_transformer.contentRect();

    // Grid lines at the labelled durations, crisp and dashed.
    if (m_leftAxis.enabled && m_leftAxis.drawGridLines) {
        QPen pen(m_leftAxis.gridColor, m_leftAxis.gridLineWidth);
        pen.setCapStyle(Qt::SquareCap);
        if (!m_leftAxis.gridDashLengths.empty()) {
            QList<qreal> dashes;
            for (double length : m_leftAxis.gridDashLengths)
                dashes.append(length / m_leftAxis.gridLineWidth);
            pen.setDashPattern(dashes);
            pen.setDashOffset(0.0);
        }
        painter.setPen(pen);
        for (double value : m_leftAxis.entries) {
            // Puts the line in the middle of a pixel row: 40.3 becomes 40.5.
            const double y = std::round(m_transformer.pixelForValues(0.0, value).y()) + 0.5;
            painter.drawLine(QPointF(content.left(), y), QPointF(content.right(), y));
        }
    }

    if (m_data && m_renderer) {
        m_renderer->drawBars(painter, *m_data, m_transformer);
        m_renderer->drawValues(painter, *m_data, m_transformer);
    }

    // The date axis's line along the plot's foot.
    if (m_xAxis.enabled && m_xAxis.drawAxisLine) {
        painter.setPen(QPen(m_xAxis.axisLineColor, m_xAxis.axisLineWidth));
        // Half a line width down, so the line lies just under the plot: a foot at 268 and a width
        // of 1 give 268.5.
        const double y = content.bottom() + m_xAxis.axisLineWidth / 2.0;
        painter.drawLine(QPointF(content.left(), y), QPointF(content.right(), y));
    }
    if (m_xAxis.enabled && m_xAxisRenderer)
        m_xAxisRenderer->renderAxisLabels(painter, m_transformer,
                                          content.bottom() + m_xAxis.axisLineWidth + labelGap,
                                          QPointF(0.5, 0.0));
    if (m_leftAxis.enabled && m_leftAxisRenderer)
        m_leftAxisRenderer->renderAxisLabels(painter, m_transformer, labelGap);
}
