/*
 * Checks how durations become text and numbers, and how the registered value transformers convert
 * values for display. The duration tests send one table through several formatters, so the long,
 * short and seconds-only forms must agree with each other, first for ordinary values and then for
 * those outside the printable range. The transformer test registers the transformers first,
 * fetches them by name and then checks accepted, empty and wrongly typed input.
 */
#include "model/TimeInterval.h"
#include "model/ValueTransformers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QUrl>

#include <cmath>
#include <limits>

using platform::ValueTransformer;

TEST(TimeInterval, DurationStrings)
{
    struct Case
    {
        double seconds;
        const char *full, *shortText, *seconds2;
    };
    // Hours are not wrapped into days: 90061 s is 25 * 3600 + 60 + 1. For -30 each part is floored
    // by itself: -30/3600 gives -1 hour, -30/60 gives -1 minute, and -30 seconds remain. Two
    // digits are a minimum width, so 100 hours take three.
    const Case cases[] = {
            {0, "00:00:00", "00:00", "00"},
            {3599.9, "00:59:59", "00:59", "59"}, // floors, never rounds up
            {90061, "25:01:01", "25:01", "01"},  // hours go past 24
            {360000, "100:00:00", "100:00", "00"},
            {-30, "-1:-1:-30", "-1:-1", "-30"}, // floor and signed remainders
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(TimeInterval::durationString(c.seconds), QString::fromLatin1(c.full));
        EXPECT_EQ(TimeInterval::timerDurationString(c.seconds), QString::fromLatin1(c.full));
        EXPECT_EQ(TimeInterval::shortDurationString(c.seconds), QString::fromLatin1(c.shortText));
        EXPECT_EQ(TimeInterval::secondsString(c.seconds), QString::fromLatin1(c.seconds2));
    }
    // Two decimals, rounded and not cut: 5430 s is 1.5083 hours and prints as 1.51. 5418 s is
    // 1.505 hours and prints as 1.50, while decimalMinutes below turns its own 1.505 into 1.51, so
    // the two do not treat a half alike.
    EXPECT_EQ(TimeInterval::decimalHoursString(5400), QStringLiteral("1.50"));
    EXPECT_EQ(TimeInterval::decimalHoursString(5418), QStringLiteral("1.50"));
    EXPECT_EQ(TimeInterval::decimalHoursString(5430), QStringLiteral("1.51"));
    EXPECT_DOUBLE_EQ(TimeInterval::decimalMinutes(5400), 90.0);
    EXPECT_DOUBLE_EQ(TimeInterval::decimalMinutes(90.3), 1.51); // 1.505 rounds away from zero
    EXPECT_DOUBLE_EQ(TimeInterval::decimalMinutes(-90.3), -1.51);
}

// Durations with no printable value: not a number is zero, past the 64-bit hour count (or
// infinite) is the nearest end of the range. Converting them as they are is undefined behaviour,
// which the sanitizer build stops at.
TEST(TimeInterval, DurationsWithoutAPrintableValue)
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // The upper end is the largest 64-bit hour count with full minutes and seconds; the lower end
    // is the smallest count with zeros.
    const QString largest = QStringLiteral("9223372036854775807:59:59");
    const QString mostNegative = QStringLiteral("-9223372036854775808:00:00");
    struct Case
    {
        const char *what;
        double seconds;
        QString full;
        const char *decimalHours;
    };
    // The decimal text ends in 808 where the long form ends in 807, because a double cannot hold
    // 2^63 - 1 and the nearest one is 2^63. On the negative side -2^63 is exact, so both forms
    // agree, and the last row, which still fits, prints the same as a clamped value.
    const Case cases[] = {
            {"not a number", std::numeric_limits<double>::quiet_NaN(), QStringLiteral("00:00:00"),
             "0.00"},
            {"negative not a number", -std::numeric_limits<double>::quiet_NaN(),
             QStringLiteral("00:00:00"), "0.00"},
            {"infinity", infinity, largest, "9223372036854775808.00"},
            {"minus infinity", -infinity, mostNegative, "-9223372036854775808.00"},
            {"largest double", std::numeric_limits<double>::max(), largest,
             "9223372036854775808.00"},
            {"hours just past the range", 9223372036854775808.0 * 3600.0, largest,
             "9223372036854775808.00"},
            {"1e30 below zero", -1e30, mostNegative, "-9223372036854775808.00"},
            // The last durations whose hour count fits print as they are.
            {"2^62 hours", 4611686018427387904.0 * 3600.0,
             QStringLiteral("4611686018427387904:00:00"), "4611686018427387904.00"},
            {"-2^63 hours", -9223372036854775808.0 * 3600.0, mostNegative,
             "-9223372036854775808.00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TimeInterval::durationString(c.seconds), c.full);
        EXPECT_EQ(TimeInterval::timerDurationString(c.seconds), c.full);
        // The short form is the long one without its last three characters, the colon and the
        // seconds, and the seconds are the last two. Deriving both from one text proves that all
        // forms hit the same limit.
        EXPECT_EQ(TimeInterval::shortDurationString(c.seconds), c.full.chopped(3));
        EXPECT_EQ(TimeInterval::secondsString(c.seconds), c.full.right(2));
        EXPECT_EQ(TimeInterval::decimalHoursString(c.seconds), QString::fromLatin1(c.decimalHours));
        EXPECT_TRUE(std::isfinite(TimeInterval::decimalMinutes(c.seconds)));
    }
    EXPECT_EQ(TimeInterval::hoursComponent(infinity), std::numeric_limits<std::int64_t>::max());
    // The minutes follow the clamped duration, whose lower end is written with 00:00.
    EXPECT_EQ(TimeInterval::minutesComponent(-infinity), 0);
    EXPECT_EQ(TimeInterval::decimalMinutes(std::nan("")), 0.0);
}

