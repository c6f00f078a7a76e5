#pragma once

#include "SampleStoreGenerator.h"
#include "platform/Date.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

namespace bench {

// The generated store of a benchmark whose argument is its number of sessions.
inline sample::SampleStoreShape shapeOf(const benchmark::State &state)
{
    sample::SampleStoreShape shape;
    shape.sessions = int(state.range(0));
    return shape;
}

// July 2024, ten years into the generated sessions, well inside every size's span.
inline platform::Date referenceDate()
{
    return platform::Date::fromQDateTime(
            QDateTime(QDate(2024, 7, 10), QTime(12, 0), QTimeZone::systemTimeZone()));
}

} // namespace bench
