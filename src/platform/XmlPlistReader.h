#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <QXmlStreamReader>

#include <atomic>
#include <functional>
#include <optional>

namespace platform {

// Reads an XML property list into values of the forms PropertyListFile keeps: bool, qint64,
// double, QString, QByteArray, platform::Date, QVariantList and QVariantMap. The settings file
// and the XML form of keyed archives (KeyedUnarchiver) are read with it.
//
// Written here rather than left to libplist: libplist 2.2 looks up every key of a dictionary
// it reads among the keys before it, so a file of a few hundred thousand keys takes seconds to
// read and a larger one minutes. This reader walks the document once with QXmlStreamReader and
// keeps its own stack, so its time is linear in the size of the input and its nesting costs no
// recursion. Run PlistGuard::problemInXml first: the limits (depth, integer widths) are the
// guard's.
//
// It reads the document a block at a time and a token at a time, as the guard does, and stops
// once `cancel` is set: within a token, whatever the size of the file (a backup of 64 MiB takes
// seconds).
class XmlPlistReader
{
public:
    // The top value, or nothing with the reason in `error` (also once `cancel` is set).
    static std::optional<QVariant> read(QByteArrayView xml, QString *error = nullptr,
                                        const std::atomic<bool> *cancel = nullptr);

    // The document as a pass over it (the guard's, this reader's) reads it: a QXmlStreamReader
    // that takes the bytes a block at a time. Handed them whole, it converts all of them to text
    // before its first token, a second or more for a backup of 64 MiB before a cancel is first
    // looked at. The bytes are not copied: they must outlive it.
    class Input
    {
    public:
        explicit Input(QByteArrayView xml);
        Input(const Input &) = delete;
        Input &operator=(const Input &) = delete;
        QXmlStreamReader &reader() { return m_reader; }

    private:
        QByteArray m_bytes;
        QBuffer m_device;
        QXmlStreamReader m_reader;
    };

    // The steps of a pass over an XML document (the guard's, this reader's): before each token
    // it looks at `cancel`, and it tells onPiece() of each piece of pieceCharacters read.
    class Pace
    {
    public:
        explicit Pace(const std::atomic<bool> *cancel) : m_cancel(cancel) { }
        // Whether the pass is to stop before the reader's next token.
        bool stopsBefore(const QXmlStreamReader &reader);

    private:
        const std::atomic<bool> *m_cancel;
        qint64 m_nextPiece = pieceCharacters;
    };
    static constexpr qint64 pieceCharacters = qint64(1) << 20;
    // For tests: called after each piece read, on the thread that reads.
    static std::function<void()> &onPiece();
};

} // namespace platform
