/*
 * Reads only as much of a binary property list as is needed to name the class of a keyed archive's
 * root and first element, or to tell whether its last object ends at the offset table. The
 * overloads of keyedArchiveRoot share one walk over a BinaryPlistView::Source: the plist is
 * checked, then UIDs are followed from $top into $objects. FilePieces is that source for a file,
 * with a small page cache. binaryPlistObjectsEnd scans the table with its own reads and needs the
 * view just for the last object.
 */
#include "platform/KeyedArchiveRoot.h"

#include "platform/BigEndian.h"
#include "platform/KeyedArchiveFormat.h"
#include "platform/RegularFile.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace platform {

namespace {

// Pieces of a file read with ordinary reads, the pages last read kept: the check asks for a few
// small pieces, several of them in one page and some more than once (an object's header before
// its contents, an offset table's neighbouring entries).
class FilePieces final : public BinaryPlistView::Source
{
public:
    explicit FilePieces(const RegularFile &file) : m_file(file), m_pages(pageCount) { }

    quint64 size() const override { return quint64(m_file.size()); }

    // The pointer holds only until the next call, which may refill the page or resize m_across.
    // Null means that the piece lies outside the file, is longer than a page or could not be read
    // whole.
    const uchar *bytes(quint64 offset, quint64 length) override
    {
        // The length is compared with what remains after the offset, because offset + length could
        // wrap around for a huge offset from a damaged file.
        if (offset > size() || length > size() - offset || length > pageSize)
            return nullptr;
        // Rounds down to a page: offset 8200 gives 8192, and the piece starts 8 bytes into it. Ten
        // bytes at 4090 would end at 4100, past 4096, and take the branch below.
        const quint64 start = offset / pageSize * pageSize;
        if (offset + length > start + pageSize) {
            // A piece across two pages is read on its own.
            m_across.resize(std::size_t(length));
            const qint64 got = m_file.read(
                    qint64(offset), reinterpret_cast<char *>(m_across.data()), qint64(length));
            return got == qint64(length) ? m_across.data() : nullptr;
        }
        Page *page = &m_pages[0];
        // A page already held wins at once; otherwise the loop ends on the least recently used
        // one. Unfilled pages have lastUse 0 and so go first.
        for (Page &candidate : m_pages) {
            if (candidate.start == start) {
                page = &candidate;
                break;
            }
            if (candidate.lastUse < page->lastUse)
                page = &candidate;
        }
        if (page->start != start) {
            // Set even when the read falls short: the page is then not read again while it is
            // held, and `filled` decides what it can serve.
            page->start = start;
            // Fewer bytes where the file ends, or has come to end since it was opened; none when
            // the system refuses.
            page->filled = std::max<qint64>(
                    0,
                    m_file.read(qint64(start), reinterpret_cast<char *>(page->bytes.data()),
                                qint64(pageSize)));
        }
        page->lastUse = ++m_uses;
        if (offset + length > start + quint64(page->filled))
            return nullptr;
        return page->bytes.data() + (offset - start);
    }

private:
    static constexpr quint64 pageSize = 4096;
    static constexpr std::size_t pageCount = 4;
    struct Page
    {
        // Not a multiple of pageSize, so an unfilled page matches no request.
        quint64 start = ~quint64(0);
        qint64 filled = 0;
        quint64 lastUse = 0;
        std::array<uchar, pageSize> bytes{};
    };

    const RegularFile &m_file;
    std::vector<Page> m_pages;
    quint64 m_uses = 0;
    std::vector<uchar> m_across;
};

} // namespace

