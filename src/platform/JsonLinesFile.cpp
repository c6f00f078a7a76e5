/*
 * Appends JSON objects to a file, one per line, moving a full file aside as the single older one.
 */
#include "platform/JsonLinesFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace platform {

JsonLinesFile::JsonLinesFile(const QString &path, qint64 maxBytes)
    : m_path(path), m_maxBytes(maxBytes)
{ }

bool JsonLinesFile::append(const QJsonObject &object)
{
    QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact);
    line += '\n';
    const QFileInfo info(m_path);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    // With a limit of 100, 90 bytes plus a line of 11 rotates, plus 10 does not; an empty file
    // takes even an oversized line.
    if (info.exists() && info.size() > 0 && info.size() + line.size() > m_maxBytes) {
        const QString older = m_path + QStringLiteral(".1");
        // QFile::rename() does not overwrite, so the older file goes first.
        QFile::remove(older);
        QFile::rename(m_path, older);
    }
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return file.write(line) == line.size();
}

} // namespace platform
