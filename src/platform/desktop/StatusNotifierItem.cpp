#include "platform/desktop/StatusNotifierItem.h"

#include "platform/desktop/BusNameOwner.h"
#include "platform/desktop/DBusMenuExporter.h"
#include "platform/desktop/StatusNotifierItemAdaptor.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QLoggingCategory>
#include <QMap>
#include <QMenu>
#include <QTimer>

#include <algorithm>
#include <atomic>

namespace platform {

namespace {

Q_LOGGING_CATEGORY(lcStatusItem, "tikora.platform.statusitem")

const QString watcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");

QString watcherName()
{
    return QString::fromUtf16(StatusNotifierItem::watcherService);
}

QString nextServiceName()
{
    static std::atomic<int> instance{0};
    return QStringLiteral("org.kde.StatusNotifierItem-%1-%2")
            .arg(QCoreApplication::applicationPid())
            .arg(++instance);
}

} // namespace

StatusNotifierItem::StatusNotifierItem(const QString &id, const QDBusConnection &bus,
                                       QObject *parent)
    : QObject(parent), m_bus(bus), m_id(id), m_title(id)
{
    registerStatusNotifierTypes();
    new StatusNotifierItemAdaptor(this);
    m_bus.registerObject(QString::fromUtf16(itemPath), this, QDBusConnection::ExportAdaptors);
    // The traditional per-item name, which every host knows; without it the watcher is given
    // the object path and takes the sender's unique name.
    m_serviceName = nextServiceName();
    m_ownsServiceName = m_bus.registerService(m_serviceName);
    if (!m_ownsServiceName)
        m_serviceName = QString::fromUtf16(itemPath);

    m_watcher = new BusNameOwner(watcherName(), m_bus, this);
    connect(m_watcher, &BusNameOwner::ownerChanged, this, [this](const QString &newOwner) {
        ++m_generation;
        m_pendingCalls = 0;
        setHostState(false, false);
        if (!newOwner.isEmpty())
            registerWithWatcher();
    });
    const QString path = QString::fromUtf16(watcherPath);
    m_bus.connect(QString(), path, watcherInterface, QStringLiteral("StatusNotifierHostRegistered"),
                  this, SLOT(onHostRegistered(QDBusMessage)));
    m_bus.connect(QString(), path, watcherInterface,
                  QStringLiteral("StatusNotifierHostUnregistered"), this,
                  SLOT(onHostUnregistered(QDBusMessage)));
    m_bus.connect(QString(), path, watcherInterface,
                  QStringLiteral("StatusNotifierItemUnregistered"), this,
                  SLOT(onItemUnregistered(QDBusMessage)));
    if (m_watcher->hasOwner())
        registerWithWatcher();
}

StatusNotifierItem::~StatusNotifierItem()
{
    m_bus.unregisterObject(QString::fromUtf16(itemPath));
    if (m_ownsServiceName)
        m_bus.unregisterService(m_serviceName);
}

QString StatusNotifierItem::statusText() const
{
    switch (m_status) {
    case Status::Passive:
        return QStringLiteral("Passive");
    case Status::NeedsAttention:
        return QStringLiteral("NeedsAttention");
    case Status::Active:
        break;
    }
    return QStringLiteral("Active");
}

QString StatusNotifierItem::menuObjectPath() const
{
    return m_menuExporter ? m_menuExporter->objectPath() : QStringLiteral("/NO_DBUSMENU");
}

bool StatusNotifierItem::isWatcherPresent() const
{
    return m_watcher->hasOwner();
}

bool StatusNotifierItem::isPending() const
{
    return m_watcher->hasOwner() && m_pendingCalls > 0;
}

void StatusNotifierItem::setCategory(const QString &category)
{
    // The protocol has no change signal for the category; hosts read it once.
    m_category = category;
}

void StatusNotifierItem::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit newTitle();
}

void StatusNotifierItem::setStatus(Status status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit newStatus(statusText());
}

void StatusNotifierItem::setIcon(const QImage &image)
{
    setIcon(image.isNull() ? QList<QImage>() : QList<QImage>{image});
}

void StatusNotifierItem::setIcon(const QList<QImage> &images)
{
    if (images == m_iconImages)
        return;
    m_iconImages = images;
    QList<QImage> drawn;
    for (const QImage &image : images)
        if (!image.isNull())
            drawn.append(image);
    std::sort(drawn.begin(), drawn.end(), [](const QImage &a, const QImage &b) {
        return qMax(a.width(), a.height()) < qMax(b.width(), b.height());
    });
    QMap<int, QImage> bySize;
    for (const QImage &image : std::as_const(drawn))
        bySize.insert(qMax(image.width(), image.height()), image);
    if (!drawn.isEmpty()) {
        const int largest = bySize.lastKey();
        for (int size : statusNotifierIconSizes) {
            if (size > largest || bySize.contains(size))
                continue;
            // The nearest larger picture, scaled down.
            const QImage &source = bySize.upperBound(size).value();
            bySize.insert(size,
                          source.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        }
    }
    m_iconPixmaps.clear();
    for (const QImage &image : std::as_const(bySize))
        m_iconPixmaps.append(StatusNotifierIconPixmap::fromImage(image));
    emit newIcon();
}

void StatusNotifierItem::setToolTip(const QString &title, const QString &description)
{
    if (title == m_toolTip.title && description == m_toolTip.description)
        return;
    m_toolTip.title = title;
    m_toolTip.description = description;
    emit newToolTip();
}

void StatusNotifierItem::setLabel(const QString &label, const QString &guide)
{
    if (label == m_label && guide == m_labelGuide)
        return;
    m_label = label;
    m_labelGuide = guide;
    emit newLabel(m_label, m_labelGuide);
}

void StatusNotifierItem::setMenu(QMenu *menu)
{
    delete m_menuExporter;
    m_menuExporter = menu ? new DBusMenuExporter(QString::fromUtf16(menuPath), menu, m_bus, this)
                          : nullptr;
}

void StatusNotifierItem::setItemIsMenu(bool itemIsMenu)
{
    m_itemIsMenu = itemIsMenu;
}

void StatusNotifierItem::registerWithWatcher()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
            watcherName(), QString::fromUtf16(watcherPath), watcherInterface,
            QStringLiteral("RegisterStatusNotifierItem"));
    // GNOME Shell's AppIndicator extension watches an item registered by name for owner changes,
    // and that watch, reporting the owner it found while the extension still reads the item,
    // clears what it read: now and then it then gives up on the item ("While initalizing proxy
    // ... Argument two may not be null") and the item never shows. Given the object path, it
    // takes the caller's connection and keeps no such watch. Other hosts get the name, which every
    // host knows.
    call << (isGnomeShellWatcher() ? QString::fromUtf16(itemPath) : m_serviceName);
    callWatcher(call, [this](const QDBusPendingCall &finished) {
        if (finished.isError()) {
            qCWarning(lcStatusItem)
                    << "the tray watcher refused the item:" << finished.error().message();
            setHostState(false, false);
            return;
        }
        m_registered = true;
        queryHost();
    });
}

