#pragma once

#include <QVariant>

#include <gtest/gtest.h>

namespace tikora::test {

// Compares two trees of values strictly: the same types at every node (qlonglong is not double,
// bool is not an integer) and the same values; reals compare bit for bit, so NaN equals NaN.
testing::AssertionResult sameTree(const QVariant &expected, const QVariant &actual);

// A date as the archiver holds it.
QVariant dateValue(double secondsSince1970);

// A tree shaped like a backup: a dictionary holding a list of session dictionaries with dates,
// texts, numbers, flags, a URL and tags, some values nil.
QVariant sampleBackupTree(int sessions);

} // namespace tikora::test
