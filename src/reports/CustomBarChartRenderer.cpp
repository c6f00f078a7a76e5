/*
 * Stacks each bar's values into rectangles, turns them into pixels and paints them, then writes
 * totals and answers where a highlighted segment lies. drawBars rebuilds the single buffer through
 * layoutBars and converts it in place; drawValues reads those pixels, so it runs after drawBars
 * with the same data and transformer. highlightRect works from the data and needs no drawing
 * first. phaseY scales the heights in all of them, so bars, totals and highlights grow together.
 */
#include "reports/CustomBarChartRenderer.h"

#include "engine/reports/ChartValueFormatters.h"
#include "reports/CustomXAxisRenderer.h"

#include "model/Task.h"
#include "ui/Corners.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// An archived task is tested before its colour, so its own colour never shows. White stands in for
// a missing group, a missing task and an invalid colour alike.
QColor segmentColor(const SessionGroup *group)
{
    const Task *task = group ? group->task : nullptr;
    if (!task)
        return Qt::white;
    if (task->archived())
        return Palette::paletteTertiaryLabel();
    const QColor color = task->color();
    return color.isValid() ? color : QColor(Qt::white);
}

// The bar standing at `x`, if any.
const BarChartEntry *entryAt(const BarChartData &data, double x)
{
    for (const BarChartEntry &entry : data.entries)
        if (std::abs(entry.x - x) <= data.barWidth / 2.0)
            return &entry;
    return nullptr;
}

} // namespace

// Positive values advance pos from 0 and negative ones advance neg, so the two stacks stay apart.
// Values 2 and 3 span 0 to 2 and 2 to 5; with phaseY 0.5 they are stored as 0 to 1 and 1 to 2.5.
void CustomBarChartRenderer::layoutBars(const BarChartData &data)
{
    _buffers.resize(1);
    Buffer &buffer = _buffers.front();
    buffer.columns.clear();
    const double half = data.barWidth * 0.5;
    for (const BarChartEntry &entry : data.entries) {
        RendererColumn &column = buffer.columns.emplace_back();
        double pos = 0.0;
        double neg = -entry.negativeSum();
        for (std::size_t k = 0; k < entry.values.size(); ++k) {
            const double value = entry.values[k];
            double from = 0.0, to = 0.0;
            if (value == 0.0 && (pos == 0.0 || neg == 0.0)) {
                // An empty segment at the base.
            } else if (value >= 0.0) {
                from = pos;
                to = pos + value;
                pos = to;
            } else {
                from = neg;
                to = neg + std::abs(value);
                neg = to;
            }
            // The rectangle's top holds the larger value and its height is zero or negative: at
            // phaseY 1, a segment from 2 to 5 has top 5 and height -3.
            const double top = std::max(from, to) * phaseY;
            const double bottom = std::min(from, to) * phaseY;
            // Only as many groups as values are expected; a missing one draws white.
            column.entries.push_back({QRectF(entry.x - half, top, 2.0 * half, bottom - top),
                                      k < entry.groups.size() ? entry.groups[k] : nullptr});
        }
    }
}

void CustomBarChartRenderer::drawBars(QPainter &painter, const BarChartData &data,
                                      const ChartTransformer &transformer)
{
    // The layout has to be fresh each time: the loop below overwrites values with pixels, and
    // converting the same buffer twice would misplace the bars.
    layoutBars(data);
    Buffer &buffer = _buffers.front();
    for (RendererColumn &column : buffer.columns)
        for (RendererRectEntry &segment : column.entries)
            segment.rect = transformer.rectToPixel(segment.rect);

    const auto snapped
            = [this](const QRectF &rect) { return antialiaseBars ? rect : integralRect(rect); };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const RendererColumn &column : buffer.columns) {
        if (column.entries.empty())
            continue;
        QRectF outline;
        for (const RendererRectEntry &segment : column.entries)
            outline = outline.isNull() ? snapped(segment.rect)
                                       : outline.united(snapped(segment.rect));
        // In y-up terms the column's top is its min y: round the two corners there. Only the
        // segments that reach into the rounded band need the outline; the rest fill as they are.
        // Radius 4, or less on a column too narrow or short for it: a radius past half a side
        // would cross the curves into spikes above thin bars.
        const double radius
                = std::min({cornerRadius, outline.width() / 2.0, outline.height() / 2.0});
        // Built at most once per column, by the first segment that needs it.
        std::optional<QPainterPath> clip;
        for (std::size_t k = 0; k < column.entries.size(); ++k) {
            const RendererRectEntry &segment = column.entries[k];
            QRectF r = snapped(segment.rect);
            // The gap is cut off the top of the lower segment while its foot stays put: 100 to 110
            // becomes 102 to 110. One that is 2 pixels high or less keeps its height, or it would
            // vanish.
            if (k + 1 < column.entries.size() && r.height() > segmentGap)
                r.setTop(r.top() + segmentGap);
            const QColor color = segmentColor(segment.sessionGroup.get());
            // A segment below a thin top one can still reach the curve. With the outline's top at
            // 100, radius 4 and a top segment 1 pixel high, the next starts at 101, moves to 103
            // for the gap, and is cut by the outline because 103 is less than 104.
            if (r.top() == outline.top() && r.left() == outline.left()
                && r.right() == outline.right()) {
                // The top segment: its own outline is the column's top.
                painter.fillPath(roundedRectWithCorners(r, {Corners::minXMinY, Corners::maxXMinY},
                                                        radius, YAxis::up),
                                 color);
            } else if (r.top() < outline.top() + radius) {
                QPainterPath part;
                part.addRect(r);
                if (!clip)
                    clip = roundedRectWithCorners(outline, {Corners::minXMinY, Corners::maxXMinY},
                                                  radius, YAxis::up);
                painter.fillPath(clip->intersected(part), color);
            } else {
                painter.fillRect(r, color);
            }
            if (data.borderWidth > 0.0) {
                painter.setPen(QPen(data.borderColor, data.borderWidth));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(r);
            }
        }
    }
    painter.restore();
}

