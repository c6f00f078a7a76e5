#pragma once

// Internal to the platform library: libplist is linked privately, so only platform sources may
// include this header.
#include <plist/plist.h>

#include <memory>
#include <type_traits>

namespace platform {

struct PlistDeleter
{
    void operator()(plist_t node) const { plist_free(node); }
};

// Owns a libplist tree (its root node); child nodes belong to their parent.
using PlistPtr = std::unique_ptr<std::remove_pointer_t<plist_t>, PlistDeleter>;

} // namespace platform
