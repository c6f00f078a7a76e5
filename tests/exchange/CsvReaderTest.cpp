// Reading delimited text: quoting, line ends, encodings, and what hostile bytes give.
#include "engine/exchange/CsvReader.h"
#include "engine/exchange/CsvWriter.h"
#include "support/ScopedHook.h"
#include "support/UnwrittenPipe.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <random>

namespace {

using Rows = std::vector<QStringList>;
using tikora::test::ScopedHook;

// Gives rows one printable form for comparing: fields joined by '|', each row in brackets, rows
// split by a blank. A field holding '|' would look like two, so the inputs compared through it
// contain none.
QString describe(const Rows &rows)
{
    QStringList out;
    for (const QStringList &row : rows)
        out << QLatin1Char('[') + row.join(QLatin1Char('|')) + QLatin1Char(']');
    return out.join(QLatin1Char(' '));
}

TEST(CsvReaderTest, ReadsQuotingLineEndsAndBom)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        char delimiter;
        // The expected rows as describe() writes them, in UTF-8. "[||] []" stands for a row of
        // three empty fields and then a row of one: a line holding just "" is a record, while a
        // blank line is none.
        const char *rows;
    } const cases[] = {
            {"plain", "a;b\nc;d", ';', "[a|b] [c|d]"},
            {"crlf and a last break", "a;b\r\nc;d\r\n", ';', "[a|b] [c|d]"},
            {"lone cr", "a\rb", ';', "[a] [b]"},
            {"bom removed", "\xEF\xBB\xBFunix_begin;x", ';', "[unix_begin|x]"},
            {"quoted delimiter, doubled quote, line break",
             "\"a;b\";\"say \"\"hi\"\"\";\"one\r\ntwo\"\nz", ';',
             "[a;b|say \"hi\"|one\r\ntwo] [z]"},
            {"empty fields", ";;\n\"\"", ';', "[||] []"},
            {"blank lines skipped", "\n\na\n\r\n\nb\n", ';', "[a] [b]"},
            {"blanks kept", " a ; b ", ';', "[ a | b ]"},
            {"other delimiter", "a;b,c\td", ',', "[a;b|c\td]"},
            {"tab", "a;b,c\td", '\t', "[a;b,c|d]"},
            {"quote inside a bare field kept", "ab\"c;d", ';', "[ab\"c|d]"},
            {"text after a closing quote kept", "\"ab\"cd;e", ';', "[abcd|e]"},
            {"utf-8", "Café;日本;😀", ';', "[Café|日本|😀]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CsvReader::Result result = CsvReader::read(c.bytes, QLatin1Char(c.delimiter));
        // The message after << is evaluated only when the check fails, so the error is
        // dereferenced only when there is one.
        ASSERT_FALSE(result.error) << result.error->description.toStdString();
        EXPECT_EQ(describe(result.rows), QString::fromUtf8(c.rows));
    }
}

TEST(CsvReaderTest, RefusesWhatIsNoTextNamingTheLine)
{
    using Kind = CsvReader::Error::Kind;
    struct Case
    {
        const char *name;
        // The UTF-8 cases are byte sequences of the right shape or nearly so, which the standard
        // still forbids: C0 AF spells '/' in two bytes, ED A0 80 would be U+D800 and F4 90 80 80
        // would be U+110000.
        QByteArray bytes;
        Kind kind;
        int line;
    } const cases[] = {
            {"quote never closed", "a;b\n\"open;c\nd\ne", Kind::unclosedQuote, 2},
            {"latin-1 byte", "a\nb\nCaf\xE9", Kind::invalidUtf8, 3},
            {"truncated sequence at the end", "ok\n\xE2\x82", Kind::invalidUtf8, 2},
            {"overlong slash", "\xC0\xAF", Kind::invalidUtf8, 1},
            {"surrogate", "x\n\xED\xA0\x80", Kind::invalidUtf8, 2},
            {"past U+10FFFF", "\xF4\x90\x80\x80", Kind::invalidUtf8, 1},
            {"nul byte", QByteArray("a;b\nc", 5) + QByteArray(1, '\0') + "d", Kind::nulByte, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CsvReader::Result result = CsvReader::read(c.bytes, QLatin1Char(';'));
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->kind, c.kind);
        EXPECT_EQ(result.error->line, c.line);
        // Looks for the number alone, so the wording around it can change without touching this
        // test.
        EXPECT_TRUE(result.error->description.contains(QString::number(c.line)))
                << result.error->description.toStdString();
        // Good lines before the bad one are not handed out either: the latin-1 case has two of
        // them and still expects no rows.
        EXPECT_TRUE(result.rows.empty());
    }
}

