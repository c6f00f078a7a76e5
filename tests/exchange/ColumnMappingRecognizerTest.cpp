// Recognising the header row of a CSV file, and the fields a mapping must provide.
#include "engine/exchange/ColumnMappingRecognizer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using T = DataMappingType;
using Field = ImporterRequiredField;

struct HeaderCase
{
    const char *name;
    std::vector<const char *> header;
    // Holds one type for each header cell, in column order, so a column without a meaning still
    // takes its place as T::ignore. std::nullopt means that no layout fits.
    std::optional<QList<T>> expected;
};

class HeaderRows : public testing::TestWithParam<HeaderCase>
{
};

TEST_P(HeaderRows, AreRecognisedByTheFirstLayoutWhoseRequiredHeadersAllOccur)
{
    const HeaderCase &c = GetParam();
    QStringList header;
    for (const char *cell : c.header)
        header.append(QString::fromUtf8(cell));
    const std::optional<QList<T>> mapping = ColumnMappingRecognizer().recognize(header);
    // Stops when only one side has a value. Past this line both have one or neither does, so
    // testing mapping alone is enough before both are dereferenced.
    ASSERT_EQ(mapping.has_value(), c.expected.has_value());
    if (mapping) {
        EXPECT_EQ(*mapping, *c.expected);
    }
}

// Two headers may both become folder, as category and project do, and a repeated task header is
// mapped twice. What a header means depends on the layout: project is a folder next to category,
// but the task next to client, where note supplies the notes and a notes column is ignored. The
// lambda at the end makes each name part of a test's name, so names must be unique and hold no
// blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(
        ColumnMappingRecognizer, HeaderRows,
        testing::Values(
                HeaderCase{"OwnExport",
                           {"unix_begin", "unix_end", "date", "begin", "end", "folder", "task",
                            "duration", "duration_decimal", "rounding_to", "rounding_method",
                            "original_end", "notes", "rate", "sum"},
                           QList<T>{T::beginTimestamp, T::endTimestamp, T::ignore, T::ignore,
                                    T::ignore, T::folder, T::task, T::ignore, T::ignore, T::ignore,
                                    T::ignore, T::ignore, T::notes, T::rate, T::sum}},
                // Both the first and the third layout apply: the first wins, and "project"
                // means nothing to it.
                HeaderCase{"FirstLayoutWins",
                           {"date", "logged", "project", "unix_begin", "unix_end", "task"},
                           QList<T>{T::ignore, T::ignore, T::ignore, T::beginTimestamp,
                                    T::endTimestamp, T::task}},
                HeaderCase{"TwoFolderColumns",
                           {"unix_start", "unix_end", "task", "category", "project", "note"},
                           QList<T>{T::beginTimestamp, T::endTimestamp, T::task, T::folder,
                                    T::folder, T::notes}},
                HeaderCase{"ProjectIsTheTask",
                           {"client", "project", "date", "logged", "note", "notes"},
                           QList<T>{T::folder, T::task, T::beginDate, T::duration, T::notes,
                                    T::ignore}},
                HeaderCase{"RepeatedHeader",
                           {"task", "unix_begin", "unix_end", "task"},
                           QList<T>{T::task, T::beginTimestamp, T::endTimestamp, T::task}},
                // Exact text only.
                HeaderCase{"LetterCase", {"Unix_Begin", "unix_end", "task"}, std::nullopt},
                HeaderCase{"LeadingBlank", {"unix_begin", "unix_end", " task"}, std::nullopt},
                HeaderCase{
                        "RequiredHeaderMissing", {"unix_start", "task", "category"}, std::nullopt},
                HeaderCase{"Empty", {}, std::nullopt}),
        [](const testing::TestParamInfo<HeaderCase> &param) { return param.param.name; });

// Begin needs a date or a timestamp: a begin time alone, as in the first row, leaves it missing.
// An end time, end date, end timestamp or duration satisfies endOrDuration by itself. Column order
// plays no part.
TEST(ColumnMappingRecognizer, MissingRequiredFields)
{
    const struct
    {
        QList<T> mapping;
        // A set, so the order in which missing fields are reported does not matter.
        QSet<Field> missing;
    } cases[] = {
            {{T::beginTime, T::endTime, T::task}, {Field::begin}},
            {{T::ignore, T::ignore, T::ignore}, {Field::begin, Field::endOrDuration, Field::task}},
            {{}, {Field::begin, Field::endOrDuration, Field::task}},
            {{T::beginDate, T::duration, T::task}, {}},
            {{T::task, T::endTimestamp, T::beginTimestamp}, {}},
            {{T::beginDate, T::endDate, T::folder, T::notes}, {Field::task}},
            {{T::beginTimestamp, T::task, T::sum, T::rate}, {Field::endOrDuration}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(missingRequiredFields(c.mapping), c.missing) << c.mapping.size();
}

TEST(DataMappingType, RawValuesAndTitles)
{
    // Pins the numbers behind the types: 0 and 13 are the outermost values tested as valid, and
    // their neighbours -1 and 14 give an empty result instead of a type.
    EXPECT_EQ(dataMappingType::fromRaw(0), T::ignore);
    EXPECT_EQ(dataMappingType::fromRaw(7), T::duration);
    EXPECT_EQ(dataMappingType::fromRaw(13), T::sum);
    EXPECT_FALSE(dataMappingType::fromRaw(14));
    EXPECT_FALSE(dataMappingType::fromRaw(-1));
    EXPECT_EQ(dataMappingType::title(T::ignore), QStringLiteral("Ignore column"));
    EXPECT_EQ(dataMappingType::title(T::beginTimestamp), QStringLiteral("Begin (Unix timestamp)"));
    EXPECT_EQ(dataMappingType::title(T::sum), QStringLiteral("Sum"));
}

} // namespace
