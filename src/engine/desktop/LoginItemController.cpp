#include "engine/desktop/LoginItemController.h"

#include "engine/PrefsManager.h"
#include "platform/ErrorPresentation.h"
#include "platform/Paths.h"
#include "platform/desktop/AutostartEntry.h"
#include "platform/desktop/LoginItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString trLoginItem(const char *text)
{
    return QCoreApplication::translate("LoginItemController", text);
}

} // namespace

LoginItemController::LoginItemController(const QString &applicationDirectory)
    : m_applicationDirectory(applicationDirectory.isEmpty() ? QCoreApplication::applicationDirPath()
                                                            : applicationDirectory)
{
    m_token = platform::observe(PrefsManager::shared(), "launchAtLogin",
                                [this](const platform::ObservedChange &) {
                                    if (!m_reverting)
                                        apply(PrefsManager::shared().launchAtLogin());
                                });
}

LoginItemController::~LoginItemController() = default;

QString LoginItemController::launcherIdentifier()
{
    return platform::login_item::launcherIdentifier(
            QString::fromUtf16(platform::paths::applicationIdentifier));
}

QString LoginItemController::launcherPath() const
{
    return QDir(m_applicationDirectory)
            .absoluteFilePath(QString::fromUtf16(launcherExecutableName));
}

bool LoginItemController::isEnabled()
{
    return platform::AutostartEntry::isInstalled(launcherIdentifier());
}

bool LoginItemController::setEnabled(bool enabled, QString *error) const
{
    if (!enabled)
        return platform::AutostartEntry::remove(launcherIdentifier(), error);
    const QFileInfo launcher(launcherPath());
    if (!launcher.isFile() || !launcher.isExecutable()) {
        if (error)
            *error = trLoginItem("The login launcher %1 is missing or cannot be run.")
                             .arg(launcher.absoluteFilePath());
        return false;
    }
    return platform::AutostartEntry::install(launcherIdentifier(), QStringLiteral("Tikora"),
                                             launcher.absoluteFilePath(), error);
}

void LoginItemController::apply(bool enabled)
{
    QString error;
    if (setEnabled(enabled, &error))
        return;
    platform::ErrorReport report;
    report.domain = QString::fromLatin1(errorDomain);
    report.code = enabled ? 1 : 2;
    report.localizedDescription = (enabled ? trLoginItem("Tikora cannot start at login: %1")
                                           : trLoginItem("Tikora cannot stop starting at login: %1"))
                                          .arg(error);
    platform::presentError(report);
    // The preference says again what is in place.
    m_reverting = true;
    PrefsManager::shared().setLaunchAtLogin(isEnabled());
    m_reverting = false;
}
