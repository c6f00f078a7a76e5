#pragma once

#include "support/PrivateBus.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace tikora::test {

// The session bus of this test process: a private bus with a real Secret Service on it
// (gnome-keyring-daemon with a fresh keyring of its own, unlocked here), or, in a child started
// with TIKORA_TEST_NO_SECRET_SERVICE set, a private bus where no Secret Service answers.
//
// The Secret Service library binds to the session bus once per process, so the bus is set up
// before the first test and kept to the end (a gtest environment, registered by the tests).
class SecretServiceSession
{
public:
    static constexpr const char *noSecretServiceVariable = "TIKORA_TEST_NO_SECRET_SERVICE";

    static SecretServiceSession &instance();
    static bool withoutSecretService()
    {
        return qEnvironmentVariableIsSet(noSecretServiceVariable);
    }

    void start();
    void stop();
    bool isRunning() const { return m_running; }
    // Ends the Secret Service as if it crashed or was restarted, and brings it back with the
    // same keyring (unlocked again).
    void stopKeyring();
    void startKeyring();

    // The secret stored for (service, key), read from the Secret Service by secret-tool; none
    // when there is no such entry.
    std::optional<QString> lookup(const QString &service, const QString &key) const;

    // How often the process said that no Secret Service answered (counted from the start).
    int inMemoryNotices() const { return m_notices; }
    void countNotice() { ++m_notices; }

private:
    std::unique_ptr<PrivateBus> m_bus;
    QTemporaryDir m_home;
    QProcess *m_daemon = nullptr;
    QByteArray m_oldAddress;
    bool m_running = false;
    int m_notices = 0;
};

} // namespace tikora::test
