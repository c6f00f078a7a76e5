#pragma once

#include <string>

struct sqlite3;

namespace platform::store {

// An SQLite VFS over another one that hands each commit's pages to the write-ahead log in one
// write instead of two a page.
//
// SQLite writes a page to the log as two writes, its frame header and its bytes, one after the
// other, and makes them durable with the flush that ends the commit. Here the writes that
// continue one another are gathered in memory and reach the file as one write just before
// anything else touches it (the flush first of all, a read, a size, a truncation, a close): the
// file sees the same bytes in the same places, and nothing reaches it later than SQLite's flush
// would have. A failed write is reported by the call that made it (the flush, mostly), which
// fails the commit as a failed flush would. Other files (the store itself, the shared index)
// go straight through.
//
// A timer's start changes four pages and its pause three: eight and six writes become one each.
// On a virtual machine, where every system call is dear, that took about a tenth off the pair.
class LogWriteGathering
{
public:
    // The name of the VFS that gathers over `base` (a VFS name; empty: the default one),
    // registered on first use. Empty when `base` names no VFS.
    static std::string over(const std::string &base);

    // Whether the log of `db`'s main database gets each write at once, as SQLite makes it. For
    // a commit made without a flush (synchronous=NORMAL), which would otherwise leave its pages
    // in memory until something else touched the log: with it, the commit is in the file
    // system when it returns, and a killed process loses nothing. False (and nothing changed)
    // when the connection's log is not open yet or not gathered here.
    static bool setWritesThrough(sqlite3 *db, bool on);

    // The most bytes gathered before they are written (a larger commit writes in pieces of this
    // size). SQLite's Unix VFS takes writes below 128 KiB only: it cuts a longer one short.
    static constexpr int bufferBytes = 64 * 1024;
};

} // namespace platform::store
