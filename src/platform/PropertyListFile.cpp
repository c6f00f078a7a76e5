#include "platform/PropertyListFile.h"

#include "platform/Date.h"
#include "platform/PlistPtr.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QVariantHash>

#include <plist/plist.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

struct BinaryBufferDeleter
{
    void operator()(char *buffer) const { plist_to_bin_free(buffer); }
};
using BinaryBuffer = std::unique_ptr<char, BinaryBufferDeleter>;

// --- dates ---------------------------------------------------------------------------------
// libplist 2.2 gets and sets dates only as 32-bit whole seconds plus microseconds around 2001:
// no dates before 1933 or after 2069, and the sign of a fraction is lost just before 2001.
// Its binary form, though, stores the date's own double (seconds since 2001), and libplist keeps
// that double unchanged when it reads or writes the binary form. So a date node is made by
// reading a one-object binary property list holding the exact double, and a date node's double
// is read back from the one-object binary property list that libplist writes for it.

constexpr std::size_t binaryHeaderSize = 8; // "bplist00"
constexpr std::size_t binaryTrailerSize = 32;
constexpr unsigned char binaryDateMarker = 0x33; // type 3 (date), 2^3 = 8 bytes

quint64 readBigEndian(const unsigned char *bytes, std::size_t size)
{
    quint64 value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

void writeBigEndian(unsigned char *bytes, std::size_t size, quint64 value)
{
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * (size - 1 - i)));
}

plist_t newDateNode(Date date)
{
    // header | date object at offset 8 | offset table (one 1-byte offset) | trailer
    std::array<unsigned char, binaryHeaderSize + 9 + 1 + binaryTrailerSize> bytes{};
    std::memcpy(bytes.data(), "bplist00", binaryHeaderSize);
    bytes[8] = binaryDateMarker;
    writeBigEndian(&bytes[9], 8, std::bit_cast<quint64>(date.secondsSinceReferenceDate()));
    const std::size_t offsetTable = 17;
    bytes[offsetTable] = binaryHeaderSize;
    unsigned char *trailer = &bytes[offsetTable + 1];
    trailer[6] = 1;                               // size of an offset
    trailer[7] = 1;                               // size of an object reference
    writeBigEndian(&trailer[8], 8, 1);            // number of objects
    writeBigEndian(&trailer[16], 8, 0);           // top object
    writeBigEndian(&trailer[24], 8, offsetTable); // where the offset table starts
    plist_t node = nullptr;
    plist_from_bin(reinterpret_cast<const char *>(bytes.data()),
                   static_cast<uint32_t>(bytes.size()), &node);
    return node;
}

std::optional<Date> dateNodeValue(plist_t node)
{
    const PlistPtr copy(plist_copy(node));
    char *raw = nullptr;
    uint32_t length = 0;
    plist_to_bin(copy.get(), &raw, &length);
    const BinaryBuffer buffer(raw);
    if (!raw || length < binaryHeaderSize + binaryTrailerSize)
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const unsigned char *>(raw);
    const unsigned char *trailer = bytes + length - binaryTrailerSize;
    const std::size_t offsetSize = trailer[6];
    const quint64 topObject = readBigEndian(&trailer[16], 8);
    const quint64 offsetTable = readBigEndian(&trailer[24], 8);
    const quint64 entry = offsetTable + topObject * offsetSize;
    if (offsetSize == 0 || offsetSize > 8 || entry + offsetSize > length)
        return std::nullopt;
    const quint64 offset = readBigEndian(bytes + entry, offsetSize);
    if (offset + 9 > length || bytes[offset] != binaryDateMarker)
        return std::nullopt;
    const double seconds = std::bit_cast<double>(readBigEndian(bytes + offset + 1, 8));
    return Date::fromSecondsSinceReferenceDate(seconds);
}

// --- values to nodes -----------------------------------------------------------------------

PlistPtr toNode(const QVariant &value);

PlistPtr toArrayNode(const QVariantList &list)
{
    PlistPtr array(plist_new_array());
    for (const QVariant &item : list) {
        PlistPtr node = toNode(item);
        if (!node)
            return nullptr;
        plist_array_append_item(array.get(), node.release());
    }
    return array;
}

PlistPtr toDictNode(const QVariantMap &map)
{
    PlistPtr dict(plist_new_dict());
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        PlistPtr node = toNode(it.value());
        if (!node)
            return nullptr;
        plist_dict_set_item(dict.get(), it.key().toUtf8().constData(), node.release());
    }
    return dict;
}

