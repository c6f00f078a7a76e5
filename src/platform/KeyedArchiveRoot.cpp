#include "platform/KeyedArchiveRoot.h"

#include "platform/KeyedArchiveFormat.h"

#include <QIODevice>

#include <string_view>

namespace platform {

namespace {

// The parts of a binary property list that lead from its trailer to one object, read one at a
// time from the device. Every count, offset and reference is checked before it is followed, and
// containers are read only up to a few entries, so that a hostile file costs a bounded number of
// small reads.
class PlistPeek
{
public:
    enum Kind : uchar { asciiString = 0x5, utf16String = 0x6, uid = 0x8, array = 0xA, dict = 0xD };

    struct Object
    {
        uchar kind = 0;      // the marker's high nibble
        uchar low = 0;       // the marker's low nibble
        quint64 count = 0;   // elements, entries or characters
        qint64 contents = 0; // where they start
    };

    explicit PlistPeek(QIODevice &device) : m_device(device) { }

    // The trailer; false when the device holds no binary property list of sound proportions.
    bool open()
    {
        constexpr qint64 trailerSize = 32;
        m_size = m_device.size();
        if (m_size < magicSize + 1 + trailerSize || read(0, magicSize) != "bplist00")
            return false;
        const QByteArray trailer = read(m_size - trailerSize, trailerSize);
        if (trailer.size() != trailerSize)
            return false;
        const auto *t = reinterpret_cast<const uchar *>(trailer.constData());
        m_offsetSize = t[6];
        m_refSize = t[7];
        m_objects = bigEndian(t + 8, 8);
        m_top = bigEndian(t + 16, 8);
        m_table = bigEndian(t + 24, 8);
        const auto isWidth = [](quint64 w) { return w == 1 || w == 2 || w == 4 || w == 8; };
        const quint64 end = quint64(m_size - trailerSize);
        return isWidth(m_offsetSize) && isWidth(m_refSize) && m_objects > 0 && m_top < m_objects
                && m_table >= quint64(magicSize) && m_table < end
                && m_objects <= (end - m_table) / m_offsetSize;
    }

    quint64 top() const { return m_top; }

    std::optional<Object> object(quint64 index) const
    {
        if (index >= m_objects)
            return std::nullopt;
        const QByteArray offsetBytes = read(qint64(m_table + index * m_offsetSize), m_offsetSize);
        if (offsetBytes.size() != qsizetype(m_offsetSize))
            return std::nullopt;
        const quint64 offset = bigEndian(offsetBytes, m_offsetSize);
        if (offset < quint64(magicSize) || offset >= m_table)
            return std::nullopt;
        const QByteArray marker = read(qint64(offset), 1);
        if (marker.size() != 1)
            return std::nullopt;
        Object o;
        o.kind = uchar(marker[0]) >> 4;
        o.low = uchar(marker[0]) & 0xF;
        o.count = o.low;
        o.contents = qint64(offset) + 1;
        if (o.kind == uid) {
            o.count = quint64(o.low) + 1; // the value's bytes
        } else if (o.low == 0xF && o.kind != 0x0 && o.kind != 0x1 && o.kind != 0x2) {
            // A longer count follows as an integer object.
            const QByteArray intMarker = read(o.contents, 1);
            if (intMarker.size() != 1 || (uchar(intMarker[0]) >> 4) != 0x1)
                return std::nullopt;
            const int width = 1 << (uchar(intMarker[0]) & 0xF);
            if (width > 8)
                return std::nullopt;
            const QByteArray countBytes = read(o.contents + 1, width);
            if (countBytes.size() != width)
                return std::nullopt;
            o.count = bigEndian(countBytes, width);
            o.contents += 1 + width;
        }
        // The contents lie between the header and the offset table.
        const quint64 unit = o.kind == utf16String ? 2
                : (o.kind == array)                ? m_refSize
                : (o.kind == dict)                 ? 2 * m_refSize
                                                   : 1;
        if (quint64(o.contents) > m_table || o.count > (m_table - quint64(o.contents)) / unit)
            return std::nullopt;
        return o;
    }

    // The `i`th reference of an array's elements (or of a dictionary's keys, then values).
    std::optional<quint64> reference(const Object &container, quint64 i) const
    {
        const QByteArray bytes = read(container.contents + qint64(i * m_refSize), m_refSize);
        if (bytes.size() != qsizetype(m_refSize))
            return std::nullopt;
        const quint64 ref = bigEndian(bytes, m_refSize);
        return ref < m_objects ? std::optional(ref) : std::nullopt;
    }

    // The value under `key` in a dictionary of at most maxEntries entries.
    std::optional<quint64> dictionaryValue(quint64 index, std::string_view key) const
    {
        const std::optional<Object> d = object(index);
        if (!d || d->kind != dict || d->count > maxEntries)
            return std::nullopt;
        for (quint64 i = 0; i < d->count; ++i) {
            const std::optional<quint64> k = reference(*d, i);
            if (!k)
                return std::nullopt;
            const std::optional<QString> text = string(*k);
            if (text && *text == QLatin1StringView(key.data(), qsizetype(key.size())))
                return reference(*d, d->count + i);
        }
        return std::nullopt;
    }

