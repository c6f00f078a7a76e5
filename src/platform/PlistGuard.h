#pragma once

#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <optional>

namespace platform {

// Inspects property-list bytes before libplist parses them. libplist 2.2 builds a separate copy
// of an object for every reference to it (a few hundred bytes can ask for billions of nodes, a
// few kilobytes for gigabytes of copies of one string),
// recurses once per nesting level (a deep chain overflows the stack) and keeps integers wider
// than 64 bits as their low 64 bits. These checks refuse such input while it is still bytes, in
// time and memory linear in its size.
class PlistGuard
{
public:
    // Binary property list ("bplist00"): trailer and offset table in range, every reachable object
    // well-formed and of a type a keyed archive uses, references in range, no cycles, dictionary
    // keys that are strings without NUL characters or broken UTF-16, nesting, the expanded node
    // count and the expanded bytes of strings and data within the limits of KeyedArchiveFormat.h.
    // Returns the problem, if any. Once `cancel` is set it stops within a few thousand objects,
    // the problem being that it was cancelled.
    static std::optional<QString> problemInBinary(QByteArrayView bytes,
                                                  const std::atomic<bool> *cancel = nullptr);

    // XML property list: well-formed XML, nesting within the limit, integers within 64 bits, no
    // entities declared in its document type and no entity referred to but XML's own (character
    // references included).
    // Once `cancel` is set it stops before the next token, the problem being that it was
    // cancelled.
    static std::optional<QString> problemInXml(QByteArrayView bytes,
                                               const std::atomic<bool> *cancel = nullptr);
};

} // namespace platform
