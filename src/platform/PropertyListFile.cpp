/*
 * Turns a map of values into binary property-list bytes and back, and replaces the file on disk in
 * one step. Reading goes from a size-limited regular file to parse(), which has PlistGuard check
 * the bytes before libplist or the XML reader builds values from them. Writing goes from
 * serialize() to a temporary file that is renamed over the old one. canonicalValue() brings a
 * value to the few types that serialize() accepts, so it belongs before a write: one value of
 * another type makes the whole write fail.
 */
#include "platform/PropertyListFile.h"

#include "platform/BigEndian.h"
#include "platform/BinaryPlistWriter.h"
#include "platform/Date.h"
#include "platform/KeyedArchiveFormat.h"
#include "platform/PlistGuard.h"
#include "platform/PlistPtr.h"
#include "platform/RegularFile.h"
#include "platform/XmlPlistReader.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QVariantHash>

#include <plist/plist.h>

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

// libplist takes lengths of 32 bits.
constexpr quint64 maxFileSize = std::numeric_limits<uint32_t>::max();

// Releases a buffer that plist_to_bin() allocated, which has to go back through libplist's own
// function. unique_ptr skips the call for a null pointer, so a failed conversion needs no check of
// its own.
struct BinaryBufferDeleter
{
    void operator()(char *buffer) const { plist_to_bin_free(buffer); }
};
using BinaryBuffer = std::unique_ptr<char, BinaryBufferDeleter>;

// --- dates ---------------------------------------------------------------------------------
// libplist 2.2 gets dates only as 32-bit whole seconds plus microseconds around 2001: no dates
// before 1933 or after 2069, and the sign of a fraction is lost just before 2001. Its binary
// form, though, stores the date's own double (seconds since 2001), and libplist keeps that double
// unchanged when it reads or writes the binary form. So a date node's double is read back from the
// one-object binary property list that libplist writes for it.

constexpr std::size_t binaryHeaderSize = 8; // "bplist00"
constexpr std::size_t binaryTrailerSize = 32;
constexpr unsigned char binaryDateMarker = 0x33; // type 3 (date), 2^3 = 8 bytes

// Walks the written list from its end: the trailer locates the offset table, the table locates the
// object, and the object holds the double. With one-byte offsets the list has 50 bytes: header at
// 0, date at 8, table at 17, trailer at 18. The entry is then at 17, the offset read there is 8,
// and the double starts at 9. Bytes that do not fit this layout give nothing.
std::optional<Date> dateNodeValue(plist_t node)
{
    // The copy has no parent, so the date is the only object of the list written from it.
    const PlistPtr copy(plist_copy(node));
    char *raw = nullptr;
    uint32_t length = 0;
    plist_to_bin(copy.get(), &raw, &length);
    const BinaryBuffer buffer(raw);
    if (!raw || length < binaryHeaderSize + binaryTrailerSize)
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const unsigned char *>(raw);
    const unsigned char *trailer = bytes + length - binaryTrailerSize;
    // Byte 6 of the trailer is the width of a table entry, bytes 16 to 23 are the index of the top
    // object, and bytes 24 to 31 are the position of the table, all big-endian.
    const std::size_t offsetSize = trailer[6];
    const quint64 topObject = readBigEndian(&trailer[16], 8);
    const quint64 offsetTable = readBigEndian(&trailer[24], 8);
    const quint64 entry = offsetTable + topObject * offsetSize;
    // An offset has to fit into 64 bits, hence the width of at most 8, and its entry has to end
    // within the buffer before it is read.
    if (offsetSize == 0 || offsetSize > 8 || entry + offsetSize > length)
        return std::nullopt;
    const quint64 offset = readBigEndian(bytes + entry, offsetSize);
    // Nine bytes have to be there: the marker and the eight of the double.
    if (offset + 9 > length || bytes[offset] != binaryDateMarker)
        return std::nullopt;
    const double seconds = std::bit_cast<double>(readBigEndian(bytes + offset + 1, 8));
    return Date::fromSecondsSinceReferenceDate(seconds);
}

