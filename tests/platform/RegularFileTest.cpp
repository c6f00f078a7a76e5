// Reading a file whole, as a restore reads a backup on its worker: a cancel stops it between its
// pieces, with nothing read and the cancel named.
#include "platform/RegularFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <functional>
#include <future>
#include <iterator>
#include <optional>
#include <thread>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Runs `work` on a thread of its own whose every pread(2) waits, before the system runs it, for
// `beforeRead` to be called here with the number of preads before it (a seccomp listener): what
// that sets is in place when the read it stands before is under way. The number of preads the
// thread made; -1 when the system does not allow the listener.
int countingPreads(const std::function<void()> &work, const std::function<void(int)> &beforeRead)
{
    std::promise<int> listener;
    std::atomic<bool> done = false;
    std::thread worker([&] {
        sock_filter filter[] = {
                BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
                BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_pread64, 0, 1),
                BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
                BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
        // For this thread alone: the filter and the flag stay with it and end with it.
        int fd = -1;
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0)
            fd = int(::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER,
                               SECCOMP_FILTER_FLAG_NEW_LISTENER, &program));
        listener.set_value(fd);
        if (fd >= 0)
            work();
        done = true;
    });
    const int fd = listener.get_future().get();
    int preads = 0;
    while (fd >= 0 && !done) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 50) <= 0 || !(ready.revents & POLLIN))
            continue;
        seccomp_notif request = {};
        if (::ioctl(fd, SECCOMP_IOCTL_NOTIF_RECV, &request) != 0)
            continue;
        beforeRead(preads++);
        seccomp_notif_resp answer = {};
        answer.id = request.id;
        answer.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
        ::ioctl(fd, SECCOMP_IOCTL_NOTIF_SEND, &answer);
    }
    worker.join();
    if (fd < 0)
        return -1;
    ::close(fd);
    return preads;
}

} // namespace

// A file of 64 MiB (sparse: its zeros take no disk), four pieces to read. A cancel set before the
// read reads none of them; one set while the first piece is read stops the read before the
// second. Either way the read gives nothing and says it was cancelled.
TEST(RegularFile, ReadingWholeStopsAtACancelBetweenItsPieces)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("large.tikbak"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(qint64(64) << 20));
    }
    const struct
    {
        const char *what;
        int cancelAtRead; // the pread whose start sets the cancel; -1: set before the read
        int preads;
    } cases[] = {
            {"cancelled before the read", -1, 0},
            {"cancelled while the first piece is read", 0, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const platform::RegularFile file(path);
        ASSERT_TRUE(file.isOpen());
        std::atomic<bool> cancel = c.cancelAtRead < 0;
        std::optional<QByteArray> bytes;
        int error = 0;
        const int preads = countingPreads(
                [&] {
                    bytes = file.readAll(&cancel);
                    error = errno;
                },
                [&](int read) {
                    if (read == c.cancelAtRead)
                        cancel = true;
                });
        ASSERT_GE(preads, 0) << "the system refused a seccomp listener";
        EXPECT_FALSE(bytes.has_value()) << bytes->size() << " bytes read";
        EXPECT_EQ(error, ECANCELED);
        EXPECT_EQ(preads, c.preads) << "pieces read";
    }
}
