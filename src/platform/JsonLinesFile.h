#pragma once

#include <QJsonObject>
#include <QString>

namespace platform {

// An append-only log of JSON objects, one per line, in a file of the application's own. When the
// file would pass `maxBytes`, it is moved to "<path>.1" (replacing an older one) and a new file
// begins, so that a log kept for years takes at most about twice that much space.
class JsonLinesFile
{
public:
    static constexpr qint64 defaultMaxBytes = 1024 * 1024;

    explicit JsonLinesFile(const QString &path, qint64 maxBytes = defaultMaxBytes);

    const QString &path() const { return m_path; }

    // Appends the object as one line; false when the file cannot be written (the folder is
    // created when missing).
    bool append(const QJsonObject &object);

private:
    QString m_path;
    qint64 m_maxBytes;
};

} // namespace platform