// --- values to bytes -----------------------------------------------------------------------
// Through the project's own binary writer: libplist's keeps its objects in a hash table of fixed
// size and slows down quadratically with the number of values.

std::optional<BinaryPlistWriter::Ref> addValue(BinaryPlistWriter &writer, const QVariant &value,
                                               int depth);

// Items go into the writer before their array, because addArray() takes the references they got.
// One item that cannot be written fails the whole list instead of leaving a gap that would shift
// the later items.
std::optional<BinaryPlistWriter::Ref> addList(BinaryPlistWriter &writer, const QVariantList &list,
                                              int depth)
{
    std::vector<BinaryPlistWriter::Ref> items;
    items.reserve(std::size_t(list.size()));
    for (const QVariant &item : list) {
        const auto ref = addValue(writer, item, depth + 1);
        if (!ref)
            return std::nullopt;
        items.push_back(*ref);
    }
    return writer.addArray(items);
}

std::optional<BinaryPlistWriter::Ref> addMap(BinaryPlistWriter &writer, const QVariantMap &map,
                                             int depth)
{
    std::vector<BinaryPlistWriter::Ref> keys;
    std::vector<BinaryPlistWriter::Ref> values;
    keys.reserve(std::size_t(map.size()));
    values.reserve(std::size_t(map.size()));
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const auto value = addValue(writer, it.value(), depth + 1);
        // PlistGuard refuses a key with a NUL character, so a file holding one could not be read
        // back.
        if (!value || it.key().contains(QChar(0)))
            return std::nullopt;
        // The two vectors run in parallel: the key at position i belongs to the value at position
        // i, so both grow in the same step.
        keys.push_back(writer.addString(it.key()));
        values.push_back(*value);
    }
    return writer.addDictionary(keys, values);
}

// `depth` counts the levels down to the value, the top dictionary being level 1.
std::optional<BinaryPlistWriter::Ref> addValue(BinaryPlistWriter &writer, const QVariant &value,
                                               int depth)
{
    // PlistGuard applies the same limit on reading, so no list is written that parse() would
    // refuse for its depth. The limit also bounds the recursion through addList() and addMap().
    if (depth > keyedarchive::maxDepth)
        return std::nullopt;
    // The id of a custom type is assigned at run time and cannot be a case label, so Date is
    // tested ahead of the switch.
    if (value.metaType() == QMetaType::fromType<Date>())
        return writer.addDate(value.value<Date>().secondsSinceReferenceDate());
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return writer.addBoolean(value.toBool());
    case QMetaType::LongLong:
        return writer.addInteger(value.toLongLong());
    case QMetaType::Double:
        return writer.addReal(value.toDouble());
    case QMetaType::QString:
        return writer.addString(value.toString());
    case QMetaType::QByteArray:
        return writer.addData(value.toByteArray());
    case QMetaType::QVariantList:
        return addList(writer, value.toList(), depth);
    case QMetaType::QVariantMap:
        return addMap(writer, value.toMap(), depth);
    default:
        // An int or a float ends up here too: canonical() has to widen it to qint64 or double
        // first. So does an invalid QVariant, for which there is no case.
        return std::nullopt;
    }
}

// --- nodes to values -----------------------------------------------------------------------

std::optional<QVariant> fromNode(plist_t node);

// An item that cannot be read fails the whole array, since dropping it would change the positions
// of those after it. The item nodes still belong to the array node and are not freed here.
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
        // The key comes back as an allocated copy to be freed here, while the item stays with the
        // dictionary. After the last entry both are null: converting and freeing a null key is
        // harmless, and the null item ends the loop.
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
    // The loop ends through a flag rather than a return, so the iterator is freed on the failing
    // path as well.
    std::free(it);
    if (!complete)
        return std::nullopt;
    return QVariant(map);
}

