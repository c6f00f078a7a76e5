/*
 * Stamps a match with its creation time, records the moments at which it turns active or inactive,
 * and renders its state as a line of text.
 */
#include "model/Match.h"

#include "model/DateHelper.h"
#include "model/RuleSet.h"
#include "model/Task.h"

Match::Match(RuleSet *ruleSet, std::set<RuleBase *> matchedRules)
    : createdDate(platform::Date::now()), ruleSet(ruleSet), matchedRules(std::move(matchedRules))
{ }

void Match::setActive(bool active)
{
    // Compared before the assignment, so repeated calls with true do not push the intended start
    // forward.
    if (active != _active) {
        lastActive = platform::Date::now();
        intendedStartDate = platform::Date::now();
    }
    _active = active;
}

QString Match::description() const
{
    using Style = platform::DateFormatter::Style;
    const QString last = lastActive
            ? DateHelper::cachedStyleFormatter(Style::Medium, Style::Medium, false,
                                               platform::TimeZone::current(),
                                               platform::Locale::current())
                      .format(*lastActive)
            : QStringLiteral("nil");
    // A match without a rule set or task still prints, with an empty task name.
    const Task *task = ruleSet ? ruleSet->task() : nullptr;
    const auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    return QStringLiteral("Match: active: %1, lastActive: %2, blacklisted: %3, task: %4")
            .arg(flag(_active), last, flag(blacklisted), task ? task->name() : QString());
}
