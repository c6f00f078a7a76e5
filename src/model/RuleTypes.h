#pragma once

#include <array>
#include <cstdint>

// The kind of an auto-tracking condition, stored as its raw value in Rule::typeValue.
enum class RuleType : std::int16_t {
    applicationLaunched = 0,
    applicationIsKey = 1,
    fileOpened = 2,
    folderOpened = 3,
    windowTitle = 4,
    website = 5,
};

// How a rule's text or address is compared (both sides lower-cased), Rule::relationValue.
enum class RuleRelation : std::int16_t { equals = 0, contains = 1, beginsWith = 2, endsWith = 3 };

// What happens when a rule set's start delay has run out, RuleSet::startTypeIndex.
enum class RuleStartType : std::int16_t { ask = 0, startAutomatically = 1 };

// What happens when a rule set stops applying, RuleSet::pauseTypeIndex.
enum class RulePauseType : std::int16_t { none = 0, ask = 1, pauseAutomatically = 2 };

// Start and pause delays: an index stored in the rule set, seconds here.
inline constexpr std::array<double, 5> ruleDelayTable = {0, 30, 60, 180, 300};
