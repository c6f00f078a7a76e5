#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class QIODevice;

// Writes delimited rows to a device: UTF-8 without a byte order mark, one LF between rows and
// none after the last. A field is quoted when the caller forces it or when it holds a double
// quote, the delimiter, CR or LF; inside quotes every double quote is doubled.
class CsvWriter
{
public:
    explicit CsvWriter(QIODevice &device, QChar delimiter = QLatin1Char(';'));

    // One row; `quoted[i]` forces field i into quotes (missing entries: not forced). False when
    // the device refused the bytes.
    bool writeRow(const QStringList &fields, const std::vector<bool> &quoted = {});

    // The text of one field as it is written.
    static QByteArray encodeField(const QString &field, QChar delimiter, bool forceQuotes);

private:
    QIODevice &m_device;
    QChar m_delimiter;
    bool m_firstRow = true;
    QByteArray m_delimiterBytes;
    QByteArray m_line;
};
