#pragma once

#include <QString>

#include <optional>

class QIODevice;

namespace platform {

struct KeyedArchiveRoot
{
    QString className; // "NSMutableArray" for an archived list
    // For a root with elements (NS.objects), the class of the first (empty when the first is
    // no object of a class); nothing for a root without elements.
    std::optional<QString> firstElementClassName;
};

// The class of a binary keyed archive's root object and of its first element, read from the
// device where they lie: the trailer, the top dictionary, the root's entry of `$objects` and the
// classes named from there. A few small reads whatever the device's size, each checked against
// its bounds. Nothing when the device holds no binary property list in a keyed archive's
// layout, or its root is no object of a class (nil, a string, a number).
std::optional<KeyedArchiveRoot> keyedArchiveRoot(QIODevice &device);

} // namespace platform