PlistPtr toNode(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<Date>())
        return PlistPtr(newDateNode(value.value<Date>()));
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return PlistPtr(plist_new_bool(value.toBool() ? 1 : 0));
    case QMetaType::LongLong:
        // libplist keeps integers as 64 bits and writes them back as signed numbers.
        return PlistPtr(plist_new_uint(static_cast<uint64_t>(value.toLongLong())));
    case QMetaType::Double:
        return PlistPtr(plist_new_real(value.toDouble()));
    case QMetaType::QString:
        return PlistPtr(plist_new_string(value.toString().toUtf8().constData()));
    case QMetaType::QByteArray: {
        const QByteArray data = value.toByteArray();
        return PlistPtr(plist_new_data(data.constData(), static_cast<uint64_t>(data.size())));
    }
    case QMetaType::QVariantList:
        return toArrayNode(value.toList());
    case QMetaType::QVariantMap:
        return toDictNode(value.toMap());
    default:
        return nullptr;
    }
}

// --- nodes to values -----------------------------------------------------------------------

std::optional<QVariant> fromNode(plist_t node);

std::optional<QVariant> fromArrayNode(plist_t node)
{
    QVariantList list;
    const uint32_t size = plist_array_get_size(node);
    list.reserve(static_cast<qsizetype>(size));
    for (uint32_t i = 0; i < size; ++i) {
        const std::optional<QVariant> item = fromNode(plist_array_get_item(node, i));
        if (!item)
            return std::nullopt;
        list.append(*item);
    }
    return QVariant(list);
}

// Reads a dictionary; a value of a type that has no place here makes the whole dictionary
// unreadable, except at the top level (`skipUnsupported`), where only that key is dropped, so
// that one odd entry in a hand-edited file does not cost all the others.
std::optional<QVariant> fromDictNode(plist_t node, bool skipUnsupported = false)
{
    QVariantMap map;
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(node, &it);
    bool complete = true;
    while (it && complete) {
        char *rawKey = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, it, &rawKey, &item);
        const QString key = QString::fromUtf8(rawKey);
        std::free(rawKey);
        if (!item)
            break;
        if (std::optional<QVariant> value = fromNode(item))
            map.insert(key, *value);
        else if (skipUnsupported)
            qWarning("Property list: ignoring the value of \"%s\", whose type is not supported",
                     qUtf8Printable(key));
        else
            complete = false;
    }
    std::free(it);
    if (!complete)
        return std::nullopt;
    return QVariant(map);
}

std::optional<QVariant> fromNode(plist_t node)
{
    if (std::optional<QVariant> scalar = plistScalarValue(node))
        return scalar;
    switch (plist_get_node_type(node)) {
    case PLIST_DATE:
        if (const std::optional<Date> date = dateNodeValue(node))
            return QVariant::fromValue(*date);
        return std::nullopt;
    case PLIST_ARRAY:
        return fromArrayNode(node);
    case PLIST_DICT:
        return fromDictNode(node);
    default: // keyed-archive references and the like have no place in a dictionary of values
        return std::nullopt;
    }
}

// --- canonical values ----------------------------------------------------------------------

std::optional<QVariant> canonicalList(const QVariantList &list)
{
    QVariantList result;
    result.reserve(list.size());
    for (const QVariant &item : list) {
        std::optional<QVariant> canonical = PropertyListFile::canonicalValue(item);
        if (!canonical)
            return std::nullopt;
        result.append(*canonical);
    }
    return QVariant(result);
}

template<typename Map>
std::optional<QVariant> canonicalMap(const Map &map)
{
    QVariantMap result;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        std::optional<QVariant> canonical = PropertyListFile::canonicalValue(it.value());
        if (!canonical || it.key().contains(QChar(0)))
            return std::nullopt;
        result.insert(it.key(), *canonical);
    }
    return QVariant(result);
}

// --- files ---------------------------------------------------------------------------------

QString systemError(const char *step, int error)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(step),
                                        QString::fromLocal8Bit(std::strerror(error)));
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<std::size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

bool syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

bool writeAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot create the folder %1").arg(folder);
        return false;
    }
    // A hidden name in the same folder: rename() replaces the file only within one file system.
    QByteArray temporary = QFile::encodeName(folder + QStringLiteral("/.") + info.fileName()
                                             + QStringLiteral(".XXXXXX"));
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC); // created with mode 0600
    if (fd < 0) {
        *error = systemError("cannot create a temporary file", errno);
        return false;
    }
    const char *failedStep = nullptr;
    int failure = 0;
    if (!writeAll(fd, bytes)) {
        failedStep = "cannot write";
        failure = errno;
    } else if (::fsync(fd) != 0) {
        failedStep = "cannot flush to disk";
        failure = errno;
    }
    if (::close(fd) != 0 && !failedStep) {
        failedStep = "cannot close";
        failure = errno;
    }
    if (!failedStep && ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        failedStep = "cannot replace the file";
        failure = errno;
    }
    if (failedStep) {
        *error = systemError(failedStep, failure);
        ::unlink(temporary.constData());
        return false;
    }
    // The rename itself lives in the folder: flush it so that the new file survives a power cut.
    if (!syncFolder(QFile::encodeName(folder))) {
        *error = systemError("cannot flush the folder to disk", errno);
        return false;
    }
    return true;
}

} // namespace

