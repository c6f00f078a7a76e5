#include "ui/OverflowOverlay.h"

#include <QEvent>
#include <QPainter>

OverflowOverlay::OverflowOverlay(QWidget *control, QMargins margins, PaintFunction paint)
    : m_control(control), m_margins(margins), m_paint(std::move(paint))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    if (m_control)
        m_control->installEventFilter(this);
    follow();
}

bool OverflowOverlay::isActive() const
{
    const QWidget *control = m_control;
    return control && parentWidget() && parentWidget() == control->parentWidget();
}

bool OverflowOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_control) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
        case QEvent::ZOrderChange:
            follow();
            break;
        case QEvent::Paint:
            // Only the ring outside the control: repainting over the control would repaint the
            // control beneath, and so on without end.
            if (isActive() && isVisible())
                update(overflowRegion());
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void OverflowOverlay::follow()
{
    // The control read once: a guarded pointer read twice may be null the second time as far
    // as the compiler can tell.
    QWidget *control = m_control;
    QWidget *parent = control ? control->parentWidget() : nullptr;
    if (!control || !parent) {
        hide();
        if (parentWidget())
            setParent(nullptr);
        return;
    }
    if (parentWidget() != parent)
        setParent(parent);
    setGeometry(control->geometry().marginsAdded(m_margins));
    setVisible(control->isVisibleTo(parent));
    raise();
}

QRegion OverflowOverlay::overflowRegion() const
{
    return QRegion(rect()).subtracted(
            QRect(QPoint(m_margins.left(), m_margins.top()), m_control->size()));
}

void OverflowOverlay::paintEvent(QPaintEvent *)
{
    if (!m_control || !m_paint)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(m_margins.left(), m_margins.top());
    m_paint(painter);
}
