#include "ui/TrackingArea.h"

#include <QChildEvent>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QWidget>

TrackingArea::TrackingArea(QWidget *owner, std::function<void(bool)> onChange)
    : QObject(owner), m_owner(owner), m_onChange(std::move(onChange))
{
    watch(owner);
}

void TrackingArea::watch(QWidget *widget)
{
    // Moves without a button reach a widget only when it tracks the mouse; children take the
    // events over them, so every one of them reports here.
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
    for (QWidget *child : widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        watch(child);
}

void TrackingArea::setRect(const QRect &rect)
{
    m_rect = rect;
    if (m_pointerInOwner)
        setInside(m_rect.contains(m_lastPosition.toPoint()));
}

bool TrackingArea::eventFilter(QObject *watched, QEvent *event)
{
    auto *source = qobject_cast<QWidget *>(watched);
    if (!source || !m_owner)
        return false;
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
            watch(child);
        break;
    case QEvent::Enter:
        pointerAt(source, static_cast<QEnterEvent *>(event)->position());
        break;
    case QEvent::MouseMove:
        pointerAt(source, static_cast<QMouseEvent *>(event)->position());
        break;
    case QEvent::Leave:
        // Leaving a child lands on the owner or another child, which report where; leaving
        // the owner is leaving the region.
        if (source == m_owner) {
            m_pointerInOwner = false;
            setInside(false);
        }
        break;
    default:
        break;
    }
    return false;
}

void TrackingArea::pointerAt(QWidget *source, QPointF position)
{
    const QPointF inOwner
            = source == m_owner ? position : QPointF(source->mapTo(m_owner, position.toPoint()));
    m_lastPosition = inOwner;
    m_pointerInOwner = true;
    setInside(m_rect.contains(inOwner.toPoint()));
}

void TrackingArea::setInside(bool inside)
{
    if (inside == m_inside)
        return;
    m_inside = inside;
    if (m_onChange)
        m_onChange(inside);
}