void StatusNotifierItem::queryHost()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
            watcherName(), QString::fromUtf16(watcherPath),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << watcherInterface << QStringLiteral("IsStatusNotifierHostRegistered");
    callWatcher(call, [this](const QDBusPendingCall &finished) {
        const QDBusPendingReply<QDBusVariant> reply = finished;
        // A watcher that cannot say is taken to have a host: it was put there by one.
        const bool host = reply.isError() || reply.value().variant().toBool();
        setHostState(m_registered, host);
    });
}

void StatusNotifierItem::callWatcher(const QDBusMessage &call,
                                     std::function<void(const QDBusPendingCall &)> answered)
{
    ++m_pendingCalls;
    const quint64 generation = m_generation;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, generation, answered = std::move(answered)](QDBusPendingCallWatcher *finished) {
                finished->deleteLater();
                if (generation != m_generation)
                    return;
                --m_pendingCalls;
                answered(*finished);
            });
}

bool StatusNotifierItem::isGnomeShellWatcher() const
{
    const QDBusConnectionInterface *daemon = m_bus.interface();
    if (!daemon || !m_watcher->hasOwner())
        return false;
    // GNOME Shell's AppIndicator extension runs inside the shell, so the shell owns the watcher.
    const QDBusReply<QString> shell = daemon->serviceOwner(QStringLiteral("org.gnome.Shell"));
    return shell.isValid() && shell.value() == m_watcher->owner();
}

bool StatusNotifierItem::computeHostDrawsLabel() const
{
    const QDBusConnectionInterface *daemon = m_bus.interface();
    if (!daemon || !m_watcher->hasOwner())
        return false;
    if (isGnomeShellWatcher())
        return true;
    for (const QString &indicator : {QStringLiteral("org.ayatana.indicator.application"),
                                     QStringLiteral("com.canonical.indicator.application")}) {
        const QDBusReply<bool> present = daemon->isServiceRegistered(indicator);
        if (present.isValid() && present.value())
            return true;
    }
    return false;
}

void StatusNotifierItem::setHostState(bool registered, bool hostRegistered)
{
    const bool drawsLabel = registered && hostRegistered && computeHostDrawsLabel();
    const bool changed = registered != m_registered || hostRegistered != m_hostRegistered
            || drawsLabel != m_hostDrawsLabel;
    m_registered = registered;
    m_hostRegistered = hostRegistered;
    m_hostDrawsLabel = drawsLabel;
    if (changed || m_pendingCalls == 0)
        emit hostStateChanged();
}

void StatusNotifierItem::onHostRegistered(const QDBusMessage &message)
{
    if (!m_watcher->isOwner(message.service()))
        return;
    if (m_registered)
        queryHost();
}

void StatusNotifierItem::onHostUnregistered(const QDBusMessage &message)
{
    if (!m_watcher->isOwner(message.service()))
        return;
    if (m_registered)
        queryHost();
}

bool StatusNotifierItem::isOwnItemId(const QString &id) const
{
    // Watchers name an item by what it registered (GNOME's AppIndicator extension), that with
    // the object path (KDE), or by the connection's unique name and the path.
    const QString path = QString::fromUtf16(itemPath);
    for (const QString &name : {m_serviceName, m_bus.baseService()}) {
        if (name.isEmpty())
            continue;
        if (id == name || id == name + path || id == name + QLatin1Char('@') + path)
            return true;
    }
    return false;
}

void StatusNotifierItem::onItemUnregistered(const QDBusMessage &message)
{
    if (!m_watcher->isOwner(message.service()) || message.arguments().isEmpty())
        return;
    if (!isOwnItemId(message.arguments().constFirst().toString()))
        return;
    // The host gave up on the item while it is still here (it could not read it in time, or
    // lost track of it): without a new registration the item would stay missing until the
    // watcher restarts.
    // A host that keeps dropping it is asked again less and less often.
    const int delay = std::min(500 << std::min(m_drops, 7), 60000);
    ++m_drops;
    qCInfo(lcStatusItem) << "the tray watcher dropped the item; registering it again in" << delay
                         << "ms";
    ++m_generation;
    m_pendingCalls = 0;
    setHostState(false, false);
    const quint64 generation = m_generation;
    QTimer::singleShot(delay, this, [this, generation] {
        if (generation == m_generation)
            registerWithWatcher();
    });
}

} // namespace platform
