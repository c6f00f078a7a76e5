/*
 * Parses delimited bytes into rows of strings in one forward pass, after checks over the whole
 * input for size, UTF-8 and NUL bytes. Those checks come first because the parser relies on them:
 * it compares single bytes and converts each finished field without looking for bad text. One
 * pointer moves field by field, while a line counter beside it records which lines a record spans.
 * Any failure empties the rows and leaves only the error, so a caller never gets part of a file.
 * Reading from disk checks the size, loads the bytes and hands them to the same parser.
 */
#include "engine/exchange/CsvReader.h"

#include "platform/RegularFile.h"

#include <QLocale>

#include <algorithm>
#include <cstring>

namespace {

// Line breaks are LF, CRLF and a lone CR, as the records end.
int lineBreaks(const char *begin, const char *end)
{
    // A CR directly before an LF is not counted, so that CRLF is one break: "a\r\nb\rc" holds two.
    int breaks = 0;
    for (const char *p = begin; p < end; ++p) {
        if (*p == '\n' || (*p == '\r' && (p + 1 == end || p[1] != '\n')))
            ++breaks;
    }
    return breaks;
}

int lineOf(const char *begin, const char *at)
{
    // Counts from the start of the text on each call, so it is used for error messages; the parser
    // keeps its own running line number instead.
    return 1 + lineBreaks(begin, at);
}

CsvReader::Limits &csvReaderLimits()
{
    // One instance for the whole process: a change applies to every later read until the previous
    // value is put back.
    static CsvReader::Limits limits;
    return limits;
}

QString csvSizeText(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes, 0, QLocale::DataSizeTraditionalFormat);
}

} // namespace

CsvReader::Limits CsvReader::setLimits(const Limits &limits)
{
    const Limits previous = csvReaderLimits();
    csvReaderLimits() = limits;
    return previous;
}

const CsvReader::Limits &CsvReader::limits()
{
    return csvReaderLimits();
}

std::optional<qsizetype> CsvReader::invalidUtf8Offset(const char *bytes, qsizetype size)
{
    const auto *s = reinterpret_cast<const unsigned char *>(bytes);
    // The index always stands on the first byte of a character, so the offset returned is where
    // the bad sequence begins, not the byte inside it that failed.
    qsizetype i = 0;
    while (i < size) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        // The smallest code point that needs this many bytes. E2 82 AC gives 2, then 0x82, then
        // 0x20AC, which is at least 0x800 and passes; C0 AF gives 0x2F, below 0x80, and is
        // refused.
        unsigned min = 0;
        unsigned code = 0;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            min = 0x80;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            min = 0x800;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            min = 0x10000;
            code = c & 0x07;
        } else {
            // A continuation byte with no lead byte before it, or a lead byte of F8 and above.
            return i;
        }
        // The sequence is cut off by the end of the input; this test also keeps the loop below
        // from reading past it.
        if (i + extra >= size)
            return i;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char d = s[i + k];
            if ((d & 0xC0) != 0x80)
                return i;
            code = (code << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and values past Unicode's end are not UTF-8.
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return i;
        i += extra + 1;
    }
    return std::nullopt;
}