// Reads one node of any kind, recursing through arrays and dictionaries. The recursion goes as
// deep as the list nests, which PlistGuard has limited before parse() gets here.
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
        // Nested dictionaries are read strictly: if b in {a: {b: ...}} has an unsupported type, a
        // is lost as a whole, and only the top level carries on without it.
        return fromDictNode(node);
    default: // keyed-archive references and the like have no place in a dictionary of values
        return std::nullopt;
    }
}

// --- canonical values ----------------------------------------------------------------------

// `levels`: how deep the value may nest (a scalar takes one level, a list of scalars two).
std::optional<QVariant> canonical(const QVariant &value, int levels);

// Each item has one level less than the list. With 2 levels a list of numbers passes, but a list
// holding a list of numbers fails, because the inner numbers would be left with 0.
std::optional<QVariant> canonicalList(const QVariantList &list, int levels)
{
    QVariantList result;
    result.reserve(list.size());
    for (const QVariant &item : list) {
        std::optional<QVariant> value = canonical(item, levels - 1);
        if (!value)
            return std::nullopt;
        result.append(*value);
    }
    return QVariant(result);
}

// Serves QVariantMap and QVariantHash alike. The result is a QVariantMap in either case, sorted by
// key, so the order of a hash does not matter to sameValue().
template<typename Map>
std::optional<QVariant> canonicalMap(const Map &map, int levels)
{
    QVariantMap result;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        std::optional<QVariant> value = canonical(it.value(), levels - 1);
        if (!value || it.key().contains(QChar(0)))
            return std::nullopt;
        result.insert(it.key(), *value);
    }
    return QVariant(result);
}

// Reduces a value to the types that fromNode() gives back: whole numbers become qint64, floats
// double, QDateTime a Date. A value kept in this form can thus be compared by type with one read
// from the file. Nothing comes back for a value that has no such form or nests too deeply.
std::optional<QVariant> canonical(const QVariant &value, int levels)
{
    if (levels < 1)
        return std::nullopt;
    if (value.metaType() == QMetaType::fromType<Date>())
        return value;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Double:
    case QMetaType::QByteArray:
        return value;
    // Each of these types fits into qint64, so the conversion needs no range check, unlike the
    // unsigned 64-bit ones below.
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
        // 9223372036854775807 still passes; one more is refused, since the cast would turn it into
        // a negative number.
        if (number > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return QVariant(static_cast<qint64>(number));
    }
    case QMetaType::Float:
        // The widening is exact, so the float's own rounding becomes visible: 0.1f turns into
        // about 0.100000001, not into the double 0.1.
        return QVariant(static_cast<double>(value.toFloat()));
    case QMetaType::QString:
        // Strings are kept as NUL-free text, so that they read back whole wherever they are read.
        if (value.toString().contains(QChar(0)))
            return std::nullopt;
        return value;
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        if (!dateTime.isValid())
            return std::nullopt;
        return QVariant::fromValue(Date::fromQDateTime(dateTime));
    }
    // toList() makes a list of strings out of a QStringList, and each string then passes through
    // the NUL check above.
    case QMetaType::QStringList:
    case QMetaType::QVariantList:
        return canonicalList(value.toList(), levels);
    case QMetaType::QVariantMap:
        return canonicalMap(value.toMap(), levels);
    case QMetaType::QVariantHash:
        return canonicalMap(value.toHash(), levels);
    default:
        return std::nullopt;
    }
}

// --- files ---------------------------------------------------------------------------------

QString systemError(const char *step, int error)
{
    // Both texts go into a single arg() call, so a percent sequence within the first is not taken
    // for a placeholder.
    return QStringLiteral("%1: %2").arg(QLatin1String(step),
                                        QString::fromLocal8Bit(std::strerror(error)));
}

// write() may take fewer bytes than offered: of 10 bytes it may take 4, and the loop goes on with
// the other 6. A call interrupted by a signal is repeated. On failure errno is left for the caller
// to read.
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