TEST(ValueTransformers, RegisteredByNameAndTransform)
{
    // Has to come before the lookups below, which find a transformer by its registered name.
    registerValueTransformers();
    auto duration = ValueTransformer::valueTransformerForName(
            QStringLiteral("TimeIntervalShortValueTransformer"));
    auto upper = ValueTransformer::valueTransformerForName(
            QStringLiteral("UppercaseStringValueTransformer"));
    auto url = ValueTransformer::valueTransformerForName(
            QStringLiteral("StringURLValueTransformer"));
    // Stops the test if a name is unknown, since the pointers are used from here on.
    ASSERT_TRUE(duration && upper && url);
    for (const auto &t : {duration, upper, url})
        EXPECT_EQ(t->transformedValueClass(), QMetaType::fromType<QString>());
    EXPECT_FALSE(duration->allowsReverseTransformation());
    EXPECT_TRUE(url->allowsReverseTransformation());

    // Despite its name this transformer gives the form with seconds: 3725 is 3600 + 2 * 60 + 5.
    // Whole numbers and fractions are both taken, and the fraction is dropped.
    EXPECT_EQ(duration->transformedValue(3725), QStringLiteral("01:02:05"));
    EXPECT_EQ(duration->transformedValue(3725.9), QStringLiteral("01:02:05"));
    // A missing value becomes a valid, empty string here, whereas the uppercase transformer below
    // answers it with an invalid value.
    const QVariant empty = duration->transformedValue(QVariant());
    EXPECT_TRUE(empty.isValid());
    EXPECT_EQ(empty, QString());

    // Uppercasing may lengthen the text: the single ß turns into SS.
    EXPECT_EQ(upper->transformedValue(QStringLiteral("straße")), QStringLiteral("STRASSE"));
    EXPECT_FALSE(upper->transformedValue(42).isValid());
    EXPECT_FALSE(upper->transformedValue(QVariant()).isValid());

    const QString path = QStringLiteral("/tmp/some folder/file.txt");
    const QVariant fileUrl = url->transformedValue(path);
    EXPECT_EQ(fileUrl.toUrl(), QUrl::fromLocalFile(path));
    EXPECT_EQ(url->reverseTransformedValue(fileUrl), path);
    // A relative path is resolved against the current directory, so it comes back absolute and not
    // as it went in.
    const QVariant relative = url->transformedValue(QStringLiteral("notes.txt"));
    EXPECT_EQ(url->reverseTransformedValue(relative).toString(),
              QDir::current().absoluteFilePath(QStringLiteral("notes.txt")));
    EXPECT_FALSE(url->transformedValue(7).isValid());
    // The way back wants a real URL; a string is refused even if it looks like a path.
    EXPECT_FALSE(url->reverseTransformedValue(QStringLiteral("/not/a/url")).isValid());
}
