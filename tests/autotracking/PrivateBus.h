#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace autotracking::test {

// A bus daemon of its own for one test: no service folders, so nothing is started on demand, and
// every caller may own any name. Ended by its PID when the object goes.
class PrivateBus
{
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    // The address to connect to; empty when the daemon did not start.
    const QString &address() const { return m_address; }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};

} // namespace autotracking::test
