#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// Reads delimited text (RFC 4180): fields in double quotes may hold the delimiter, line breaks
// and doubled quotes; records end at LF, CRLF or a lone CR. The text must be UTF-8; a leading
// byte order mark is dropped. Lines without any character carry no record and are skipped.
// Nothing is trimmed. Quotes are read leniently where the RFC has no answer: a quote inside an
// unquoted field, or text after a closing quote, is kept as text.
//
// Refused, naming the line: text that is not UTF-8, a NUL byte (no text file holds one), and a
// quoted field that is never closed. Sizes beyond the limits (far above any real file) are
// refused before anything is made of them: a file or a cell too long, a record of too many
// fields, or too many fields in all.
class CsvReader
{
    Q_DECLARE_TR_FUNCTIONS(CsvReader)
public:
    struct Error
    {
        enum class Kind {
            cannotOpen,
            invalidUtf8,
            nulByte,
            unclosedQuote,
            cancelled,
            tooLarge,
            tooManyColumns,
            cellTooLong,
            tooManyCells,
        };
        Kind kind;
        int line = 0; // 1-based; 0 when no line is concerned
        QString description;
    };
    // A record whose quoted fields hold line breaks, so that it takes several lines of the file
    // (0-based record index, 1-based lines). A stray quote shows as one of these.
    struct LineSpan
    {
        qsizetype row = 0;
        int firstLine = 0;
        int lastLine = 0;
    };
    struct Result
    {
        std::vector<QStringList> rows;
        std::vector<LineSpan> multiLineRows;
        std::optional<Error> error;
    };
    struct Limits
    {
        qint64 fileBytes = qint64(256) << 20;
        qsizetype columns = 1000;
        qsizetype cellBytes = 64 * 1024;
        qint64 cells = 20'000'000;
    };
    // The limits every read applies; returns the previous ones (tests set small ones).
    static Limits setLimits(const Limits &limits);
    static const Limits &limits();
    // Called now and then with the share of the bytes read (0 to 1); answering false stops the
    // reading with the cancelled error.
    using Progress = std::function<bool(double)>;

    static Result read(const QByteArray &bytes, QChar delimiter, const Progress &progress = {});
    // The whole file, read at once.
    static Result readFile(const QString &path, QChar delimiter, const Progress &progress = {});

    // The refusal of a file of `size` bytes, beyond the limit.
    static QString tooLargeText(qint64 size);

    // The first byte offset where `bytes` stops being UTF-8, or none.
    static std::optional<qsizetype> invalidUtf8Offset(const char *bytes, qsizetype size);
};
