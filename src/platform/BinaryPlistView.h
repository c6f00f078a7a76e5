#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <optional>
#include <string_view>

namespace platform {

// Reads the objects of a binary property list ("bplist00") where they lie in its bytes, without
// building a tree of them: each object is known by its number in the offset table.
//
// It reads in one of two ways:
// - in place, over bytes in memory that PlistGuard::problemInBinary has passed (the
//   constructor), objects reachable from the top object: the guard has checked their offsets,
//   markers, lengths and references through problemInObject, so the reads check nothing again;
// - over bytes nobody has checked (checked()), every object before it is read, each piece of the
//   bytes asked of a Source as it is needed: an object out of range, whose header or contents do
//   not hold, or whose bytes the source does not hand over reads as no object (Type::Other), and
//   nothing of it is read. Its values are read only once type() has named their type.
// The view owns neither the bytes nor the source.
class BinaryPlistView
{
public:
    enum class Type { Other, Bool, Integer, Real, Date, Data, String, Array, Dictionary, Uid };

    // Bytes the checked view reads a piece at a time, such as a file read with ordinary reads.
    class Source
    {
    public:
        virtual ~Source() = default;
        // How many bytes there are, as far as is known: a file may shrink before it is read.
        virtual quint64 size() const = 0;
        // The `length` bytes at `offset`, valid until the next call; nothing when they are not
        // all there (beyond the end, a short read) or are more than the source hands over at
        // once.
        virtual const uchar *bytes(quint64 offset, quint64 length) = 0;
    };

    // Bytes in memory as a source.
    class BytesSource final : public Source
    {
    public:
        explicit BytesSource(QByteArrayView bytes) : m_bytes(bytes) { }
        quint64 size() const override { return quint64(m_bytes.size()); }
        const uchar *bytes(quint64 offset, quint64 length) override
        {
            if (offset > size() || length > size() - offset)
                return nullptr;
            return reinterpret_cast<const uchar *>(m_bytes.data()) + offset;
        }

    private:
        QByteArrayView m_bytes;
    };

    // An object's number; a default one stands for no object.
    struct Node
    {
        quint64 index = ~quint64(0);
        explicit operator bool() const { return index != ~quint64(0); }
    };

    // The references of an array, or the keys or values of a dictionary: in place over guarded
    // bytes, asked of the source one at a time over checked ones (no object where it has none).
    class References
    {
    public:
        References() = default;
        References(const uchar *at, quint64 count, int size)
            : m_at(at), m_count(count), m_size(size)
        { }
        References(Source *source, quint64 offset, quint64 count, int size)
            : m_source(source), m_offset(offset), m_count(count), m_size(size)
        { }
        std::size_t size() const { return std::size_t(m_count); }
        Node operator[](std::size_t i) const;

    private:
        const uchar *m_at = nullptr;
        Source *m_source = nullptr;
        quint64 m_offset = 0;
        quint64 m_count = 0;
        int m_size = 1;
    };

    // An object as its header lays it out: the marker, the count that follows it (elements,
    // entries, characters or bytes; the value's bytes less one for a UID) and where the contents
    // start, counted from the start of the bytes.
    struct Object
    {
        uchar marker = 0;
        quint64 count = 0;
        quint64 contents = 0;
    };

    // Over bytes in memory that PlistGuard::problemInBinary has passed.
    explicit BinaryPlistView(QByteArrayView bytes);
    // Over bytes nobody has checked, asked of `source` as they are read: nothing when they hold
    // no "bplist00" whose trailer holds. The source must outlive the view.
    static std::optional<BinaryPlistView> checked(Source &source);

    // Whether the trailer of the bytes holds: the widths of offsets and references, an offset
    // table between the header and the trailer with room for every object it claims, the top
    // object among them. The problem, if any.
    static std::optional<QString> problemInTrailer(QByteArrayView bytes);
    // The same of the 32 bytes of a trailer, for bytes of `size` in all (at least a header, an
    // object and the trailer).
    static std::optional<QString> problemInTrailer(const uchar *trailer, quint64 size);
    // The fields of a trailer that holds.
    struct Trailer
    {
        int offsetSize = 1;
        quint64 objectCount = 0;
        quint64 tableOffset = 0;
        // Where the offset table ends: where the trailer starts, as writers lay it out.
        quint64 tableEnd() const { return tableOffset + objectCount * quint64(offsetSize); }
    };
    static Trailer trailerFields(const uchar *trailer);
    // Whether an object holds: its offset before the offset table, its marker one of a type a
    // keyed archive uses, its header and contents before the offset table. The problem, if any;
    // otherwise its layout into `object`. The node must be one of the view's objects.
    std::optional<QString> problemInObject(Node node, Object *object = nullptr) const;
    // Where the object's bytes end, counted from the start of the bytes, once it holds: after its
    // marker alone for a boolean, after the value a fixed-size object's marker names, after the
    // elements, entries, characters or bytes its count declares. Nothing when it does not hold.
    std::optional<quint64> objectEnd(Node node) const;

    // The references an object's layout holds over guarded bytes: an array's elements, a
    // dictionary's keys and then its values; none for other objects.
    References references(const Object &object) const
    {
        const int kind = object.marker >> 4;
        const quint64 count = kind == 0xa ? object.count : kind == 0xd ? 2 * object.count : 0;
        return References(m_data + object.contents, count, m_refSize);
    }

    quint64 objectCount() const { return m_objectCount; }
    Node top() const { return Node{m_topObject}; }
    Type type(Node node) const;
    // An array's elements, a dictionary's entries, a string's characters or data's bytes.
    quint64 length(Node node) const;

    References arrayItems(Node array) const;
    quint64 dictionarySize(Node dictionary) const;
    // The value under `key` (compared as text, whether the key is stored as ASCII or UTF-16);
    // no object when there is none or `dictionary` is not a dictionary.
    Node dictionaryItem(Node dictionary, std::string_view key) const;
    References dictionaryKeys(Node dictionary) const;
    References dictionaryValues(Node dictionary) const;

    quint64 uidValue(Node uid) const;
    // The integer's 64 bits (property lists store them signed; narrower ones are unsigned).
    quint64 integerValue(Node integer) const;
    double realValue(Node real) const;
    bool boolValue(Node boolean) const;
    QString stringValue(Node string) const;
    QByteArray dataValue(Node data) const;
    // A string, integer (as qint64), real, boolean or data; nothing for other objects.
    std::optional<QVariant> scalarValue(Node node) const;

private:
    BinaryPlistView(const uchar *data, Source *source, const uchar *trailer);
    // The `length` bytes at `offset`: in place over guarded bytes, from the source over checked
    // ones (nothing where it has none).
    const uchar *bytesAt(quint64 offset, quint64 length) const
    {
        return m_source ? m_source->bytes(offset, length) : m_data + offset;
    }
    // The object's layout where it may be read as `type`: as the bytes have it over guarded
    // bytes, once it holds and is of that type over checked ones.
    std::optional<Object> layout(Node node, Type type) const;
    // The object's layout read without a check (guarded bytes only).
    Object guardedLayout(Node node) const;
    // The object's layout once it holds, whatever its type.
    std::optional<Object> checkedLayout(Node node) const;
    References referencesAt(quint64 offset, quint64 count) const;
    bool keyEquals(Node key, std::string_view text) const;

    const uchar *m_data = nullptr;
    Source *m_source = nullptr;
    int m_offsetSize = 1;
    int m_refSize = 1;
    quint64 m_objectCount = 0;
    quint64 m_topObject = 0;
    quint64 m_tableOffset = 0;
};

} // namespace platform