// Rows written by the writer read back as they were, whatever their fields hold; random bytes
// either read or are refused, never crash.
TEST(CsvReaderTest, GeneratedFilesRoundTripAndRandomBytesNeverCrash)
{
    // The fixed seed makes each run draw the same inputs, so a failing round can be repeated.
    // Adding or removing a draw changes all the inputs after it.
    std::mt19937 random(20261215);
    // The pieces are those that could upset the quoting: three of the four delimiters, quotes and
    // each kind of line end. "\r" followed by "\n" can also meet inside a field.
    const QStringList pieces{QStringLiteral("a"),  QStringLiteral(";"),  QStringLiteral(","),
                             QStringLiteral("\""), QStringLiteral("\n"), QStringLiteral("\r\n"),
                             QStringLiteral("\r"), QStringLiteral(" "),  QStringLiteral("é"),
                             QStringLiteral("\t"), QStringLiteral("😀"),  QStringLiteral("")};
    for (int round = 0; round < 400; ++round) {
        const QChar delimiter = QStringLiteral(";,:\t")[int(random() % 4)];
        Rows rows(1 + random() % 6);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        // The bytes are read back below while the writer still exists, so writeRow must have put
        // them into the buffer by the time it returns.
        CsvWriter writer(buffer, delimiter);
        for (QStringList &row : rows) {
            const int fields = 1 + int(random() % 5);
            std::vector<bool> quoted;
            for (int f = 0; f < fields; ++f) {
                QString field;
                // Draws 0 to 4 pieces; the count is drawn once, when the loop starts, and 0 leaves
                // the field empty.
                for (int n = int(random() % 5); n > 0; --n)
                    field += pieces[int(random() % pieces.size())];
                row << field;
                // About a third of the fields ask for quotes. The others may hold delimiters or
                // line ends too, and then come back whole only if the writer quotes them unasked.
                quoted.push_back(random() % 3 == 0);
            }
            // A row of one empty field would be an empty line, which carries no record.
            if (fields == 1 && row[0].isEmpty())
                quoted[0] = true;
            ASSERT_TRUE(writer.writeRow(row, quoted));
        }
        const CsvReader::Result result = CsvReader::read(buffer.data(), delimiter);
        ASSERT_FALSE(result.error) << buffer.data().toStdString();
        ASSERT_EQ(describe(result.rows), describe(rows)) << buffer.data().toStdString();
    }

    // The length is given because it sets the range of the draw below. C3 and A9 make a valid é
    // when they meet in that order, while FF is valid nowhere in UTF-8, so both good and bad text
    // can arise.
    const QByteArray alphabet("ab;,\"\n\r\t \xC3\xA9\xFF\x80", 13);
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes;
        for (int n = int(random() % 64); n > 0; --n)
            bytes.append(alphabet[int(random() % alphabet.size())]);
        const CsvReader::Result result = CsvReader::read(bytes, QLatin1Char(';'));
        if (result.error) {
            EXPECT_GE(result.error->line, 1);
        }
    }
}

TEST(CsvReaderTest, SizesBeyondTheLimitsAreRefusedNamingTheLine)
{
    using Kind = CsvReader::Error::Kind;
    // A 10 MB field is refused under the real limits, and 1,000 columns are still read.
    const QByteArray big = "a\n\"" + QByteArray(10 * 1024 * 1024, 'x') + '"';
    CsvReader::Result result = CsvReader::read(big, QLatin1Char(';'));
    ASSERT_TRUE(result.error);
    // The whole input is 10,485,764 bytes, so expecting this kind and not tooLarge also requires
    // the real file limit to lie above that.
    EXPECT_EQ(result.error->kind, Kind::cellTooLong);
    EXPECT_EQ(result.error->line, 2);
    QByteArray wide;
    for (int i = 0; i < 1000; ++i)
        wide += (i ? ";" : "") + QByteArray::number(i);
    // The same 1,000 fields twice: the second row is read only if the column count starts anew
    // with each row.
    result = CsvReader::read(wide + '\n' + wide, QLatin1Char(';'));
    ASSERT_EQ(result.rows.size(), 2u);
    EXPECT_EQ(result.rows[1].size(), 1000);

    // Small limits: each one refuses one byte or one field beyond it, not at it.
    const ScopedHook limits(&CsvReader::setLimits, {64, 3, 5, 7});
    // The limits just set are 64 bytes a file, 3 fields a row, 5 bytes a cell and 7 cells in all.
    // They come after the checks of the real limits, which would otherwise fail on the small ones.
    struct Case
    {
        const char *name;
        QByteArray bytes;
        std::optional<Kind> kind;
        int line;
    } const cases[] = {
            {"at every limit", "a;b;c\n12345\n\"1\"\"34\"", std::nullopt, 0},
            {"file one byte too long", QByteArray(65, 'a'), Kind::tooLarge, 0},
            {"bare cell too long", "a\n123456", Kind::cellTooLong, 2},
            {"quoted cell too long", "a\r\"12\n456\"", Kind::cellTooLong, 2},
            {"text after the quote too long", "\"123\"456", Kind::cellTooLong, 1},
            {"line of delimiters", "a\n;;;", Kind::tooManyColumns, 2},
            {"too many fields in all", "a;b\nc;d\ne;f;g\nh", Kind::tooManyCells, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        result = CsvReader::read(c.bytes, QLatin1Char(';'));
        if (!c.kind) {
            EXPECT_FALSE(result.error);
            // The checks below dereference the expected kind, which this case does not have.
            continue;
        }
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->kind, *c.kind);
        EXPECT_EQ(result.error->line, c.line);
        EXPECT_TRUE(result.rows.empty());
    }
}

