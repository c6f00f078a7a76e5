#pragma once

#include <QString>

namespace platform {

// Writes a line of JSON to a log file when the program dies of a fatal signal (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGABRT) or an uncaught C++ exception, then lets it die as it would have:
//
//   {"time":1712345678,"pid":4242,"version":"0.1.0","signal":11,"name":"SIGSEGV",
//    "frames":["0x55d0c1a2b3c4",...]}
//
// The file stays on this machine; nothing is sent anywhere. The signal handler uses only calls
// that are safe in a handler: the line is put together in a buffer prepared at install().
class CrashLog
{
public:
    // Installs the handlers for the rest of the process; a second call moves the log to `path`.
    static bool install(const QString &path, const QString &version);
    static bool isInstalled();
    static QString path();

    // Appends a crash line for `signalNumber` now, as the handler does (tests, and the handler
    // of uncaught exceptions with the exception's text).
    static void writeRecord(int signalNumber, const char *what = nullptr);
};

} // namespace platform