// Measures one fixed text instead of the real totals, so the result depends on the font and bar
// width alone. The text may be a quarter wider than the bar: 20 pixels of bar allow 25 of text.
// The font must be sized in pixels, since QFont reports a pixel size of -1 for one set in points.
std::optional<CustomBarChartRenderer::FittedFont>
CustomBarChartRenderer::fittedValueFont(const QFont &font, double barWidth)
{
    const double limit = barWidth * 1.25;
    const QString widest = QStringLiteral("77:77");
    FittedFont fitted{font, 0.0};
    const auto width = [&] { return QFontMetricsF(fitted.font).horizontalAdvance(widest); };
    if (width() <= limit)
        return fitted;
    // Starting from 12 pixels, this asks for 11 and the last try takes 2 off the font that gives;
    // the offsets are 0, 3 and 6.
    fitted.font = Fonts::systemFont(font.pixelSize() - 1, QFont::Normal);
    fitted.offset += 3.0;
    if (width() <= limit)
        return fitted;
    QFont smaller = fitted.font;
    smaller.setPixelSize(std::max(1, fitted.font.pixelSize() - 2));
    fitted.font = smaller;
    fitted.offset += 3.0;
    if (width() <= limit)
        return fitted;
    return std::nullopt;
}

void CustomBarChartRenderer::drawValues(QPainter &painter, const BarChartData &data,
                                        const ChartTransformer &transformer, bool valuesAboveBar)
{
    if (int(data.entries.size()) >= maxVisibleValueCount || !data.drawValues || _buffers.empty())
        return;
    const Buffer &buffer = _buffers.front();
    const double textHeight = QFontMetricsF(data.valueFont).height();
    // Negative moves up: a text height of 14 gives -21, which leaves 7 pixels between text and
    // bar. The height is that of the font before any shrinking.
    double offset = valuesAboveBar ? -(7.0 + textHeight) : 7.0;
    std::optional<FittedFont> fitted;
    for (std::size_t j = 0; j < data.entries.size() && j < buffer.columns.size(); ++j) {
        const BarChartEntry &entry = data.entries[j];
        const RendererColumn &column = buffer.columns[j];
        if (column.entries.empty())
            continue;
        const QRectF bottom = column.entries.front().rect;
        // The first bar with segments settles the font for all, so the totals share one size and
        // the shrink offset is added once.
        if (!fitted) {
            fitted = fittedValueFont(data.valueFont, bottom.width());
            if (!fitted)
                return; // not even the smallest font fits: no totals at all
            offset += fitted->offset;
        }
        double sum = 0.0;
        for (double value : entry.values)
            sum += value;
        // Scaled by phaseY so that the total rides on the growing bar.
        const double top = transformer.pixelForValues(0.0, sum * phaseY).y();
        const QString text = data.valueFormatter
                ? data.valueFormatter->stringForValue(0.0, &entry, 0)
                : QString();
        drawChartText(painter, text, QPointF(bottom.center().x(), top + offset), QPointF(0.5, 0.0),
                      Qt::AlignHCenter, fitted->font, data.valueTextColor);
    }
}

QRectF CustomBarChartRenderer::highlightRect(const ChartHighlight &highlight,
                                             const BarChartData &data,
                                             const ChartTransformer &transformer) const
{
    if (highlight.dataSetIndex != 0)
        return {};
    const BarChartEntry *entry = entryAt(data, highlight.x);
    if (!entry)
        return {};
    double from = 0.0, to = 0.0;
    // A negative stack index means the whole bar, between the base and its net total.
    if (highlight.stackIndex < 0 || entry->values.empty()) {
        from = entry->positiveSum() - entry->negativeSum();
    } else {
        const std::vector<BarChartEntry::Range> ranges = entry->ranges();
        if (std::size_t(highlight.stackIndex) < ranges.size()) {
            from = ranges[std::size_t(highlight.stackIndex)].from;
            to = ranges[std::size_t(highlight.stackIndex)].to;
        }
    }
    const QRectF pixels = transformer.rectToPixel(
            QRectF(entry->x - data.barWidth / 2.0, from, data.barWidth, to - from), phaseY);
    return antialiaseBars ? pixels : integralRect(pixels);
}
