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
// Only for bytes PlistGuard::problemInBinary has passed, and only for objects reachable from the
// top object: the guard has checked their offsets, markers, lengths and references, so nothing is
// checked again here. The view does not own the bytes.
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

    explicit BinaryPlistView(QByteArrayView bytes);

    Node top() const { return Node{m_topObject}; }
    Type type(Node node) const;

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
    const uchar *objectAt(Node node) const;
    Span span(Node node) const; // the count after the marker and where the contents start
    bool keyEquals(Node key, std::string_view text) const;

    const uchar *m_data;
    int m_offsetSize = 1;
    int m_refSize = 1;
    quint64 m_topObject = 0;
    quint64 m_tableOffset = 0;
};

} // namespace platform
