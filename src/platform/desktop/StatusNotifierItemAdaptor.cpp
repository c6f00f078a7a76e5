#include "platform/desktop/StatusNotifierItemAdaptor.h"

#include "platform/desktop/Markup.h"
#include "platform/desktop/StatusNotifierItem.h"

namespace platform {

StatusNotifierItemAdaptor::StatusNotifierItemAdaptor(StatusNotifierItem *item)
    : QDBusAbstractAdaptor(item), m_item(item)
{
    connect(item, &StatusNotifierItem::newTitle, this, &StatusNotifierItemAdaptor::NewTitle);
    connect(item, &StatusNotifierItem::newIcon, this, &StatusNotifierItemAdaptor::NewIcon);
    connect(item, &StatusNotifierItem::newToolTip, this, &StatusNotifierItemAdaptor::NewToolTip);
    connect(item, &StatusNotifierItem::newStatus, this, &StatusNotifierItemAdaptor::NewStatus);
    connect(item, &StatusNotifierItem::newLabel, this,
            &StatusNotifierItemAdaptor::XAyatanaNewLabel);
}

QString StatusNotifierItemAdaptor::category() const
{
    return m_item->category();
}

QString StatusNotifierItemAdaptor::id() const
{
    return m_item->id();
}

QString StatusNotifierItemAdaptor::title() const
{
    return m_item->title();
}

QString StatusNotifierItemAdaptor::status() const
{
    return m_item->statusText();
}

StatusNotifierIconPixmapList StatusNotifierItemAdaptor::iconPixmap() const
{
    return m_item->iconPixmaps();
}

StatusNotifierToolTip StatusNotifierItemAdaptor::toolTip() const
{
    // Hosts read the description (the task's name) as markup; the title is plain text.
    StatusNotifierToolTip toolTip = m_item->toolTip();
    toolTip.description = markupEscaped(toolTip.description);
    return toolTip;
}

bool StatusNotifierItemAdaptor::itemIsMenu() const
{
    return m_item->itemIsMenu();
}

QDBusObjectPath StatusNotifierItemAdaptor::menu() const
{
    return QDBusObjectPath(m_item->menuObjectPath());
}

QString StatusNotifierItemAdaptor::label() const
{
    return m_item->label();
}

QString StatusNotifierItemAdaptor::labelGuide() const
{
    return m_item->labelGuide();
}

// The panel's clicks are answered at once and acted on afterwards, from the event loop: what they
// start may open a dialog with a loop of its own (a save that fails shows an alert), and the
// panel must not wait for the user to answer it.
void StatusNotifierItemAdaptor::ContextMenu(int x, int y)
{
    QMetaObject::invokeMethod(
            m_item, [item = m_item, x, y] { emit item->contextMenuRequested(QPoint(x, y)); },
            Qt::QueuedConnection);
}

void StatusNotifierItemAdaptor::Activate(int x, int y)
{
    QMetaObject::invokeMethod(
            m_item, [item = m_item, x, y] { emit item->activated(QPoint(x, y)); },
            Qt::QueuedConnection);
}

void StatusNotifierItemAdaptor::SecondaryActivate(int x, int y)
{
    QMetaObject::invokeMethod(
            m_item, [item = m_item, x, y] { emit item->secondaryActivated(QPoint(x, y)); },
            Qt::QueuedConnection);
}

void StatusNotifierItemAdaptor::Scroll(int delta, const QString &orientation)
{
    const Qt::Orientation direction = orientation.compare(u"horizontal", Qt::CaseInsensitive) == 0
            ? Qt::Horizontal
            : Qt::Vertical;
    QMetaObject::invokeMethod(
            m_item, [item = m_item, delta, direction] { emit item->scrolled(delta, direction); },
            Qt::QueuedConnection);
}

} // namespace platform
