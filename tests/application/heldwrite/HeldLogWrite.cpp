// Preloaded (LD_PRELOAD) into the launched program by tests that need a store's write on a worker
// to last for as long as they want, as writing a large import to a slow disk may: the first write
// to a store's log (its "-wal" file) made off the main thread waits until the test lets it go.
// The program itself is unchanged; its write only takes long.
//
// TIKORA_TEST_HELD_LOG_WRITE names a named pipe. Once the write waits, a line saying so goes to the
// program's error stream; the write goes on once the test has opened the pipe for writing and
// closed it again. Nothing waits without the variable, and only one write waits.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

std::atomic<bool> heldOnce{false};

// Whether `fd` is a store's log and this the first write to one off the main thread.
bool firstLogWriteOffTheMainThread(int fd)
{
    if (heldOnce.load())
        return false;
    const char *pipe = std::getenv("TIKORA_TEST_HELD_LOG_WRITE");
    if (!pipe || !*pipe || ::syscall(SYS_gettid) == ::getpid())
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    if (length < 4)
        return false;
    target[length] = '\0';
    return std::strcmp(target + length - 4, "-wal") == 0 && !heldOnce.exchange(true);
}

void holdFirstLogWrite(int fd)
{
    if (!firstLogWriteOffTheMainThread(fd))
        return;
    static const char said[] = "held log write: a store's write waits for the test\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, said, sizeof said - 1);
    // Opening the pipe for reading waits for its writer; reading ends when the writer closes it.
    const int pipe = ::open(std::getenv("TIKORA_TEST_HELD_LOG_WRITE"), O_RDONLY | O_CLOEXEC);
    if (pipe < 0)
        return;
    char byte = 0;
    while (::read(pipe, &byte, 1) > 0) { }
    ::close(pipe);
}

template<typename F>
F *next(const char *name)
{
    return reinterpret_cast<F *>(::dlsym(RTLD_NEXT, name));
}

} // namespace

// SQLite writes its files with pwrite64 (or pwrite, or write after a seek, as it was built).
extern "C" ssize_t pwrite64(int fd, const void *buffer, size_t count, off64_t offset)
{
    static auto *const real = next<ssize_t(int, const void *, size_t, off64_t)>("pwrite64");
    holdFirstLogWrite(fd);
    return real(fd, buffer, count, offset);
}

extern "C" ssize_t pwrite(int fd, const void *buffer, size_t count, off_t offset)
{
    static auto *const real = next<ssize_t(int, const void *, size_t, off_t)>("pwrite");
    holdFirstLogWrite(fd);
    return real(fd, buffer, count, offset);
}

extern "C" ssize_t write(int fd, const void *buffer, size_t count)
{
    static auto *const real = next<ssize_t(int, const void *, size_t)>("write");
    if (fd != STDERR_FILENO)
        holdFirstLogWrite(fd);
    return real(fd, buffer, count);
}
