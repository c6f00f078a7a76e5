#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QFileSystemWatcher;
class QSocketNotifier;

namespace platform {

// Tells when the wall-clock time of day moved in a way that timers do not see: the clock was set
// (by hand or by time synchronisation), the system's time zone changed, or the machine woke from
// sleep. Timers run on the monotonic clock, which stands still while the machine sleeps and does
// not follow a set clock, so a timer aimed at a moment of the day (the next midnight) has to be
// aimed again after any of these. Each is posted as `notification` on the default centre, on the
// main thread.
class SystemTimeChanges : public QObject
{
    Q_OBJECT
public:
    static QString notification();

    // The process's one watcher, made (and watching) on first use.
    static SystemTimeChanges &shared();
    ~SystemTimeChanges() override;

    // Posts the notice; for those who learn of a change themselves (the wake from sleep).
    void post(const QString &reason);

private:
    SystemTimeChanges();
    void armClockWatch();
    void clockWasSet();
    void zoneFilesChanged();

    int m_clockFd = -1;
    std::unique_ptr<QSocketNotifier> m_clockNotifier;
    QFileSystemWatcher *m_zoneWatcher = nullptr;
    QString m_zoneTarget;
};

} // namespace platform
