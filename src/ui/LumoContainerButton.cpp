/*
 * Paints a rounded background behind child widgets and changes its colour with hover and press.
 * The property setters only store values; setup() copies the resting colour and radius into the
 * layer fields that are painted. From then on the pointer handlers call animateBackgroundColor(),
 * which sets the target colour at once while a clock animation asks for repaints, and
 * layerBackgroundColor() works out the blend for each paint.
 */
#include "ui/LumoContainerButton.h"

#include "ui/Palette.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

LumoContainerButton::LumoContainerButton(QWidget *parent)
    : QWidget(parent), m_highlightedBackgroundColor(Palette::grayColor()),
      m_hoveredBackgroundColor(Palette::grayColor())
{ }

void LumoContainerButton::setHoverViews(const QList<QWidget *> &views)
{
    // The list holds guarded pointers: a view deleted elsewhere turns null, and showHoverViews()
    // skips it.
    m_hoverViews.clear();
    for (QWidget *view : views)
        m_hoverViews.append(view);
}

void LumoContainerButton::awakeFromNib()
{
    setup();
}

void LumoContainerButton::setup()
{
    // A running animation would make layerBackgroundColor() go on blending instead of giving the
    // colour set here.
    m_animation.stop();
    m_layerColor = m_backgroundColor;
    m_layerCornerRadius = m_backgroundCornerRadius;
    showHoverViews(false);
    update();
}

void LumoContainerButton::animateBackgroundColor(const QColor &color)
{
    // The running animation goes; the new one starts from the colour last set, which is where
    // the removed one was heading.
    m_animation.stop();
    // Must be read before the target is overwritten. Going from white to gray and back to white
    // halfway, the second run starts at full gray.
    m_fromColor = m_layerColor;
    m_layerColor = color;
    m_animation.start(m_animationDuration, MediaTimingFunction::linear(), [this] { update(); });
}

QColor LumoContainerButton::layerBackgroundColor() const
{
    if (!m_animation.isRunning())
        return m_layerColor;
    const double p = m_animation.progress();
    // Both ends are converted to RGB so their components can be blended one by one: 0.2 to 0.6 at
    // half progress gives 0.4.
    const QColor from = m_fromColor.toRgb();
    const QColor to = m_layerColor.toRgb();
    const auto mix = [p](float a, float b) { return std::clamp(a + (b - a) * float(p), 0.f, 1.f); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()), mix(from.alphaF(), to.alphaF()));
}

void LumoContainerButton::showHoverViews(bool show)
{
    for (const QPointer<QWidget> &guarded : std::as_const(m_hoverViews))
        if (QWidget *view = guarded)
            view->setVisible(show);
}

void LumoContainerButton::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    if (!isEnabled())
        return;
    animateBackgroundColor(m_hoveredBackgroundColor);
    showHoverViews(true);
}

void LumoContainerButton::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (!isEnabled())
        return;
    animateBackgroundColor(m_backgroundColor);
    showHoverViews(false);
}

void LumoContainerButton::mousePressEvent(QMouseEvent *event)
{
    if (!isEnabled() || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Started before the callback, so a callback that sets another colour has the last word.
    animateBackgroundColor(m_highlightedBackgroundColor);
    // On the press: the owner's chooser opens while the button is still down.
    if (m_onClick)
        m_onClick();
}

void LumoContainerButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (!isEnabled() || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Also when released outside: the pointer counts as over it until it leaves.
    animateBackgroundColor(m_hoveredBackgroundColor);
}

void LumoContainerButton::paintEvent(QPaintEvent *)
{
    const QColor color = layerBackgroundColor();
    if (color.alpha() == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    // At most half the shorter side: a radius of 15 on a 40 by 20 button becomes 10. A negative
    // radius becomes 0.
    const double radius
            = std::clamp(m_layerCornerRadius, 0.0, std::min(bounds.width(), bounds.height()) / 2.0);
    QPainterPath shape;
    shape.addRoundedRect(bounds, radius, radius);
    painter.fillPath(shape, color);
}