std::optional<KeyedArchiveRoot> keyedArchiveRoot(BinaryPlistView::Source &source)
{
    namespace ka = keyedarchive;
    using Node = BinaryPlistView::Node;
    using Type = BinaryPlistView::Type;
    // The keyed archive's own dictionaries have four entries at most; a record's a few more.
    constexpr quint64 maxEntries = 64;
    constexpr quint64 maxText = 256;

    const std::optional<BinaryPlistView> plist = BinaryPlistView::checked(source);
    if (!plist)
        return std::nullopt;
    // A dictionary's value, looked up only in a dictionary of a few entries.
    const auto value = [&](Node dictionary, std::string_view key) {
        // A missing key or an oversized dictionary gives Node{}, which callers hand straight to
        // the next lookup; a chain is judged once, by the text at its end.
        return plist->length(dictionary) <= maxEntries ? plist->dictionaryItem(dictionary, key)
                                                       : Node{};
    };
    const auto text = [&](Node string) -> std::optional<QString> {
        if (plist->type(string) != Type::String || plist->length(string) > maxText)
            return std::nullopt;
        return plist->stringValue(string);
    };

    const Node top = plist->top();
    // An absent or overlong archiver name is an empty optional, which compares unequal to the text
    // and is refused like a wrong name.
    if (text(value(top, ka::archiverKey))
        != QLatin1StringView(ka::archiverName.data(), qsizetype(ka::archiverName.size())))
        return std::nullopt;
    const BinaryPlistView::References objects = plist->arrayItems(value(top, ka::objectsKey));
    // The entry of $objects that a UID object names.
    const auto archived = [&](Node uid) {
        if (plist->type(uid) != Type::Uid)
            return Node{};
        const quint64 i = plist->uidValue(uid);
        return i < objects.size() ? objects[std::size_t(i)] : Node{};
    };
    const auto className = [&](Node object) {
        return text(value(archived(value(object, ka::classKey)), ka::classNameKey));
    };

    const Node root = archived(value(value(top, ka::topKey), ka::rootKey));
    std::optional<QString> rootClass = className(root);
    if (!rootClass)
        return std::nullopt;
    KeyedArchiveRoot result;
    result.className = std::move(*rootClass);
    // An array's elements are UIDs in NS.objects.
    const BinaryPlistView::References elements = plist->arrayItems(value(root, "NS.objects"));
    // A root without elements leaves the optional unset, while a first element without a class,
    // such as a plain string, sets it to an empty string.
    if (elements.size() > 0)
        result.firstElementClassName = className(archived(elements[0])).value_or(QString());
    return result;
}

std::optional<KeyedArchiveRoot> keyedArchiveRoot(QByteArrayView bytes)
{
    BinaryPlistView::BytesSource source(bytes);
    return keyedArchiveRoot(source);
}

std::optional<KeyedArchiveRoot> keyedArchiveRoot(const RegularFile &file)
{
    if (!file.isOpen())
        return std::nullopt;
    file.adviseRandomAccess();
    FilePieces pieces(file);
    return keyedArchiveRoot(pieces);
}

ObjectsEnd binaryPlistObjectsEnd(const RegularFile &file, const std::atomic<bool> *cancel)
{
    using Result = ObjectsEnd::Result;
    constexpr qint64 headerSize = 8;
    constexpr qint64 trailerSize = 32;
    // The least is 8 + 1 + 32 = 41 bytes, which also keeps the trailer's position from being
    // negative.
    if (!file.isOpen() || file.size() < headerSize + 1 + trailerSize)
        return {Result::unreadable};
    uchar trailer[trailerSize];
    if (file.read(file.size() - trailerSize, reinterpret_cast<char *>(trailer), trailerSize)
                != trailerSize
        || BinaryPlistView::problemInTrailer(trailer, quint64(file.size())))
        return {Result::unreadable};
    const BinaryPlistView::Trailer fields = BinaryPlistView::trailerFields(trailer);
    const auto entrySize = std::size_t(fields.offsetSize);

    // The table a piece at a time: at hundreds of millions of objects it takes gigabytes.
    constexpr std::size_t pieceSize = std::size_t(1) << 20;
    // Rounded down to whole entries, so that none is split between two pieces: 3-byte entries give
    // 1048575 bytes, or 349525 entries.
    std::vector<uchar> piece(pieceSize / entrySize * entrySize);
    const quint64 perPiece = piece.size() / entrySize;
    quint64 last = 0;
    quint64 lastOffset = 0;
    for (quint64 first = 0; first < fields.objectCount; first += perPiece) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return {Result::cancelled};
        const quint64 count = std::min(perPiece, fields.objectCount - first);
        const auto length = qint64(count * entrySize);
        if (file.read(qint64(fields.tableOffset + first * entrySize),
                      reinterpret_cast<char *>(piece.data()), length)
            != length)
            return {Result::unreadable};
        for (quint64 i = 0; i < count; ++i) {
            const quint64 offset = readBigEndian(piece.data() + i * entrySize, entrySize);
            if (offset < quint64(headerSize) || offset >= fields.tableOffset)
                return {Result::offsetOutside, 0, first + i};
            // Objects need not lie in table order, so the largest offset is searched for. With >=,
            // the later of two entries sharing an offset wins, and the first entry is taken
            // whatever its offset.
            if (offset >= lastOffset) {
                lastOffset = offset;
                last = first + i;
            }
        }
    }

    FilePieces pieces(file);
    const std::optional<BinaryPlistView> plist = BinaryPlistView::checked(pieces);
    if (!plist)
        return {Result::unreadable};
    const std::optional<quint64> end = plist->objectEnd(BinaryPlistView::Node{last});
    if (!end)
        return {Result::malformedObject, 0, last};
    if (*end != fields.tableOffset)
        return {Result::gap, fields.tableOffset - *end, last};
    return {Result::dense};
}

} // namespace platform
