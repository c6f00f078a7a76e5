#pragma once

#include "platform/desktop/StatusNotifierTypes.h"

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>

class QDBusMessage;
class QMenu;

namespace platform {

class BusNameOwner;
class DBusMenuExporter;

// A tray item of our own: an org.kde.StatusNotifierItem on the session bus, registered with the
// org.kde.StatusNotifierWatcher (and again whenever a watcher appears, or the watcher drops the
// item while it is still here), with its menu as a
// com.canonical.dbusmenu object and its text as the Ayatana label, which GNOME's AppIndicator
// extension draws beside the icon. A change signal goes out only when a value really changed.
class StatusNotifierItem : public QObject
{
    Q_OBJECT
public:
    enum class Status { Passive, Active, NeedsAttention };
    Q_ENUM(Status)

    static constexpr char16_t watcherService[] = u"org.kde.StatusNotifierWatcher";
    static constexpr char16_t watcherPath[] = u"/StatusNotifierWatcher";
    static constexpr char16_t itemPath[] = u"/StatusNotifierItem";
    static constexpr char16_t menuPath[] = u"/MenuBar";

    StatusNotifierItem(const QString &id, const QDBusConnection &bus, QObject *parent = nullptr);
    ~StatusNotifierItem() override;

    // The name under which the item is on the bus and registered with the watcher.
    const QString &serviceName() const { return m_serviceName; }
    const QString &id() const { return m_id; }

    void setCategory(const QString &category);
    void setTitle(const QString &title);
    void setStatus(Status status);
    // Scaled to the usual panel sizes; the image should be square.
    void setIcon(const QImage &image);
    // The same picture drawn at several sizes (square images): each is published as drawn, and
    // a usual panel size that none of them has is scaled from the nearest larger one (the largest
    // where none is larger). A panel at twice the scale picks a picture drawn for its pixels.
    void setIcon(const QList<QImage> &images);
    void setToolTip(const QString &title, const QString &description = QString());
    // The text drawn beside the icon by hosts that draw labels. `guide` is the longest text the
    // label is expected to hold, so that the host can keep the width steady.
    void setLabel(const QString &label, const QString &guide = QString());
    void setMenu(QMenu *menu);
    void setItemIsMenu(bool itemIsMenu);

    const QString &category() const { return m_category; }
    const QString &title() const { return m_title; }
    Status status() const { return m_status; }
    QString statusText() const;
    const StatusNotifierIconPixmapList &iconPixmaps() const { return m_iconPixmaps; }
    const StatusNotifierToolTip &toolTip() const { return m_toolTip; }
    const QString &label() const { return m_label; }
    const QString &labelGuide() const { return m_labelGuide; }
    bool itemIsMenu() const { return m_itemIsMenu; }
    QString menuObjectPath() const;
    DBusMenuExporter *menuExporter() const { return m_menuExporter; }

    // A watcher took the item and a host that shows items is there.
    bool isShown() const { return m_registered && m_hostRegistered; }
    // A watcher is on the bus and its answer is still awaited.
    bool isPending() const;
    bool isWatcherPresent() const;
    // Whether the host draws the Ayatana label: GNOME Shell's AppIndicator extension and the
    // Ayatana/Unity indicator service do, KDE Plasma and XEmbed trays do not.
    bool hostDrawsLabel() const { return m_hostDrawsLabel; }

signals:
    void activated(const QPoint &position);
    void secondaryActivated(const QPoint &position);
    void contextMenuRequested(const QPoint &position);
    void scrolled(int delta, Qt::Orientation orientation);
    // isShown(), isPending() or hostDrawsLabel() changed.
    void hostStateChanged();

    // The bus signals, relayed by the adaptor.
    void newTitle();
    void newIcon();
    void newToolTip();
    void newStatus(const QString &status);
    void newLabel(const QString &label, const QString &guide);

private slots:
    void onHostRegistered(const QDBusMessage &message);
    void onHostUnregistered(const QDBusMessage &message);
    void onItemUnregistered(const QDBusMessage &message);

private:
    friend class StatusNotifierItemAdaptor;
    void registerWithWatcher();
    // Whether `id`, as a watcher names items, is this item.
    bool isOwnItemId(const QString &id) const;
    void queryHost();
    // Sends a call to the watcher, counted as pending until its answer, which goes to `answered`
    // unless the watcher has changed since (a later generation).
    void callWatcher(const QDBusMessage &call,
                     std::function<void(const QDBusPendingCall &)> answered);
    bool isGnomeShellWatcher() const;
    bool computeHostDrawsLabel() const;
    void setHostState(bool registered, bool hostRegistered);

    QDBusConnection m_bus;
    QString m_id;
    QString m_serviceName;
    bool m_ownsServiceName = false;
    QString m_category = QStringLiteral("ApplicationStatus");
    QString m_title;
    Status m_status = Status::Active;
    QList<QImage> m_iconImages;
    StatusNotifierIconPixmapList m_iconPixmaps;
    StatusNotifierToolTip m_toolTip;
    QString m_label;
    QString m_labelGuide;
    bool m_itemIsMenu = false;
    DBusMenuExporter *m_menuExporter = nullptr;

    BusNameOwner *m_watcher = nullptr;
    bool m_registered = false;
    bool m_hostRegistered = false;
    bool m_hostDrawsLabel = false;
    int m_pendingCalls = 0;
    quint64 m_generation = 0; // answers from an earlier watcher are dropped
    int m_drops = 0;          // times the watcher dropped the item while it was here
};

} // namespace platform