// Flushes the folder's entries, which hold the names of its files; fsync() on a file does not
// cover them. O_DIRECTORY makes the open fail if the path is something else.
bool syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// Readers see either the old content or the new one, never a part, because the name changes over
// in a single rename(). The order matters: write, flush if durable, close, rename, then flush the
// folder. Until the rename succeeds, the old file stays untouched.
bool writeAtomically(const QString &path, const QByteArray &bytes, QString *error, bool durable)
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
    // mkostemp() replaces the XXXXXX within the array itself, so from here on temporary holds the
    // real name that the rename and the cleanup use.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC); // created with mode 0600
    if (fd < 0) {
        *error = systemError("cannot create a temporary file", errno);
        return false;
    }
    // The first failure is the one reported. Its errno is saved at once, because the calls that
    // follow, such as close(), may overwrite it.
    const char *failedStep = nullptr;
    int failure = 0;
    if (!writeAll(fd, bytes)) {
        failedStep = "cannot write";
        failure = errno;
    } else if (durable && ::fsync(fd) != 0) {
        failedStep = "cannot flush to disk";
        failure = errno;
    }
    // The descriptor is closed whatever happened before. A failing close counts too, as some file
    // systems report a write error only then.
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
    if (durable && !syncFolder(QFile::encodeName(folder))) {
        *error = systemError("cannot flush the folder to disk", errno);
        // The new content is already in place at this point; false tells that it may not outlast a
        // power cut.
        return false;
    }
    return true;
}

} // namespace

// --- PropertyListFile ----------------------------------------------------------------------

PropertyListFile::ReadResult PropertyListFile::read() const
{
    ReadResult result;
    const auto unreadable = [&result](int error) {
        result.status = ReadStatus::Unreadable;
        result.systemError = error;
        result.error = QString::fromLocal8Bit(std::strerror(error));
        return result;
    };
    const auto corrupt = [&result](const QString &problem) {
        result.status = ReadStatus::Corrupt;
        result.error = problem;
        return result;
    };
    // A named pipe or a device put in the file's place is refused rather than read: opening it
    // could wait for good.
    const RegularFile file(m_path);
    if (!file.isOpen()) {
        // No file at the path, or a parent that is no folder, is not an error: the result goes
        // back as it was constructed, without a message.
        if (file.systemError() == ENOENT || file.systemError() == ENOTDIR)
            return result;
        // A refusal without a system error concerns the kind of file found, so it counts as
        // corrupt content rather than as a failure to read.
        if (file.systemError() != 0)
            return unreadable(file.systemError());
        return corrupt(file.errorString());
    }
    if (quint64(file.size()) > maxFileSize)
        return corrupt(QStringLiteral("it is larger than any property list this program reads"));
    // Cut short meanwhile, what was read is judged like any other content.
    const std::optional<QByteArray> bytes = file.readAll();
    if (!bytes)
        return unreadable(errno);
    QString problem;
    std::optional<QVariantMap> values = parse(*bytes, &problem);
    if (!values)
        return corrupt(problem);
    result.status = ReadStatus::Loaded;
    result.values = std::move(*values);
    return result;
}

bool PropertyListFile::write(const QVariantMap &values, QString *error, bool durable) const
{
    return writeBytes(serialize(values), error, durable);
}

// Empty bytes are how serialize() reports a value it cannot write, so they never replace the
// existing file. Even an empty map gives bytes, as the format has a header and a trailer.
bool PropertyListFile::writeBytes(const QByteArray &bytes, QString *error, bool durable) const
{
    QString message;
    bool written = false;
    if (bytes.isEmpty())
        message = QStringLiteral("a value cannot be kept in a property list");
    else
        written = writeAtomically(m_path, bytes, &message, durable);
    // Also set on success, where it clears any earlier text in the caller's string.
    if (error)
        *error = message;
    return written;
}