// The file the user chose is read only when it is a regular file: a named pipe (itself or behind a
// link) would hold the program until a writer came, and a folder has no rows.
TEST(CsvReaderTest, WhatIsNoRegularFileIsRefusedWithoutWaitingForIt)
{
    // Declared before the pipe, so the folder is removed after the pipe object is gone.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDir dir(folder.path());
    tikora::test::UnwrittenPipe pipe(dir.filePath(QStringLiteral("pipe.csv")));
    ASSERT_TRUE(pipe.failure().isEmpty()) << pipe.failure().toStdString();
    ASSERT_TRUE(QFile::link(pipe.path(), dir.filePath(QStringLiteral("link.csv"))));
    // The folder has a .csv name as well, so its refusal cannot rest on the name.
    ASSERT_TRUE(dir.mkdir(QStringLiteral("folder.csv")));
    QFile plain(dir.filePath(QStringLiteral("plain.csv")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("a;b\n1;2\n");
    // Closing writes out what QFile still buffers; without it the reader could find the file
    // empty.
    plain.close();
    ASSERT_TRUE(QFile::link(plain.fileName(), dir.filePath(QStringLiteral("plain-link.csv"))));

    struct Case
    {
        const char *name;
        bool read;
    } const cases[] = {
            {"pipe.csv", false}, {"link.csv", false}, {"folder.csv", false},
            {"none.csv", false}, {"plain.csv", true}, {"plain-link.csv", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CsvReader::Result result
                = CsvReader::readFile(dir.filePath(QString::fromLatin1(c.name)), QLatin1Char(';'));
        if (c.read) {
            EXPECT_FALSE(result.error);
            EXPECT_EQ(describe(result.rows), QStringLiteral("[a|b] [1|2]"));
        } else {
            ASSERT_TRUE(result.error);
            // A missing file gives the same kind as a pipe or a folder.
            EXPECT_EQ(result.error->kind, CsvReader::Error::Kind::cannotOpen);
        }
    }
    // Asked after the loop, so it covers both ways to the pipe, the direct one and the link.
    EXPECT_FALSE(pipe.waitedOn()) << "the reading waited for the pipe's writer";
}

TEST(CsvReaderTest, LinesCountEveryLineEndAndRecordsOverSeveralLinesAreNamed)
{
    // A stray quote in a note takes the next line into the note: the record says which lines it
    // took, and lone CRs count as line ends in that and in errors.
    const CsvReader::Result result
            = CsvReader::read("h;n\r1;\"stray\r2;x\r3;\"\r4;\"a\r\nb\"\n5;y", QLatin1Char(';'));
    ASSERT_FALSE(result.error);
    ASSERT_EQ(result.rows.size(), 4u);
    EXPECT_EQ(result.rows[1].value(1), QStringLiteral("stray\r2;x\r3;"));
    ASSERT_EQ(result.multiLineRows.size(), 2u);
    // The row is an index from 0 into rows, while the lines count from 1.
    EXPECT_EQ(result.multiLineRows[0].row, 1);
    EXPECT_EQ(result.multiLineRows[0].firstLine, 2);
    EXPECT_EQ(result.multiLineRows[0].lastLine, 4);
    EXPECT_EQ(result.multiLineRows[1].row, 2);
    EXPECT_EQ(result.multiLineRows[1].firstLine, 5);
    EXPECT_EQ(result.multiLineRows[1].lastLine, 6);

    const CsvReader::Result error = CsvReader::read("a\rb\r\"c", QLatin1Char(';'));
    ASSERT_TRUE(error.error);
    EXPECT_EQ(error.error->line, 3);
}

TEST(CsvReaderTest, ProgressIsReportedAndAStopEndsTheReading)
{
    CsvReader::Result result;
    int reports = 0;
    // A million line ends give no row at all, so the reports have to follow the bytes read and not
    // the rows finished. Returning true lets the reading go on.
    result = CsvReader::read(QByteArray(1000000, '\n'), QLatin1Char(';'), [&](double share) {
        EXPECT_GE(share, 0.0);
        EXPECT_LE(share, 1.0);
        ++reports;
        return true;
    });
    EXPECT_FALSE(result.error);
    EXPECT_TRUE(result.rows.empty());
    EXPECT_GE(reports, 1);

    // A stop asked for by the progress report ends the reading.
    result = CsvReader::read(QByteArray("a\n").repeated(2 << 20), QLatin1Char(';'),
                             [](double) { return false; });
    // The input is 4 MiB, and the first report already answers false, so a single report is enough
    // to end the reading with an error.
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->kind, CsvReader::Error::Kind::cancelled);
}

} // namespace
