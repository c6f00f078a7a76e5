#pragma once

#include "engine/reports/ChartData.h"
#include "reports/CustomBarChartRenderer.h"
#include "reports/CustomXAxisRenderer.h"

#include <QWidget>

#include <memory>
#include <optional>

class CustomBarChartView;

// Told where the pointer is over the chart, and which segment was clicked.
class CustomBarChartViewDelegate
{
public:
    virtual ~CustomBarChartViewDelegate() = default;
    // The pointer is over a segment of `entry`.
    virtual void didHoverBar(CustomBarChartView &chart, const BarChartEntry &entry,
                             const ChartHighlight &highlight)
            = 0;
    // The pointer is over no segment.
    virtual void didHoverNothing(CustomBarChartView &chart) = 0;
    // A segment was clicked.
    virtual void chartValueSelected(CustomBarChartView &chart, const BarChartEntry &entry,
                                    const ChartHighlight &highlight)
            = 0;
};

// The report's stacked bar chart, drawn with QPainter: a duration axis on the left with dashed
// grid lines at its labelled values, the date axis below with its line, and the bars with their
// totals above them, drawn by its renderer. It follows the pointer and reports the segment under
// it (and a click on one) to its delegate.
class CustomBarChartView : public QWidget
{
    Q_OBJECT
public:
    explicit CustomBarChartView(QWidget *parent = nullptr);
    ~CustomBarChartView() override;

    // The chart's parts; the owner builds them anew for each set of data, then sets the data.
    ChartAxis &xAxis() { return m_xAxis; }
    ChartAxis &leftAxis() { return m_leftAxis; }
    void setRenderer(std::unique_ptr<CustomBarChartRenderer> renderer);
    void setXAxisRenderer(std::unique_ptr<CustomXAxisRenderer> renderer);
    void setLeftAxisRenderer(std::unique_ptr<CustomYAxisRenderer> renderer);
    CustomBarChartRenderer *renderer() const { return m_renderer.get(); }
    CustomXAxisRenderer *xAxisRenderer() const { return m_xAxisRenderer.get(); }
    CustomYAxisRenderer *leftAxisRenderer() const { return m_leftAxisRenderer.get(); }
    // Room added under the date labels (for the two-line labels of month starts).
    void setExtraBottomOffset(double offset);

    // The bars; none: an empty chart.
    void setData(std::optional<BarChartData> data);
    const std::optional<BarChartData> &data() const { return m_data; }

    CustomBarChartViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(CustomBarChartViewDelegate *delegate) { m_delegate = delegate; }

    // The segment at a point of the view: the bar whose width holds the point's x, and the
    // segment of its stack that holds its y; none elsewhere.
    std::optional<ChartHighlight> highlightAt(QPointF point) const;
    // The bar of a highlight.
    const BarChartEntry *entryForHighlight(const ChartHighlight &highlight) const;
    // Where values meet pixels, as laid out for the current size and data.
    const ChartTransformer &transformer() const { return m_transformer; }
    // Reports the segment under `point` to the delegate.
    void updateHover(QPointF point);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void layoutChart();

    std::optional<BarChartData> m_data;
    ChartAxis m_xAxis;
    ChartAxis m_leftAxis;
    std::unique_ptr<CustomBarChartRenderer> m_renderer;
    std::unique_ptr<CustomXAxisRenderer> m_xAxisRenderer;
    std::unique_ptr<CustomYAxisRenderer> m_leftAxisRenderer;
    ChartTransformer m_transformer;
    double m_extraBottomOffset = 0.0;
    CustomBarChartViewDelegate *m_delegate = nullptr;
};
