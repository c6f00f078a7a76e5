#pragma once

#include <QtGlobal>

#include <string_view>

// The keyed-archive layout shared by KeyedArchiver and KeyedUnarchiver: a property list whose top
// dictionary names the archiver and version, points at the root object through `$top`, and keeps
// every object in the `$objects` array, objects referring to each other by UID (index into
// `$objects`, 0 being the "$null" placeholder for nil).
namespace platform::keyedarchive {

// Literals, so data() is NUL-terminated for C APIs.
inline constexpr std::string_view archiverKey = "$archiver";
inline constexpr std::string_view versionKey = "$version";
inline constexpr std::string_view topKey = "$top";
inline constexpr std::string_view objectsKey = "$objects";
inline constexpr std::string_view rootKey = "root";
inline constexpr std::string_view classKey = "$class";
inline constexpr std::string_view classNameKey = "$classname";
inline constexpr std::string_view classesKey = "$classes";
inline constexpr std::string_view nullObject = "$null";

inline constexpr std::string_view archiverName = "NSKeyedArchiver";
inline constexpr quint64 formatVersion = 100000;

// Nesting limit for the tree of values, counted with the root at level 1. Both sides enforce
// it, so whatever the archiver writes the unarchiver reads.
inline constexpr int maxDepth = 256;

// The most objects a property list may claim in its trailer. Checking one takes 12 bytes of
// bookkeeping before anything else is read, so the claim is refused beyond this (3 GiB of it)
// before that memory is taken; a backup of a million sessions holds about 24 million objects.
inline constexpr quint64 maxObjects = quint64(1) << 28;

// Shared objects let a few bytes describe a huge tree (an array holding the same array twice,
// thirty times over). A tree without shared containers needs at least one byte of the archive
// per value, so reading allows twice that plus some slack and refuses anything larger.
inline constexpr quint64 valuesPerByte = 2;
inline constexpr quint64 valueSlack = 1024;

constexpr quint64 valueBudget(quint64 archiveSize)
{
    return valuesPerByte * archiveSize + valueSlack;
}

// Shared strings and data expand the same way, in bytes rather than values: a reference of two
// bytes may repeat a string of many kilobytes. Writers store equal strings once, so some sharing
// is ordinary; reading allows the text and data, counted at every reference, to reach this
// multiple of the archive's size plus some slack, and refuses anything larger.
inline constexpr quint64 payloadPerByte = 16;
inline constexpr quint64 payloadSlack = quint64(1) << 20;

constexpr quint64 payloadBudget(quint64 archiveSize)
{
    return payloadPerByte * archiveSize + payloadSlack;
}

} // namespace platform::keyedarchive
