#pragma once

#include "platform/BinaryPlistView.h"

#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <optional>

namespace platform {

class RegularFile;

struct KeyedArchiveRoot
{
    QString className; // "NSMutableArray" for an archived list
    // For a root with elements (NS.objects), the class of the first (empty when the first is
    // no object of a class); nothing for a root without elements.
    std::optional<QString> firstElementClassName;
};

// The class of a binary keyed archive's root object and of its first element, read where they
// lie: the trailer, the top dictionary, the root's entry of `$objects` and the classes named from
// there, each object checked before it is read (BinaryPlistView::checked) and only dictionaries of
// a few entries and short strings followed, so that a few small pieces of the bytes are read
// whatever their size. Nothing when the bytes hold no binary property list in a keyed archive's
// layout, its root is no object of a class (nil, a string, a number), or the source does not
// hand over a piece that leads there.
std::optional<KeyedArchiveRoot> keyedArchiveRoot(BinaryPlistView::Source &source);
std::optional<KeyedArchiveRoot> keyedArchiveRoot(QByteArrayView bytes);

// The same of a file, its pieces read with ordinary reads, a few pages of it, never the whole
// file: a file that has shrunk since it was opened reads as damaged. Nothing when it is not open.
std::optional<KeyedArchiveRoot> keyedArchiveRoot(const RegularFile &file);

// How the objects of a binary property list file meet its offset table. Writers put the table
// right after the last object; bytes between them belong to no object, and a reader that takes
// the file whole would read them all for nothing.
struct ObjectsEnd
{
    enum class Result {
        dense,           // the object at the largest offset ends where the table starts
        gap,             // `gap` bytes lie between that object's end and the table
        offsetOutside,   // object `object`'s offset points into the header or at/after the table
        malformedObject, // object `object`, the last, does not hold
        unreadable,      // the file does not hand over its trailer or its table (it has shrunk)
        cancelled,
    };
    Result result = Result::dense;
    quint64 gap = 0;
    quint64 object = 0;
};

// Where the objects of `file` end against its offset table, for a file whose trailer holds
// (BinaryPlistView::problemInTrailer): its offset table read in pieces of 1 MiB, never whole,
// with `cancel` looked at between them, then the header of the object at the largest offset.
ObjectsEnd binaryPlistObjectsEnd(const RegularFile &file,
                                 const std::atomic<bool> *cancel = nullptr);

} // namespace platform
