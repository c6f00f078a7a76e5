/*
 * Gives the whole test run a private session bus, with an unlocked keyring daemon on it unless the
 * run is to go without one. A global test environment calls start before the first test and stop
 * after the last, both on the one shared instance. Without the daemon, a message handler counts
 * the notices that no service answered. stopKeyring and startKeyring work on the daemon alone and
 * leave the bus in place.
 */
#include "SecretServiceSession.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

namespace tikora::test {

namespace {

// Set only in a run without the service; null tells stop that there is no handler to put back.
QtMessageHandler g_previousHandler = nullptr;

void countNotices(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("No Secret Service answered")))
        SecretServiceSession::instance().countNotice();
    g_previousHandler(type, context, message);
}

class SecretServiceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { SecretServiceSession::instance().start(); }
    void TearDown() override { SecretServiceSession::instance().stop(); }
};

// Registered before main runs; set up once the application object exists.
[[maybe_unused]] ::testing::Environment *const environment
        = ::testing::AddGlobalTestEnvironment(new SecretServiceEnvironment);

} // namespace

SecretServiceSession &SecretServiceSession::instance()
{
    static SecretServiceSession session;
    return session;
}

void SecretServiceSession::start()
{
    m_bus = std::make_unique<PrivateBus>();
    ASSERT_TRUE(m_bus->isRunning());
    m_oldAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // Has to happen before anything here opens the session bus, because Qt keeps that connection
    // once it is made.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus->address().toUtf8());
    if (withoutSecretService()) {
        g_previousHandler = qInstallMessageHandler(countNotices);
        return;
    }

    startKeyring();
}

void SecretServiceSession::startKeyring()
{
    QProcessEnvironment environment = m_bus->environment();
    const QString home = m_home.path();
    QDir(home).mkpath(QStringLiteral("data"));
    QDir(home).mkpath(QStringLiteral("runtime"));
    // The XDG rules want the runtime directory open to its owner alone (mode 0700).
    QFile::setPermissions(home + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A home of its own keeps the daemon off the keyrings of whoever runs the tests.
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    QProcess *daemon = m_daemon
            = m_bus->startProcess(QStringLiteral("gnome-keyring-daemon"),
                                  {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                                   QStringLiteral("--components=secrets")},
                                  environment);
    ASSERT_TRUE(daemon->waitForStarted(5000));
    // The new keyring's password, as a login manager would hand it over.
    daemon->write("tikora-test-keyring");
    // The daemon reads the password up to end of file, so the channel must be closed; a newline
    // would count as part of the password.
    daemon->closeWriteChannel();
    // A started process may not serve yet; owning the bus name shows that it does.
    ASSERT_TRUE(waitFor(
            [this] { return m_bus->hasOwner(QStringLiteral("org.freedesktop.secrets")); }, 15000));
    m_running = true;
}

void SecretServiceSession::stopKeyring()
{
    ASSERT_TRUE(m_daemon);
    m_daemon->kill();
    m_daemon->waitForFinished(5000);
    m_daemon = nullptr;
    ASSERT_TRUE(waitFor(
            [this] { return !m_bus->hasOwner(QStringLiteral("org.freedesktop.secrets")); }));
    m_running = false;
}

void SecretServiceSession::stop()
{
    m_running = false;
    if (g_previousHandler)
        qInstallMessageHandler(g_previousHandler);
    m_bus.reset();
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_oldAddress);
}

std::optional<QString> SecretServiceSession::lookup(const QString &service,
                                                    const QString &key) const
{
    QProcess tool;
    tool.setProcessEnvironment(m_bus->environment());
    tool.start(QStringLiteral("secret-tool"),
               {QStringLiteral("lookup"), QStringLiteral("server"), service, QStringLiteral("user"),
                key});
    // No value covers a tool that did not start, ran past 10 seconds or exited non-zero; an empty
    // secret still comes back as an empty string.
    if (!tool.waitForFinished(10000) || tool.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(tool.readAllStandardOutput());
}

} // namespace tikora::test