// Renames the file to a free name beside it and returns that name, or an empty string on failure.
// The content is kept, and m_path is then free for a new file.
QString PropertyListFile::moveAside(QString *error) const
{
    const QString stamp
            = Date::now().toQDateTime().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    const QString base = m_path + QStringLiteral(".corrupt-") + stamp;
    // rename() would replace an existing target, so a taken name gets a number: the bare stamp
    // first, then "-2", "-3" and so on.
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

// The top dictionary takes one of the levels, so a value has one less to use. If the limit were 3,
// a list of numbers would just fit: dictionary 1, list 2, number 3.
std::optional<QVariant> PropertyListFile::canonicalValue(const QVariant &value)
{
    // Below the file's top dictionary.
    return canonical(value, keyedarchive::maxDepth - 1);
}

// The types have to match first, so a qint64 1 and a double 1.0 differ; values should be in
// canonical form before they are compared. Lists and maps are compared item by item through this
// method, so its rules for doubles and dates hold at every level.
bool PropertyListFile::sameValue(const QVariant &a, const QVariant &b)
{
    if (a.metaType() != b.metaType())
        return false;
    // Two invalid values count as the same.
    if (!a.isValid())
        return true;
    if (a.metaType() == QMetaType::fromType<Date>())
        return a.value<Date>() == b.value<Date>();
    switch (a.metaType().id()) {
    case QMetaType::Double: {
        const double x = a.toDouble();
        const double y = b.toDouble();
        // NaN is unequal even to itself, so without the second test a stored NaN would look
        // changed at each comparison.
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
        // Both maps are sorted by key and equal in size, so equal maps have the same key at each
        // step and one pass is enough.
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

// The map itself is level 1. If any value in it cannot be written, the result is empty and the
// objects added so far go away with the writer.
QByteArray PropertyListFile::serialize(const QVariantMap &values)
{
    BinaryPlistWriter writer;
    const auto top = addMap(writer, values, 1);
    return top ? writer.finish(*top) : QByteArray();
}

std::optional<QVariantMap> PropertyListFile::parse(const QByteArray &bytes, QString *error)
{
    const auto fail = [error](const QString &problem) -> std::optional<QVariantMap> {
        if (error)
            *error = problem;
        return std::nullopt;
    };
    if (bytes.isEmpty())
        return fail(QStringLiteral("the file is empty"));
    // plist_from_bin() below takes a 32-bit length; a larger size would be cut off by the cast.
    if (quint64(bytes.size()) > maxFileSize)
        return fail(QStringLiteral("the file is too large"));
    // Guarded first, and then parsed in the form the guard checked: libplist recurses once per
    // level, copies shared objects out and aborts on some keys (see PlistGuard). XML is read by
    // a reader of our own, in linear time.
    const bool binary = bytes.startsWith("bplist");
    // Without this test a binary list of another version would reach a parser that expects the
    // "bplist00" layout.
    if (binary && !bytes.startsWith("bplist00"))
        return fail(QStringLiteral("it is a binary property list of an unsupported version"));
    if (const auto problem
        = binary ? PlistGuard::problemInBinary(bytes) : PlistGuard::problemInXml(bytes))
        return fail(*problem);
    const QString noDictionary
            = QStringLiteral("it is a property list without a dictionary at the top");
    if (!binary) {
        QString problem;
        const std::optional<QVariant> root = XmlPlistReader::read(bytes, &problem);
        if (!root)
            return fail(problem);
        if (root->metaType().id() != QMetaType::QVariantMap)
            return fail(noDictionary);
        return root->toMap();
    }
    plist_t raw = nullptr;
    plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &raw);
    // The owner takes the tree at once, so each return below frees it, and the values handed out
    // are built as Qt types of their own.
    const PlistPtr root(raw);
    if (!root)
        return fail(QStringLiteral("it is not a property list"));
    if (plist_get_node_type(root.get()) != PLIST_DICT)
        return fail(noDictionary);
    // Reading the optional without a test relies on the flag: with skipUnsupported set, no entry
    // can make the dictionary incomplete, so a map always comes back, if need be an empty one.
    return fromDictNode(root.get(), true)->toMap();
}

} // namespace platform
