/*
 * Paints a two-colour linear gradient from a second set of values that layout() copies from the
 * properties. The setters change only the first set and do not repaint; a resize, a show or the
 * event posted by setNeedsLayout() leads to layout(), which copies and then schedules the paint.
 */
#include "ui/GradientView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLinearGradient>
#include <QPainter>

GradientView::GradientView(QWidget *parent) : QWidget(parent) { }

void GradientView::setNeedsLayout()
{
    // Posted, not sent: layout() runs once control is back in the event loop, so properties set
    // later in the same function are still picked up. Qt takes ownership of the event and deletes
    // it.
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

void GradientView::layout()
{
    m_layerStartColor = m_startColor;
    m_layerEndColor = m_endColor;
    m_layerStartPoint = m_startPoint;
    m_layerEndPoint = m_endPoint;
    update();
}

bool GradientView::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest) {
        layout();
        return true;
    }
    return QWidget::event(event);
}

void GradientView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layout();
}

void GradientView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    layout();
}

void GradientView::paintEvent(QPaintEvent *)
{
    // Unit coordinates with y up, as a layer's: (0, 1) is the top left corner.
    const auto place = [this](QPointF unit) {
        // In a view of 200 by 100 pixels, (1, 0.25) lands at x = 200, y = 0.75 * 100 = 75.
        return QPointF(unit.x() * width(), (1.0 - unit.y()) * height());
    };
    QLinearGradient gradient(place(m_layerStartPoint), place(m_layerEndPoint));
    gradient.setColorAt(0.0, m_layerStartColor);
    gradient.setColorAt(1.0, m_layerEndColor);
    QPainter painter(this);
    painter.fillRect(rect(), gradient);
}
