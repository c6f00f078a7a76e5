#pragma once

#include "platform/desktop/StatusNotifierTypes.h"

#include <QDBusConnection>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

#include <optional>

class QMenu;
class QSystemTrayIcon;
class QTimer;

namespace platform {

class StatusNotifierItem;

// The application's tray item, whatever shows it. Where a StatusNotifierWatcher with a host is on
// the session bus (GNOME Shell with the AppIndicator extension, KDE Plasma, most panels), the item
// is a StatusNotifierItem of our own; otherwise an XEmbed tray icon (QSystemTrayIcon) with the same
// icon, tool tip and menu; with no tray at all, backend() is None and the application keeps its
// window reachable another way. The choice follows watchers and trays as they come and go.
class StatusItem : public QObject
{
    Q_OBJECT
public:
    enum class Backend { None, StatusNotifier, SystemTray };
    Q_ENUM(Backend)

    explicit StatusItem(const QString &id, QObject *parent = nullptr);
    StatusItem(const QString &id, const QDBusConnection &bus, QObject *parent = nullptr);
    ~StatusItem() override;

    void setTitle(const QString &title);
    // A square image: every panel can show it whole.
    void setIcon(const QImage &image);
    // The same square picture drawn at several sizes (statusNotifierIconSizes); panels pick the
    // one drawn for their pixels (a panel at twice the scale asks for twice the size).
    void setIcon(const QList<QImage> &images);
    // The title, and below it a description where the host shows one.
    void setToolTip(const QString &text, const QString &description = QString());
    // The live text beside the icon, on hosts that draw it (hostDrawsLabel()).
    void setLabel(const QString &text, const QString &guide = QString());
    void setMenu(QMenu *menu);
    void setNeedsAttention(bool needsAttention);

    Backend backend() const { return m_backend; }
    bool isShown() const { return m_backend != Backend::None; }
    // Whether the text given to setLabel is visible. Where it is not, the icon should carry it.
    bool hostDrawsLabel() const;

    StatusNotifierItem *statusNotifierItem() const { return m_item; }

    // Where the item is on the screen, as far as it is known: the tray icon's own rectangle
    // (XEmbed); else an empty rectangle at the point where the item was last clicked or its
    // menu opened (a StatusNotifierItem host gives a point, never the item's bounds); nothing
    // before either.
    std::optional<QRect> geometryHint() const;

signals:
    // A primary click (left button), at the pointer's position in screen coordinates where known.
    void activated(const QPoint &position);
    // A middle click.
    void secondaryActivated(const QPoint &position);
    // The host asks for the context menu itself (hosts without dbusmenu).
    void contextMenuRequested(const QPoint &position);
    void scrolled(int delta, Qt::Orientation orientation);
    void backendChanged(platform::StatusItem::Backend backend);
    void hostDrawsLabelChanged(bool drawsLabel);

private:
    void reconsider();
    void showTrayIcon();
    void hideTrayIcon();
    QString trayToolTip() const;
    QIcon trayIcon() const;
    // The point a host gave, or the pointer's position where it gave none (0, 0): the pointer is
    // on the item when the item is clicked.
    QPoint remember(QPoint position);

    StatusNotifierItem *m_item = nullptr;
    QPointer<QSystemTrayIcon> m_tray;
    QPointer<QMenu> m_menu;
    QTimer *m_trayRetry = nullptr;
    QList<QImage> m_icons;
    QString m_toolTip;
    QString m_toolTipDescription;
    Backend m_backend = Backend::None;
    bool m_drawsLabel = false;
    std::optional<QPoint> m_lastPosition;
};

} // namespace platform
