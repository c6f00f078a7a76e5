// The date functions run once per session when reports and the session list group sessions by
// day, week or month, so their cost per call matters.
#include "model/DateHelper.h"

#include <benchmark/benchmark.h>

#include <QtGlobal>

namespace {

// Times date helpers on dates derived from one fixed instant. Each benchmark first builds a
// UserSetting, whose constructor puts Berlin time and a German locale into the process environment
// before any date call is made. Two benchmarks move the date on by an hour per pass, the other two
// keep it fixed.
class UserSetting
{
public:
    UserSetting()
    {
        qputenv("TZ", "Europe/Berlin");
        qputenv("LC_ALL", "de_DE.UTF-8");
    }
};

// Noon UTC, which is 13:00 in Berlin.
const platform::Date sample(1710331200.0); // 13 March 2024

void BM_StartOfDay(benchmark::State &state)
{
    UserSetting user;
    double offset = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(DateHelper::dateForType(sample.addingTimeInterval(offset),
                                                         DateForType::startOfDay));
        offset += 3600;
    }
}
BENCHMARK(BM_StartOfDay);

void BM_IsSameDay(benchmark::State &state)
{
    UserSetting user;
    double offset = 0;
    for (auto _ : state) {
        // The reference day stays put: in Berlin time the first 11 passes, 13:00 to 23:00, match
        // it and the later ones do not.
        benchmark::DoNotOptimize(DateHelper::matchesComparison(
                sample.addingTimeInterval(offset), DateComparisonType::isSameDay(sample)));
        offset += 3600;
    }
}
BENCHMARK(BM_IsSameDay);

void BM_CachedFormatterFormat(benchmark::State &state)
{
    UserSetting user;
    const platform::Locale locale = platform::Locale::current();
    for (auto _ : state) {
        // The zone lookup is timed with the formatter's, while the locale is read once beforehand.
        const platform::DateFormatter &formatter = DateHelper::cachedFormatter(
                QStringLiteral("MMMM d"), platform::TimeZone::current(), locale);
        benchmark::DoNotOptimize(formatter.format(sample));
    }
}
BENCHMARK(BM_CachedFormatterFormat);

void BM_RelativeTimeString(benchmark::State &state)
{
    UserSetting user;
    for (auto _ : state)
        benchmark::DoNotOptimize(DateHelper::relativeTimeString(sample));
}
BENCHMARK(BM_RelativeTimeString);

} // namespace
