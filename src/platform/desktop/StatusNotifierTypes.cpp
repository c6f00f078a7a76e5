/*
 * Converts icons between QImage and the pixel bytes sent over D-Bus, and streams the icon and tool
 * tip records into and out of D-Bus arguments. registerStatusNotifierTypes() has to run before
 * these types are used on the bus, since it tells QtDBus about the stream operators.
 */
#include "platform/desktop/StatusNotifierTypes.h"

#include <QDBusMetaType>
#include <QtEndian>

namespace platform {

StatusNotifierIconPixmap StatusNotifierIconPixmap::fromImage(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    StatusNotifierIconPixmap pixmap;
    pixmap.width = argb.width();
    pixmap.height = argb.height();
    // Four bytes per pixel, without row padding; the cast comes first so that the product is not
    // computed in int.
    pixmap.bytes.resize(qsizetype(argb.width()) * argb.height() * 4);
    auto *out = reinterpret_cast<uchar *>(pixmap.bytes.data());
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            // Alpha comes first whatever the CPU's byte order: 0x80FF0000 is written as 80 FF 00
            // 00.
            qToBigEndian<quint32>(line[x], out);
            out += 4;
        }
    }
    return pixmap;
}

QImage StatusNotifierIconPixmap::toImage() const
{
    // The byte count must match exactly, or the loop could read past the end: 22 by 22 pixels need
    // 1936 bytes. Anything else gives a null image.
    if (width <= 0 || height <= 0 || bytes.size() != qsizetype(width) * height * 4)
        return QImage();
    QImage image(width, height, QImage::Format_ARGB32);
    const auto *in = reinterpret_cast<const uchar *>(bytes.constData());
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            line[x] = qFromBigEndian<quint32>(in);
            in += 4;
        }
    }
    return image;
}

void registerStatusNotifierTypes()
{
    // The static initialiser runs once, so repeated calls are harmless.
    static const bool registered = [] {
        qDBusRegisterMetaType<StatusNotifierIconPixmap>();
        qDBusRegisterMetaType<StatusNotifierIconPixmapList>();
        qDBusRegisterMetaType<StatusNotifierToolTip>();
        qRegisterMetaType<StatusNotifierIconPixmapList>("platform::StatusNotifierIconPixmapList");
        return true;
    }();
    Q_UNUSED(registered);
}

QDBusArgument &operator<<(QDBusArgument &argument, const StatusNotifierIconPixmap &pixmap)
{
    argument.beginStructure();
    // The order of the fields is the wire format, so the reading operator has to follow the same
    // one.
    argument << pixmap.width << pixmap.height << pixmap.bytes;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, StatusNotifierIconPixmap &pixmap)
{
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.bytes;
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const StatusNotifierToolTip &toolTip)
{
    argument.beginStructure();
    argument << toolTip.iconName << toolTip.iconPixmaps << toolTip.title << toolTip.description;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, StatusNotifierToolTip &toolTip)
{
    argument.beginStructure();
    argument >> toolTip.iconName >> toolTip.iconPixmaps >> toolTip.title >> toolTip.description;
    argument.endStructure();
    return argument;
}

} // namespace platform
