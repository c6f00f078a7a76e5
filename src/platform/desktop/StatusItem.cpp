/*
 * Presents one tray item through either of two backends and moves between them as the desktop
 * changes. Setters pass their values to the StatusNotifierItem at once; icon, tool tip and menu
 * are also kept here, because the tray icon may be created later. The choice is made in
 * reconsider(), which runs at construction, on hostStateChanged and on a retry timer. Clicks from
 * both backends go through remember(), which supplies the point that geometryHint() falls back on.
 */
#include "platform/desktop/StatusItem.h"

#include "platform/desktop/StatusNotifierItem.h"

#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>

namespace platform {

namespace {

// How often to look again for a tray while there is none: a panel often starts after the
// applications of the session.
constexpr int trayRetryMs = 5000;

} // namespace

StatusItem::StatusItem(const QString &id, QObject *parent)
    : StatusItem(id, QDBusConnection::sessionBus(), parent)
{ }

StatusItem::StatusItem(const QString &id, const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
{
    m_item = new StatusNotifierItem(id, bus, this);
    connect(m_item, &StatusNotifierItem::activated, this,
            [this](const QPoint &position) { emit activated(remember(position)); });
    connect(m_item, &StatusNotifierItem::secondaryActivated, this,
            [this](const QPoint &position) { emit secondaryActivated(remember(position)); });
    connect(m_item, &StatusNotifierItem::contextMenuRequested, this,
            [this](const QPoint &position) { emit contextMenuRequested(remember(position)); });
    connect(m_item, &StatusNotifierItem::scrolled, this, &StatusItem::scrolled);
    connect(m_item, &StatusNotifierItem::hostStateChanged, this, &StatusItem::reconsider);

    m_trayRetry = new QTimer(this);
    m_trayRetry->setInterval(trayRetryMs);
    connect(m_trayRetry, &QTimer::timeout, this, &StatusItem::reconsider);
    // Runs last because it starts or stops the timer. Its signals go out before a caller can
    // connect, so the initial state has to be read from backend().
    reconsider();
}

StatusItem::~StatusItem()
{
    // The icon is also a child, but deleting it here removes it while this object's members still
    // exist.
    delete m_tray;
}

void StatusItem::setTitle(const QString &title)
{
    m_item->setTitle(title);
}

void StatusItem::setIcon(const QImage &image)
{
    setIcon(image.isNull() ? QList<QImage>() : QList<QImage>{image});
}

void StatusItem::setIcon(const QList<QImage> &images)
{
    m_icons = images;
    m_item->setIcon(images);
    if (m_tray)
        m_tray->setIcon(trayIcon());
}

QIcon StatusItem::trayIcon() const
{
    QIcon icon;
    for (const QImage &image : m_icons)
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

void StatusItem::setToolTip(const QString &text, const QString &description)
{
    m_toolTip = text;
    m_toolTipDescription = description;
    m_item->setToolTip(text, description);
    if (m_tray && m_tray->toolTip() != trayToolTip())
        m_tray->setToolTip(trayToolTip());
}

QString StatusItem::trayToolTip() const
{
    // An XEmbed tray shows one plain text.
    return m_toolTipDescription.isEmpty() ? m_toolTip : m_toolTip + u'\n' + m_toolTipDescription;
}

void StatusItem::setLabel(const QString &text, const QString &guide)
{
    m_item->setLabel(text, guide);
}

void StatusItem::setMenu(QMenu *menu)
{
    // Otherwise a replaced menu that lives on would still move m_lastPosition, and setting the
    // same menu twice would connect it twice.
    if (m_menu)
        disconnect(m_menu, &QMenu::aboutToShow, this, nullptr);
    m_menu = menu;
    // A host that draws the menu itself (GNOME Shell opens it on a left click) says that it
    // opened it, not where: the pointer is on the item then. A command of the menu that opens
    // a window (Show Timer Window) opens it under the item, not where the command was.
    if (menu)
        connect(menu, &QMenu::aboutToShow, this, [this] {
            if (m_backend == Backend::StatusNotifier)
                m_lastPosition = QCursor::pos();
        });
    m_item->setMenu(menu);
    if (m_tray)
        m_tray->setContextMenu(menu);
}

// Returns the point it stores, so a click signal and geometryHint() agree. Only (0, 0) counts as
// missing: (0, 12) is kept as given.
QPoint StatusItem::remember(QPoint position)
{
    if (position.isNull())
        position = QCursor::pos();
    m_lastPosition = position;
    return position;
}

std::optional<QRect> StatusItem::geometryHint() const
{
    if (m_backend == Backend::SystemTray && m_tray) {
        // The tray may not know its rectangle; the last remembered point then serves instead.
        const QRect icon = m_tray->geometry();
        if (icon.isValid() && !icon.isEmpty())
            return icon;
    }
    if (m_lastPosition)
        return QRect(*m_lastPosition, QSize(0, 0));
    return std::nullopt;
}

void StatusItem::setNeedsAttention(bool needsAttention)
{
    m_item->setStatus(needsAttention ? StatusNotifierItem::Status::NeedsAttention
                                     : StatusNotifierItem::Status::Active);
}

bool StatusItem::hostDrawsLabel() const
{
    return m_backend == Backend::StatusNotifier && m_item->hostDrawsLabel();
}

// Derives the backend from the current state, so a call that finds nothing changed emits nothing.
void StatusItem::reconsider()
{
    Backend backend = Backend::None;
    if (m_item->isShown()) {
        backend = Backend::StatusNotifier;
    } else if (m_item->isPending()) {
        // A watcher is answering: keep what is shown rather than flash a tray icon meanwhile.
        backend = m_backend;
    } else if (QSystemTrayIcon::isSystemTrayAvailable()) {
        backend = Backend::SystemTray;
    }

    if (backend == Backend::SystemTray)
        showTrayIcon();
    else
        hideTrayIcon();

    // Polling is needed only while nothing is shown and no answer is due: a watcher's answer comes
    // back here through hostStateChanged, while an XEmbed tray appearing sends no such signal.
    if (backend == Backend::None && !m_item->isPending())
        m_trayRetry->start();
    else
        m_trayRetry->stop();

    const bool drawsLabel = backend == Backend::StatusNotifier && m_item->hostDrawsLabel();
    const bool backendChanged = backend != m_backend;
    const bool labelChanged = drawsLabel != m_drawsLabel;
    // Both fields are stored before either signal, so a slot that asks backend() gets the new
    // value. The local backendChanged hides the signal of that name, hence the this-> below.
    m_backend = backend;
    m_drawsLabel = drawsLabel;
    if (backendChanged)
        emit this->backendChanged(backend);
    if (labelChanged)
        emit hostDrawsLabelChanged(drawsLabel);
}

void StatusItem::showTrayIcon()
{
    // Created on first need and connected only then, so showing it again does not double the click
    // handlers.
    if (!m_tray) {
        m_tray = new QSystemTrayIcon(this);
        connect(m_tray, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    // This signal carries no position, so the pointer's is used. Context is passed
                    // on only without a menu, since the tray icon opens a menu it has by itself.
                    if (reason == QSystemTrayIcon::Trigger)
                        emit activated(remember(QCursor::pos()));
                    else if (reason == QSystemTrayIcon::MiddleClick)
                        emit secondaryActivated(remember(QCursor::pos()));
                    else if (reason == QSystemTrayIcon::Context && !m_menu)
                        emit contextMenuRequested(remember(QCursor::pos()));
                });
    }
    m_tray->setIcon(trayIcon());
    m_tray->setToolTip(trayToolTip());
    m_tray->setContextMenu(m_menu);
    m_tray->show();
}

void StatusItem::hideTrayIcon()
{
    // Hidden rather than deleted, which keeps its connections for the next showTrayIcon().
    if (m_tray)
        m_tray->hide();
}

} // namespace platform
