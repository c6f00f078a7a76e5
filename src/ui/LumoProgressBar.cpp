#include "ui/LumoProgressBar.h"

#include "ui/Palette.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

LumoProgressBar::LumoProgressBar(QWidget *parent) : QWidget(parent)
{
    setupLayers();
}

void LumoProgressBar::setupLayers()
{
    layoutLayers();
}

void LumoProgressBar::setBackgroundColor(std::optional<QColor> color)
{
    m_backgroundColor = color;
    update();
}

void LumoProgressBar::setBarColor(std::optional<QColor> color)
{
    m_barColor = color;
    update();
}

double LumoProgressBar::targetWidth() const
{
    // A progress that is not a number shows no bar rather than an undefined one.
    const double width = this->width() * static_cast<double>(m_progress);
    return std::isfinite(width) ? width : 0.0;
}

int LumoProgressBar::devicePixels(double width) const
{
    return int(std::lround(width * devicePixelRatioF()));
}

void LumoProgressBar::updateIfMoved()
{
    if (devicePixels(barRect().width()) != m_paintedPixels)
        update();
}

void LumoProgressBar::updateProgress(bool animated)
{
    const double from = barRect().width();
    m_barWidth = targetWidth();
    // Within a pixel of where it stands, an animation would only wake the loop sixty times a
    // second to draw the same pixels again. A pixel of the interface, that is: at a scale of 2 a
    // countdown's move of one such pixel is two device pixels, and an animation of it would wake
    // the loop as often for the one pixel it has between its ends.
    const int still = std::max(1, int(std::ceil(devicePixelRatioF())));
    if (!animated || std::abs(devicePixels(m_barWidth) - devicePixels(from)) <= still) {
        m_animation.stop();
        updateIfMoved();
        return;
    }
    m_fromWidth = from;
    m_animation.start(animationDuration, MediaTimingFunction::defaultTiming(),
                      [this] { updateIfMoved(); });
}

void LumoProgressBar::layoutLayers()
{
    m_animation.stop();
    m_barWidth = targetWidth();
    update();
}

QRectF LumoProgressBar::barRect() const
{
    double width = m_barWidth;
    if (m_animation.isRunning())
        width = m_fromWidth + (m_barWidth - m_fromWidth) * m_animation.progress();
    return QRectF(0.0, 0.0, width, height());
}

QRectF LumoProgressBar::paintedBarRect() const
{
    QRectF bar = barRect();
    bar.setWidth(devicePixels(bar.width()) / devicePixelRatioF());
    return bar;
}

void LumoProgressBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutLayers();
}

void LumoProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_backgroundColor.value_or(QColor(Qt::transparent)));
    const QRectF bar = paintedBarRect();
    m_paintedPixels = devicePixels(bar.width());
    painter.fillRect(bar, m_barColor.value_or(Palette::systemBlueColor()));
}
