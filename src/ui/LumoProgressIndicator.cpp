/*
 * Draws a ring of fading spokes whose bright head is m_step, moved on by a repeating timer while
 * m_animating is set. Starting, stopping and the setters only change state and ask for a repaint;
 * paintEvent() works out the picture from that state.
 */
#include "ui/LumoProgressIndicator.h"

#include "ui/Palette.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <numbers>

LumoProgressIndicator::LumoProgressIndicator(QWidget *parent)
    : QWidget(parent), m_color(Palette::secondaryLabelColor())
{ }

void LumoProgressIndicator::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void LumoProgressIndicator::setDisplayedWhenStopped(bool displayed)
{
    m_displayedWhenStopped = displayed;
    update();
}

void LumoProgressIndicator::startAnimation()
{
    if (m_animating)
        return;
    m_animating = true;
    m_timer.start(stepInterval, true, [this] {
        m_step = (m_step + 1) % spokeCount;
        update();
    });
    update();
}

void LumoProgressIndicator::stopAnimation()
{
    // m_step is kept, so the next start goes on from the same spoke.
    m_timer.stop();
    m_animating = false;
    update();
}

void LumoProgressIndicator::paintEvent(QPaintEvent *)
{
    if (!m_animating && !m_displayedWhenStopped)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    const double outer = side / 2.0;
    const double inner = outer * 0.5;
    QPen pen(m_color);
    pen.setWidthF(std::max(1.0, side / 10.0));
    pen.setCapStyle(Qt::RoundCap);
    painter.translate(width() / 2.0, height() / 2.0);
    for (int i = 0; i < spokeCount; ++i) {
        // The brightest spoke leads; those behind it fade out, clockwise from twelve o'clock.
        const int behind = (m_step - i + spokeCount) % spokeCount;
        // With m_step 2, spoke 11 is 3 behind and gets 0.75. The one 11 behind would get 0.08 and
        // is held at 0.15 below.
        const double strength = m_animating ? 1.0 - behind / double(spokeCount) : 0.3;
        QColor c = m_color;
        c.setAlphaF(float(m_color.alphaF() * std::max(0.15, strength)));
        pen.setColor(c);
        painter.setPen(pen);
        const double angle = 2.0 * std::numbers::pi * i / spokeCount;
        const QPointF direction(std::sin(angle), -std::cos(angle));
        // The round cap adds half the pen width, so the line stops that much short: at 16 px the
        // pen is 1.6 wide and the line runs from 4 to 7.2.
        painter.drawLine(direction * inner, direction * (outer - pen.widthF() / 2.0));
    }
}
