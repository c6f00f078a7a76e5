#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

class QFile;

namespace platform {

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
// layout, or its root is no object of a class (nil, a string, a number).
std::optional<KeyedArchiveRoot> keyedArchiveRoot(QByteArrayView bytes);

// The same of an open file, mapped rather than read, so that only the pages of those pieces are
// read from the disk. Nothing when the file cannot be mapped.
std::optional<KeyedArchiveRoot> keyedArchiveRoot(QFile &file);

} // namespace platform
