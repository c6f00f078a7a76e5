#include "platform/FileErrors.h"

#include <QCoreApplication>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

namespace {

bool isDiskFullErrno(int errorNumber)
{
    return errorNumber == ENOSPC || errorNumber == EDQUOT;
}

QString systemErrorText(int errorNumber)
{
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

} // namespace

namespace platform {

QString fileWriteErrorText(const QFileDevice &file, int errorNumber)
{
    // The device keeps the system's text of the failure it saw, in case errno moved on since.
    const QString deviceText
            = file.error() != QFileDevice::NoError ? file.errorString() : QString();
    if (isDiskFullErrno(errorNumber) || deviceText == systemErrorText(ENOSPC)
        || deviceText == systemErrorText(EDQUOT))
        return QCoreApplication::translate("FileErrors", "The disk is full.");
    if (!deviceText.isEmpty())
        return deviceText;
    if (errorNumber != 0)
        return systemErrorText(errorNumber);
    return QCoreApplication::translate("FileErrors", "The file could not be written.");
}

std::optional<QString> commitSaveFile(QSaveFile &file)
{
    errno = 0;
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        const int errorNumber = errno;
        const QString text = fileWriteErrorText(file, errorNumber);
        file.cancelWriting();
        return text;
    }
    errno = 0;
    if (!file.commit()) {
        // Only a full disk is worth reading from errno here: the clean-up of a failed commit
        // leaves errno of calls that were expected to fail.
        const int errorNumber = errno;
        return fileWriteErrorText(file, isDiskFullErrno(errorNumber) ? errorNumber : 0);
    }
    return std::nullopt;
}

std::optional<QString> writeFileWhole(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    errno = 0;
    if (file.write(bytes) != bytes.size()) {
        const int errorNumber = errno;
        const QString text = fileWriteErrorText(file, errorNumber);
        file.cancelWriting();
        return text;
    }
    return commitSaveFile(file);
}

} // namespace platform
