#pragma once

#include <QDBusArgument>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QString>

// The records of the org.kde.StatusNotifierItem interface, with their D-Bus marshalling.
namespace platform {

// One image: width, height and the pixels as ARGB32 in network byte order: (iiay).
struct StatusNotifierIconPixmap
{
    int width = 0;
    int height = 0;
    QByteArray bytes;

    static StatusNotifierIconPixmap fromImage(const QImage &image);
    QImage toImage() const;
};
using StatusNotifierIconPixmapList = QList<StatusNotifierIconPixmap>;

// The icon sizes panels usually ask for, in pixels; a panel at twice the scale asks for twice its
// size (GNOME Shell's 16 becomes 32).
inline constexpr int statusNotifierIconSizes[] = {16, 22, 24, 32, 48, 64};

// The tool tip: icon name, icon pixmaps, title and description: (sa(iiay)ss).
struct StatusNotifierToolTip
{
    QString iconName;
    StatusNotifierIconPixmapList iconPixmaps;
    QString title;
    QString description;
};

void registerStatusNotifierTypes();

QDBusArgument &operator<<(QDBusArgument &argument, const StatusNotifierIconPixmap &pixmap);
const QDBusArgument &operator>>(const QDBusArgument &argument, StatusNotifierIconPixmap &pixmap);
QDBusArgument &operator<<(QDBusArgument &argument, const StatusNotifierToolTip &toolTip);
const QDBusArgument &operator>>(const QDBusArgument &argument, StatusNotifierToolTip &toolTip);

} // namespace platform

Q_DECLARE_METATYPE(platform::StatusNotifierIconPixmap)
Q_DECLARE_METATYPE(platform::StatusNotifierToolTip)
