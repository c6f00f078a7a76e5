#pragma once

// Internal to the platform library: libplist is linked privately, so only platform sources may
// include this header.
#include <plist/plist.h>

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <type_traits>

namespace platform {

struct PlistDeleter
{
    void operator()(plist_t node) const { plist_free(node); }
};

// Owns a libplist tree (its root node); child nodes belong to their parent.
using PlistPtr = std::unique_ptr<std::remove_pointer_t<plist_t>, PlistDeleter>;

// The text of a string node (empty for a node without one).
inline QString plistStringValue(plist_t node)
{
    uint64_t length = 0;
    const char *text = plist_get_string_ptr(node, &length);
    return text ? QString::fromUtf8(text, qsizetype(length)) : QString();
}

// The value of a string, integer, real, boolean or data node; nothing for other nodes. Integers
// come back as qint64: the 64-bit pattern that property lists store signed.
inline std::optional<QVariant> plistScalarValue(plist_t node)
{
    switch (plist_get_node_type(node)) {
    case PLIST_STRING:
        return QVariant(plistStringValue(node));
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return QVariant(static_cast<qint64>(value));
    }
    case PLIST_REAL: {
        double value = 0.0;
        plist_get_real_val(node, &value);
        return QVariant(value);
    }
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return QVariant(value != 0);
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char *bytes = plist_get_data_ptr(node, &length);
        return QVariant(QByteArray(bytes, bytes ? qsizetype(length) : 0));
    }
    default:
        return std::nullopt;
    }
}

} // namespace platform
