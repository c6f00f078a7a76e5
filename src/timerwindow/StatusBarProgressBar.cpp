/*
 * Fades the inherited progress bar by painting track and bar at one opacity. Without a colour of
 * its own the track stays invisible and the bar turns system blue.
 */
#include "timerwindow/StatusBarProgressBar.h"

#include "ui/Palette.h"

#include <QPainter>

void StatusBarProgressBar::setAlphaValue(double alpha)
{
    if (alpha == m_alpha)
        return;
    m_alpha = alpha;
    update();
}

void StatusBarProgressBar::paintEvent(QPaintEvent *)
{
    if (m_alpha <= 0.0)
        return;
    QPainter painter(this);
    painter.setOpacity(m_alpha);
    painter.fillRect(rect(), backgroundColor().value_or(QColor(Qt::transparent)));
    painter.fillRect(barRect(), barColor().value_or(Palette::systemBlueColor()));
}
