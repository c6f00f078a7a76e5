/*
 * Looks for the activity service's program beside the running executable and, only when it is
 * there and can be executed, has the user's D-Bus service file name it. One Result is filled on
 * the way: the path first, then whether the program was found, then either the registration or a
 * problem text that is logged as well.
 */
#include "engine/autotracking/ActivityServiceRegistration.h"

#include "activityservice/shared/ActivityServiceNames.h"
#include "platform/desktop/DBusServiceFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcRegistration, "tikora.autotracking")

} // namespace

ActivityServiceRegistration::Result
ActivityServiceRegistration::ensure(const QString &applicationDirectory)
{
    const QString folder = applicationDirectory.isEmpty() ? QCoreApplication::applicationDirPath()
                                                          : applicationDirectory;
    Result result;
    result.program = QDir(folder).absoluteFilePath(QString::fromLatin1(programName));
    const QFileInfo info(result.program);
    // A folder, or a file without execute permission, counts as missing too, so no service file is
    // written for something the bus could not start.
    result.programFound = info.isFile() && info.isExecutable();
    if (!result.programFound) {
        // Nothing to name: a service file of an installed Tikora may still serve.
        result.problem = QStringLiteral("%1 is missing").arg(result.program);
        qCWarning(lcRegistration).noquote() << "activity service:" << result.problem;
        return result;
    }
    QString error;
    switch (platform::DBusServiceFile::ensure(activityservice::serviceName(), result.program,
                                              &error)) {
    // The file names this program already, so only an actual write earns a line in the log.
    case platform::DBusServiceFile::Outcome::current:
        result.registered = true;
        break;
    case platform::DBusServiceFile::Outcome::written:
        result.registered = true;
        qCInfo(lcRegistration).noquote()
                << "activity service registered:"
                << platform::DBusServiceFile::userServiceFilePath(activityservice::serviceName());
        break;
    // programFound stays true here, which lets a caller tell a failed registration from a missing
    // program.
    case platform::DBusServiceFile::Outcome::failed:
        result.problem = error;
        qCWarning(lcRegistration).noquote() << "activity service not registered:" << error;
        break;
    }
    return result;
}