// --- PropertyListFile ----------------------------------------------------------------------

PropertyListFile::ReadResult PropertyListFile::read() const
{
    ReadResult result;
    QFile file(m_path);
    if (!file.exists())
        return result;
    if (!file.open(QIODevice::ReadOnly)) {
        result.status = ReadStatus::Unreadable;
        result.error = file.errorString();
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.status = ReadStatus::Unreadable;
        result.error = file.errorString();
        return result;
    }
    std::optional<QVariantMap> values = parse(bytes);
    if (!values) {
        result.status = ReadStatus::Corrupt;
        result.error = QStringLiteral("not a property list holding a dictionary of values");
        return result;
    }
    result.status = ReadStatus::Loaded;
    result.values = std::move(*values);
    return result;
}

bool PropertyListFile::write(const QVariantMap &values, QString *error) const
{
    QString message;
    bool written = false;
    const QByteArray bytes = serialize(values);
    if (bytes.isEmpty())
        message = QStringLiteral("a value cannot be kept in a property list");
    else
        written = writeAtomically(m_path, bytes, &message);
    if (error)
        *error = message;
    return written;
}

QString PropertyListFile::moveAside(QString *error) const
{
    const QString stamp
            = Date::now().toQDateTime().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    const QString base = m_path + QStringLiteral(".corrupt-") + stamp;
    QString target = base;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = base + u'-' + QString::number(n);
    if (::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(target).constData())
        != 0) {
        if (error)
            *error = systemError("cannot rename", errno);
        return QString();
    }
    return target;
}

std::optional<QVariant> PropertyListFile::canonicalValue(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<Date>())
        return value;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Double:
    case QMetaType::QByteArray:
        return value;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return QVariant(static_cast<qint64>(value.toLongLong()));
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong number = value.toULongLong();
        if (number > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return QVariant(static_cast<qint64>(number));
    }
    case QMetaType::Float:
        return QVariant(static_cast<double>(value.toFloat()));
    case QMetaType::QString:
        // Property-list strings end at a NUL character: such a string would come back cut short.
        if (value.toString().contains(QChar(0)))
            return std::nullopt;
        return value;
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        if (!dateTime.isValid())
            return std::nullopt;
        return QVariant::fromValue(Date::fromQDateTime(dateTime));
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList:
        return canonicalList(value.toList());
    case QMetaType::QVariantMap:
        return canonicalMap(value.toMap());
    case QMetaType::QVariantHash:
        return canonicalMap(value.toHash());
    default:
        return std::nullopt;
    }
}

bool PropertyListFile::sameValue(const QVariant &a, const QVariant &b)
{
    if (a.metaType() != b.metaType())
        return false;
    if (!a.isValid())
        return true;
    if (a.metaType() == QMetaType::fromType<Date>())
        return a.value<Date>() == b.value<Date>();
    switch (a.metaType().id()) {
    case QMetaType::Double: {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    case QMetaType::QVariantList: {
        const QVariantList x = a.toList();
        const QVariantList y = b.toList();
        return x.size() == y.size() && std::equal(x.cbegin(), x.cend(), y.cbegin(), sameValue);
    }
    case QMetaType::QVariantMap: {
        const QVariantMap x = a.toMap();
        const QVariantMap y = b.toMap();
        if (x.size() != y.size())
            return false;
        for (auto i = x.cbegin(), j = y.cbegin(); i != x.cend(); ++i, ++j) {
            if (i.key() != j.key() || !sameValue(i.value(), j.value()))
                return false;
        }
        return true;
    }
    default:
        return a == b;
    }
}

QByteArray PropertyListFile::serialize(const QVariantMap &values)
{
    const PlistPtr root = toDictNode(values);
    if (!root)
        return QByteArray();
    char *raw = nullptr;
    uint32_t length = 0;
    plist_to_bin(root.get(), &raw, &length);
    const BinaryBuffer buffer(raw);
    return raw ? QByteArray(raw, static_cast<qsizetype>(length)) : QByteArray();
}

std::optional<QVariantMap> PropertyListFile::parse(const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes.size() > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    plist_t raw = nullptr;
    plist_from_memory(bytes.constData(), static_cast<uint32_t>(bytes.size()), &raw);
    const PlistPtr root(raw);
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT)
        return std::nullopt;
    return fromDictNode(root.get(), true)->toMap();
}

} // namespace platform
