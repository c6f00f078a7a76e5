/*
 * Draws one colour swatch and turns a left click or a key press into an action. Mouse and keyboard
 * both go through press(), which sets the highlight, and release(), which clears it and sends the
 * action. The item does not select itself: the receiver of the action calls setSelected(), and
 * painting reads the flags.
 */
#include "ui/LumoColorPickerItem.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

LumoColorPickerItem::LumoColorPickerItem(QWidget *parent) : LumoColorPickerItem(QRect(), parent) { }

LumoColorPickerItem::LumoColorPickerItem(const QRect &frame, QWidget *parent)
    : QWidget(parent), m_bounds(0, 0, frame.width(), frame.height())
{
    setGeometry(frame);
    setFocusPolicy(Qt::TabFocus);
    updateAccessibleName();
}

void LumoColorPickerItem::setColor(const QColor &color)
{
    m_color = color;
    updateAccessibleName();
    update();
}

void LumoColorPickerItem::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

void LumoColorPickerItem::updateAccessibleName()
{
    setAccessibleName(tr("Colour %1").arg(m_color.name()));
}

// The inset is a fraction of the size, taken off every side, so the dot scales with the swatch: a
// fraction of 0.25 on a width of 20 would leave 10.
QRectF LumoColorPickerItem::selectionCircleRect() const
{
    const double dx = selectionInset * m_bounds.width();
    const double dy = selectionInset * m_bounds.height();
    return m_bounds.adjusted(dx, dy, -dx, -dy);
}

void LumoColorPickerItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(m_bounds);

    QColor outline = Qt::white;
    outline.setAlphaF(0.25f);
    painter.setPen(QPen(outline, 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(outlineRect());

    // Drops the outline pen, which would otherwise also edge the dot and the press overlay.
    painter.setPen(Qt::NoPen);
    if (m_selected) {
        QColor dot = Qt::black;
        dot.setAlphaF(0.5f);
        painter.setBrush(dot);
        painter.drawEllipse(selectionCircleRect());
    }
    if (m_highlighted) {
        painter.setOpacity(0.25);
        painter.setBrush(Qt::black);
        painter.drawEllipse(m_bounds);
    }
    // The ring shows only once the window has seen keyboard navigation, so a mouse user does not
    // get it.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        // The press overlay may have left the opacity at 0.25.
        painter.setOpacity(1.0);
        painter.setPen(QPen(QColor(10, 132, 255, 180), 2.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(m_bounds.adjusted(1, 1, -1, -1));
    }
}

void LumoColorPickerItem::press()
{
    m_highlighted = true;
    update();
}

void LumoColorPickerItem::release()
{
    // A release without a press sends nothing, for example when Space was already held as the
    // focus arrived.
    if (!m_highlighted)
        return;
    // Cleared before the action goes out, so the receiver finds the item at rest.
    m_highlighted = false;
    update();
    m_targetAction.sendAction(this);
}

void LumoColorPickerItem::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    press();
}

void LumoColorPickerItem::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    release();
}

void LumoColorPickerItem::keyPressEvent(QKeyEvent *event)
{
    // Without this, holding Return would send the action again at every repeat.
    if (event->isAutoRepeat()) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Space acts on its release, as a mouse button does; Return and Enter act at once and need no
    // key release.
    switch (event->key()) {
    case Qt::Key_Space:
        press();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        press();
        release();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void LumoColorPickerItem::keyReleaseEvent(QKeyEvent *event)
{
    // Repeats of a held Space also arrive as releases and must not end the press early.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        release();
        return;
    }
    QWidget::keyReleaseEvent(event);
}
