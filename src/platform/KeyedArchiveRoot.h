#pragma once

#include "platform/BinaryPlistView.h"

#include <QByteArrayView>
#include <QString>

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

} // namespace platform
