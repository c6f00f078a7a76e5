#pragma once

#include "model/RuleTypes.h"

#include <QString>

namespace tikora::test {

// A rule of the one rule set writeAutoStartingTask() makes: its kind, and what it matches (a
// text, or an application's path), compared by "contains".
struct AutoStartRule
{
    RuleType type = RuleType::windowTitle;
    QString text;
    QString applicationPath;
};

// Writes the store in `storeDirectory` with one task, `taskName`, whose active rule set starts
// and pauses the timer on its own, at once, by one active `rule`.
void writeAutoStartingTask(const QString &storeDirectory, const QString &taskName,
                           const AutoStartRule &rule);

} // namespace tikora::test
