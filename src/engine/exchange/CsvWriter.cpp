/*
 * Builds each row as one byte string and hands it to the device in a single write. Field text is
 * examined as UTF-16 to decide on quotes, then escaped as UTF-8.
 */
#include "engine/exchange/CsvWriter.h"

#include <QIODevice>

CsvWriter::CsvWriter(QIODevice &device, QChar delimiter)
    : m_device(device), m_delimiter(delimiter), m_delimiterBytes(QString(delimiter).toUtf8())
{ }

QByteArray CsvWriter::encodeField(const QString &field, QChar delimiter, bool forceQuotes)
{
    bool quote = forceQuotes;
    for (const QChar c : field) {
        if (c == QLatin1Char('"') || c == delimiter || c == QLatin1Char('\r')
            || c == QLatin1Char('\n')) {
            quote = true;
            break;
        }
    }
    const QByteArray text = field.toUtf8();
    if (!quote)
        return text;
    QByteArray out;
    out.reserve(text.size() + 2);
    out.append('"');
    // Working on bytes is enough, because in UTF-8 the quote's byte never occurs inside a longer
    // character: a"b becomes "a""b".
    for (const char c : text) {
        if (c == '"')
            out.append('"');
        out.append(c);
    }
    out.append('"');
    return out;
}

bool CsvWriter::writeRow(const QStringList &fields, const std::vector<bool> &quoted)
{
    m_line.clear();
    // The separator goes before every row but the first, so the file never ends with a break.
    if (!m_firstRow)
        m_line.append('\n');
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            m_line.append(m_delimiterBytes);
        const bool force = static_cast<size_t>(i) < quoted.size() && quoted[size_t(i)];
        m_line.append(encodeField(fields[i], m_delimiter, force));
    }
    // Set even if the write below fails, so a later row still starts with a separator. A short
    // write counts as failure too.
    m_firstRow = false;
    return m_device.write(m_line) == m_line.size();
}
