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
// quoted field that is never closed.
class CsvReader
{
    Q_DECLARE_TR_FUNCTIONS(CsvReader)
public:
    struct Error
    {
        enum class Kind { cannotOpen, invalidUtf8, nulByte, unclosedQuote, cancelled };
        Kind kind;
        int line = 0; // 1-based; 0 when no line is concerned
        QString description;
    };
    struct Result
    {
        std::vector<QStringList> rows;
        std::optional<Error> error;
    };
    // Called now and then with the share of the bytes read (0 to 1); answering false stops the
    // reading with the cancelled error.
    using Progress = std::function<bool(double)>;

    static Result read(const QByteArray &bytes, QChar delimiter, const Progress &progress = {});
    // The whole file, read at once.
    static Result readFile(const QString &path, QChar delimiter, const Progress &progress = {});

    // The first byte offset where `bytes` stops being UTF-8, or none.
    static std::optional<qsizetype> invalidUtf8Offset(const char *bytes, qsizetype size);
};