CsvReader::Result CsvReader::read(const QByteArray &bytes, QChar delimiterChar,
                                  const Progress &progress)
{
    Result result;
    // Stays at the first byte even when a byte order mark is skipped, so line numbers and progress
    // refer to the whole input.
    const char *const start = bytes.constData();
    const char *p = start;
    const char *const end = start + bytes.size();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        p += 3;

    const Limits &limit = limits();
    const auto fail = [&](Error::Kind kind, const char *at, const QString &text) {
        result.rows.clear();
        result.multiLineRows.clear();
        result.error = Error{kind, at ? lineOf(start, at) : 0, text};
        return result;
    };
    if (bytes.size() > limit.fileBytes)
        return fail(Error::Kind::tooLarge, nullptr, tooLargeText(bytes.size()));
    if (const std::optional<qsizetype> bad = invalidUtf8Offset(p, end - p)) {
        const int line = lineOf(start, p + *bad);
        return fail(Error::Kind::invalidUtf8, p + *bad,
                    tr("Error on CSV reading/parsing: line %1 is not UTF-8 text.").arg(line));
    }
    // With NUL bytes ruled out, '\0' can serve below as a delimiter that matches nothing.
    if (const void *nul = std::memchr(p, 0, size_t(end - p))) {
        const auto *at = static_cast<const char *>(nul);
        return fail(Error::Kind::nulByte, at,
                    tr("Error on CSV reading/parsing: line %1 holds a NUL byte; this is not a "
                       "text file.")
                            .arg(lineOf(start, at)));
    }

    // The delimiter is one of the offered ASCII characters; anything else never matches.
    const char delimiter = delimiterChar.unicode() < 0x80 ? char(delimiterChar.unicode()) : '\0';
    QStringList row;
    QByteArray field;
    bool rowHasText = false; // false while the line has no character at all
    // Progress is reported at most once per 1 MiB read, and only between fields.
    const qsizetype progressStep = 1 << 20;
    const char *nextProgress = p + progressStep;
    int line = 1;    // where p is
    int rowLine = 1; // where the record began
    qint64 cells = 0;

    const auto tooLong = [&](const char *at) {
        return fail(Error::Kind::cellTooLong, at,
                    tr("Error on CSV reading/parsing: line %1 holds a field longer than %2.")
                            .arg(lineOf(start, at))
                            .arg(csvSizeText(limit.cellBytes)));
    };
    // Counted before the text is made, so that a line of nothing but delimiters is refused
    // before it fills the memory.
    const auto countField = [&](const char *at) {
        // Tested before the field is added: with a limit of 1000, the 1001st field of a record is
        // refused.
        if (row.size() >= limit.columns) {
            fail(Error::Kind::tooManyColumns, at,
                 tr("Error on CSV reading/parsing: line %1 has more than %2 fields.")
                         .arg(lineOf(start, at))
                         .arg(limit.columns));
            return false;
        }
        if (++cells > limit.cells) {
            fail(Error::Kind::tooManyCells, at,
                 tr("Error on CSV reading/parsing: the file holds more than %1 fields; the rest "
                    "from line %2 on cannot be imported.")
                         .arg(QLocale().toString(limit.cells))
                         .arg(lineOf(start, at)));
            return false;
        }
        return true;
    };
    const auto endRecord = [&] {
        // An empty line has still produced one empty field by now; this flag, not the field count,
        // drops it. A line holding only "" or a delimiter sets the flag and is kept.
        if (rowHasText) {
            if (line != rowLine)
                result.multiLineRows.push_back({qsizetype(result.rows.size()), rowLine, line});
            result.rows.push_back(std::move(row));
        }
        row = QStringList();
        rowHasText = false;
    };

    while (p < end) {
        if (progress && p >= nextProgress) {
            nextProgress = p + progressStep;
            if (!progress(double(p - start) / double(bytes.size())))
                return fail(Error::Kind::cancelled, nullptr, tr("The import was cancelled."));
        }
        // An empty row means that this field opens a new record.
        if (row.isEmpty())
            rowLine = line;
        // One field.
        const char *const fieldStart = p;
        field.clear();
        if (*p == '"') {
            ++p;
            rowHasText = true;
            // Each turn copies the text up to the next quote. For "a""b" the first turn adds a and
            // one quote, the second adds b and leaves the loop.
            for (;;) {
                const char *quote = static_cast<const char *>(std::memchr(p, '"', size_t(end - p)));
                if (!quote)
                    return fail(Error::Kind::unclosedQuote, fieldStart,
                                tr("Error on CSV reading/parsing: the quoted field that begins "
                                   "on line %1 is never closed.")
                                        .arg(lineOf(start, fieldStart)));
                // Checked before copying, in UTF-8 bytes rather than characters.
                if (field.size() + (quote - p) > limit.cellBytes)
                    return tooLong(fieldStart);
                field.append(p, quote - p);
                line += lineBreaks(p, quote);
                p = quote + 1;
                if (p < end && *p == '"') { // a doubled quote
                    field.append('"');
                    ++p;
                    continue;
                }
                break;
            }
            // Text after the closing quote up to the delimiter is kept as it stands.
            const char *const after = p;
            while (p < end && *p != delimiter && *p != '\n' && *p != '\r')
                ++p;
            if (field.size() + (p - after) > limit.cellBytes)
                return tooLong(fieldStart);
            field.append(after, p - after);
        } else {
            while (p < end && *p != delimiter && *p != '\n' && *p != '\r')
                ++p;
            if (p - fieldStart > limit.cellBytes)
                return tooLong(fieldStart);
            field.append(fieldStart, p - fieldStart);
            if (p > fieldStart)
                rowHasText = true;
        }
        if (!countField(fieldStart))
            return result;
        row << QString::fromUtf8(field);
        if (p < end && *p == delimiter) {
            rowHasText = true;
            ++p;
            // A delimiter as the last byte still promises one more field, but the outer loop would
            // end before making it: "a;" must give two fields, as "a;\n" does.
            if (p == end) {
                if (!countField(p))
                    return result;
                row << QString();
            }
            continue;
        }
        // End of the record.
        endRecord();
        // Counted after endRecord, which compares the line numbers: the break that ends a record
        // must not make it look like a multi-line one. The two steps below take CR, LF or CRLF as
        // one break.
        if (p < end && (*p == '\r' || *p == '\n'))
            ++line;
        if (p < end && *p == '\r')
            ++p;
        if (p < end && *p == '\n')
            ++p;
    }
    // Needed when the input ends in a delimiter, which skips the call inside the loop. Otherwise
    // the record is already stored and this does nothing.
    endRecord();
    // The answer is ignored here, since the reading is complete.
    if (progress)
        progress(1.0);
    return result;
}

QString CsvReader::tooLargeText(qint64 size)
{
    return tr("The file is %1; files larger than %2 cannot be imported.")
            .arg(csvSizeText(size), csvSizeText(limits().fileBytes));
}

CsvReader::Result CsvReader::readFile(const QString &path, QChar delimiter,
                                      const Progress &progress)
{
    // Only a regular file, opened without waiting: a named pipe chosen in the file dialog (or
    // behind a link) would otherwise hold the program until some writer came.
    const platform::RegularFile file(path);
    if (!file.isOpen()) {
        Result result;
        result.error = Error{Error::Kind::cannotOpen, 0, tr("Can't open the CSV file")};
        return result;
    }
    // Before the bytes are read: the size alone refuses a file that would not fit.
    if (file.size() > limits().fileBytes) {
        Result result;
        result.error = Error{Error::Kind::tooLarge, 0, tooLargeText(file.size())};
        return result;
    }
    // An absent value means that the read failed; an empty file gives an empty array and parses to
    // no rows.
    const std::optional<QByteArray> bytes = file.readAll();
    if (!bytes) {
        Result result;
        result.error = Error{Error::Kind::cannotOpen, 0, tr("Can't open the CSV file")};
        return result;
    }
    return read(*bytes, delimiter, progress);
}