    std::optional<quint64> arrayElement(quint64 index, quint64 i) const
    {
        const std::optional<Object> a = object(index);
        if (!a || a->kind != array || i >= a->count)
            return std::nullopt;
        return reference(*a, i);
    }

    std::optional<quint64> uidValue(quint64 index) const
    {
        const std::optional<Object> o = object(index);
        if (!o || o->kind != uid)
            return std::nullopt;
        const QByteArray bytes = read(o->contents, qint64(o->count));
        if (bytes.size() != qsizetype(o->count) || o->count > 8)
            return std::nullopt;
        return bigEndian(bytes, int(o->count));
    }

    // A string of at most maxText characters.
    std::optional<QString> string(quint64 index) const
    {
        const std::optional<Object> o = object(index);
        if (!o || (o->kind != asciiString && o->kind != utf16String) || o->count > maxText)
            return std::nullopt;
        if (o->kind == asciiString) {
            const QByteArray bytes = read(o->contents, qint64(o->count));
            if (bytes.size() != qsizetype(o->count))
                return std::nullopt;
            return QString::fromLatin1(bytes);
        }
        const QByteArray bytes = read(o->contents, qint64(o->count * 2));
        if (bytes.size() != qsizetype(o->count * 2))
            return std::nullopt;
        QString text(qsizetype(o->count), Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i)
            text[i] = QChar(char16_t(bigEndian(bytes.mid(i * 2, 2), 2)));
        return text;
    }

private:
    static constexpr qint64 magicSize = 8;
    // The keyed archive's own dictionaries have four entries at most; a record's a few more.
    static constexpr quint64 maxEntries = 64;
    static constexpr quint64 maxText = 256;

    static quint64 bigEndian(const uchar *at, int width)
    {
        quint64 value = 0;
        for (int i = 0; i < width; ++i)
            value = (value << 8) | at[i];
        return value;
    }
    static quint64 bigEndian(const QByteArray &bytes, quint64 width)
    {
        return bigEndian(reinterpret_cast<const uchar *>(bytes.constData()), int(width));
    }

    QByteArray read(qint64 at, qint64 count) const
    {
        if (at < 0 || count < 0 || at > m_size || count > m_size - at || !m_device.seek(at))
            return {};
        return m_device.read(count);
    }

    QIODevice &m_device;
    qint64 m_size = 0;
    quint64 m_offsetSize = 1;
    quint64 m_refSize = 1;
    quint64 m_objects = 0;
    quint64 m_top = 0;
    quint64 m_table = 0;
};

} // namespace

std::optional<KeyedArchiveRoot> keyedArchiveRoot(QIODevice &device)
{
    namespace ka = keyedarchive;
    PlistPeek plist(device);
    if (!plist.open())
        return std::nullopt;
    const quint64 top = plist.top();
    const std::optional<quint64> archiver = plist.dictionaryValue(top, ka::archiverKey);
    const std::optional<QString> archiverName = archiver ? plist.string(*archiver) : std::nullopt;
    if (!archiverName
        || *archiverName
                != QLatin1StringView(ka::archiverName.data(), qsizetype(ka::archiverName.size())))
        return std::nullopt;
    const std::optional<quint64> objects = plist.dictionaryValue(top, ka::objectsKey);
    if (!objects)
        return std::nullopt;
    // The entry of $objects that a UID object names.
    const auto archived = [&](std::optional<quint64> uidObject) -> std::optional<quint64> {
        const std::optional<quint64> uid = uidObject ? plist.uidValue(*uidObject) : std::nullopt;
        return uid ? plist.arrayElement(*objects, *uid) : std::nullopt;
    };
    const auto className = [&](std::optional<quint64> object) -> std::optional<QString> {
        const std::optional<quint64> classObject
                = archived(object ? plist.dictionaryValue(*object, ka::classKey) : std::nullopt);
        const std::optional<quint64> name = classObject
                ? plist.dictionaryValue(*classObject, ka::classNameKey)
                : std::nullopt;
        return name ? plist.string(*name) : std::nullopt;
    };

    const std::optional<quint64> topEntries = plist.dictionaryValue(top, ka::topKey);
    const std::optional<quint64> root
            = archived(topEntries ? plist.dictionaryValue(*topEntries, ka::rootKey) : std::nullopt);
    std::optional<QString> rootClass = className(root);
    if (!rootClass)
        return std::nullopt;
    KeyedArchiveRoot result;
    result.className = std::move(*rootClass);
    // An array's elements are UIDs in NS.objects.
    const std::optional<quint64> elements = plist.dictionaryValue(*root, "NS.objects");
    const std::optional<quint64> first = elements ? plist.arrayElement(*elements, 0) : std::nullopt;
    if (first)
        result.firstElementClassName = className(archived(first)).value_or(QString());
    return result;
}

} // namespace platform
