#include "platform/SystemTimeChanges.h"

#include "platform/NotificationCenter.h"
#include "platform/TimeZone.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <limits>

namespace platform {

namespace {

Q_LOGGING_CATEGORY(lcTimeChanges, "tikora.platform.timechanges")

const QString localtimePath = QStringLiteral("/etc/localtime");

QString zoneLinkTarget()
{
    return QFileInfo(localtimePath).symLinkTarget();
}

} // namespace

QString SystemTimeChanges::notification()
{
    return QStringLiteral("SystemTimeChanges.changed");
}

SystemTimeChanges &SystemTimeChanges::shared()
{
    static SystemTimeChanges *instance = [] {
        auto *made = new SystemTimeChanges;
        made->setParent(QCoreApplication::instance());
        return made;
    }();
    return *instance;
}

SystemTimeChanges::SystemTimeChanges()
{
    armClockWatch();
    // A new zone replaces the /etc/localtime link (timedatectl), so the folder is watched: the
    // file's own watch ends with the file it watched.
    m_zoneTarget = zoneLinkTarget();
    m_zoneWatcher = new QFileSystemWatcher(this);
    if (QFileInfo::exists(localtimePath) || QFileInfo(localtimePath).isSymLink())
        m_zoneWatcher->addPath(QStringLiteral("/etc"));
    connect(m_zoneWatcher, &QFileSystemWatcher::directoryChanged, this,
            [this] { zoneFilesChanged(); });
}

SystemTimeChanges::~SystemTimeChanges()
{
    m_clockNotifier.reset();
    if (m_clockFd >= 0)
        ::close(m_clockFd);
}

void SystemTimeChanges::armClockWatch()
{
    // A timer on the wall clock that never falls due within a lifetime: it exists only to be
    // cancelled, which the kernel does whenever the wall clock is set.
    if (m_clockFd < 0) {
        m_clockFd = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        if (m_clockFd < 0) {
            qCWarning(lcTimeChanges) << "cannot watch the clock:" << std::strerror(errno);
            return;
        }
        m_clockNotifier = std::make_unique<QSocketNotifier>(m_clockFd, QSocketNotifier::Read);
        connect(m_clockNotifier.get(), &QSocketNotifier::activated, this,
                [this] { clockWasSet(); });
    }
    itimerspec far{};
    far.it_value.tv_sec = std::numeric_limits<std::time_t>::max() / 2;
    if (::timerfd_settime(m_clockFd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &far, nullptr)
        != 0)
        qCWarning(lcTimeChanges) << "cannot watch the clock:" << std::strerror(errno);
}

void SystemTimeChanges::clockWasSet()
{
    std::uint64_t expirations = 0;
    const ssize_t read = ::read(m_clockFd, &expirations, sizeof expirations);
    if (read < 0 && errno != ECANCELED)
        return; // nothing happened after all (EAGAIN)
    // The cancellation is given once: aim again for the next setting of the clock.
    armClockWatch();
    post(QStringLiteral("the clock was set"));
}

void SystemTimeChanges::zoneFilesChanged()
{
    const QString target = zoneLinkTarget();
    if (target == m_zoneTarget)
        return;
    m_zoneTarget = target;
    TimeZone::forgetDetectedZone();
    post(QStringLiteral("the time zone changed"));
}

void SystemTimeChanges::post(const QString &reason)
{
    qCInfo(lcTimeChanges).noquote() << "time of day moved:" << reason;
    NotificationCenter::defaultCenter().post(notification(), this);
}

} // namespace platform
