#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <optional>
#include <string_view>

namespace platform {

// Reads the objects of a binary property list ("bplist00") where they lie in its bytes, without
// building a tree of them: each object is known by its number in the offset table. The view does
// not own the bytes.
//
// It reads in one of two ways:
// - over bytes PlistGuard::problemInBinary has passed (the constructor), objects reachable from
//   the top object: the guard has checked their offsets, markers, lengths and references through
//   problemInObject, so the reads check nothing again;
// - over bytes nobody has checked (checked()), every object before it is read: an object out of
//   range or whose header or contents do not hold reads as no object (Type::Other), and nothing
//   of it is read. Its values are read only once type() has named their type.
class BinaryPlistView
{
public:
    enum class Type { Other, Bool, Integer, Real, Date, Data, String, Array, Dictionary, Uid };

    // An object's number; a default one stands for no object.
    struct Node
    {
        quint64 index = ~quint64(0);
        explicit operator bool() const { return index != ~quint64(0); }
    };

    // The references of an array, or the keys or values of a dictionary.
    class References
    {
    public:
        References() = default;
        References(const uchar *at, quint64 count, int size)
            : m_at(at), m_count(count), m_size(size)
        { }
        std::size_t size() const { return std::size_t(m_count); }
        Node operator[](std::size_t i) const;

    private:
        const uchar *m_at = nullptr;
        quint64 m_count = 0;
        int m_size = 1;
    };

    // An object as its header lays it out: the marker, the count that follows it (elements,
    // entries, characters or bytes; the value's bytes less one for a UID) and where the contents
    // start.
    struct Object
    {
        uchar marker = 0;
        quint64 count = 0;
        const uchar *contents = nullptr;
    };

    // Over bytes PlistGuard::problemInBinary has passed.
    explicit BinaryPlistView(QByteArrayView bytes);
    // Over any bytes: nothing when they hold no "bplist00" whose trailer holds.
    static std::optional<BinaryPlistView> checked(QByteArrayView bytes);

    // Whether the trailer of the bytes holds: the widths of offsets and references, an offset
    // table between the header and the trailer with room for every object it claims, the top
    // object among them. The problem, if any.
    static std::optional<QString> problemInTrailer(QByteArrayView bytes);
    // Whether an object holds: its offset before the offset table, its marker one of a type a
    // keyed archive uses, its header and contents before the offset table. The problem, if any;
    // otherwise its layout into `object`. The node must be one of the view's objects.
    std::optional<QString> problemInObject(Node node, Object *object = nullptr) const;

    // The references an object's layout holds: an array's elements, a dictionary's keys and then
    // its values; none for other objects.
    References references(const Object &object) const
    {
        const int kind = object.marker >> 4;
        const quint64 count = kind == 0xa ? object.count : kind == 0xd ? 2 * object.count : 0;
        return References(object.contents, count, m_refSize);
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
    struct Span
    {
        const uchar *at;
        quint64 count;
    };
    BinaryPlistView(QByteArrayView bytes, bool checked);
    const uchar *objectAt(Node node) const;
    Span span(Node node) const; // the count after the marker and where the contents start
    bool keyEquals(Node key, std::string_view text) const;
    // Whether the node may be read as `type`: always over guarded bytes.
    bool holds(Node node, Type type) const { return !m_checked || this->type(node) == type; }

    const uchar *m_data;
    bool m_checked = false;
    int m_offsetSize = 1;
    int m_refSize = 1;
    quint64 m_objectCount = 0;
    quint64 m_topObject = 0;
    quint64 m_tableOffset = 0;
};

} // namespace platform
