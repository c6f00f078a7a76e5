#include "platform/CrashLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <csignal>
#include <cstring>
#include <ctime>
#include <exception>

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::array<int, 5> fatalSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int maxFrames = 48;

// Everything the handler needs, prepared before any crash.
char logPath[4096] = {};
char versionText[64] = {};
bool installed = false;
volatile sig_atomic_t handling = 0;
std::terminate_handler previousTerminate = nullptr;

// A small fixed buffer with appends that never allocate.
struct Line
{
    char text[8192];
    std::size_t size = 0;

    void add(const char *s)
    {
        while (*s && size < sizeof text - 2)
            text[size++] = *s++;
    }
    // A JSON string's contents: quotes, backslashes and control characters escaped.
    void addEscaped(const char *s)
    {
        static const char hex[] = "0123456789abcdef";
        for (; *s && size < sizeof text - 8; ++s) {
            const auto c = static_cast<unsigned char>(*s);
            if (c == '"' || c == '\\') {
                text[size++] = '\\';
                text[size++] = char(c);
            } else if (c < 0x20) {
                add("\\u00");
                text[size++] = hex[c >> 4];
                text[size++] = hex[c & 0xf];
            } else {
                text[size++] = char(c);
            }
        }
    }
    void addNumber(unsigned long long value, unsigned base = 10)
    {
        char digits[24];
        int count = 0;
        do {
            digits[count++] = "0123456789abcdef"[value % base];
            value /= base;
        } while (value && count < int(sizeof digits));
        while (count > 0 && size < sizeof text - 2)
            text[size++] = digits[--count];
    }
};

const char *signalName(int signalNumber)
{
    switch (signalNumber) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

extern "C" void onFatalSignal(int signalNumber)
{
    // A crash inside the handler itself must not loop.
    if (!handling) {
        handling = 1;
        CrashLog::writeRecord(signalNumber);
    }
    // Die of the same signal, with the default action (a core dump where the system wants one).
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

void onTerminate()
{
    // The exception's text, when it is a std::exception; nothing is allocated for the others.
    const char *what = "uncaught exception";
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception &exception) {
            what = exception.what();
        } catch (...) { }
    }
    if (!handling) {
        handling = 1;
        CrashLog::writeRecord(SIGABRT, what);
    }
    ::signal(SIGABRT, SIG_DFL);
    if (previousTerminate && previousTerminate != onTerminate)
        previousTerminate();
    std::abort();
}

} // namespace

bool CrashLog::install(const QString &path, const QString &version)
{
    const QByteArray encodedPath = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    const QByteArray encodedVersion = version.toUtf8();
    if (encodedPath.size() >= int(sizeof logPath)
        || encodedVersion.size() >= int(sizeof versionText))
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    std::memcpy(logPath, encodedPath.constData(), std::size_t(encodedPath.size()) + 1);
    std::memcpy(versionText, encodedVersion.constData(), std::size_t(encodedVersion.size()) + 1);
    if (installed)
        return true;

    // backtrace() loads its unwinder on first use, which allocates: do that now, not in a crash.
    void *warmUp[2];
    ::backtrace(warmUp, 2);

    struct sigaction action = {};
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (const int signalNumber : fatalSignals)
        ::sigaction(signalNumber, &action, nullptr);
    previousTerminate = std::set_terminate(onTerminate);
    installed = true;
    return true;
}

bool CrashLog::isInstalled()
{
    return installed;
}

QString CrashLog::path()
{
    return QFile::decodeName(logPath);
}

void CrashLog::writeRecord(int signalNumber, const char *what)
{
    if (!logPath[0])
        return;
    static Line line; // static: no large frame on a possibly exhausted stack
    line.size = 0;
    line.add("{\"time\":");
    struct timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    line.addNumber(static_cast<unsigned long long>(now.tv_sec));
    line.add(",\"pid\":");
    line.addNumber(static_cast<unsigned long long>(::getpid()));
    line.add(",\"version\":\"");
    line.addEscaped(versionText);
    line.add("\",\"signal\":");
    line.addNumber(static_cast<unsigned long long>(signalNumber));
    line.add(",\"name\":\"");
    line.add(signalName(signalNumber));
    line.add("\"");
    if (what) {
        line.add(",\"what\":\"");
        line.addEscaped(what);
        line.add("\"");
    }
    void *frames[maxFrames];
    const int count = ::backtrace(frames, maxFrames);
    line.add(",\"frames\":[");
    for (int i = 0; i < count; ++i) {
        line.add(i ? ",\"0x" : "\"0x");
        line.addNumber(reinterpret_cast<unsigned long long>(frames[i]), 16);
        line.add("\"");
    }
    line.add("]}\n");

    const int fd = ::open(logPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    std::size_t done = 0;
    while (done < line.size) {
        const ssize_t written = ::write(fd, line.text + done, line.size - done);
        if (written <= 0)
            break;
        done += std::size_t(written);
    }
    ::close(fd);
}

} // namespace platform
