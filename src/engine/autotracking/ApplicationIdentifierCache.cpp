/*
 * Answers which application a rule names from a table keyed by the rule's path, and asks the rule
 * itself only when the entry is missing or out of date. The caller's `now` serves both the age
 * check and the new entry.
 */
#include "engine/autotracking/ApplicationIdentifierCache.h"

#include "model/Rule.h"

namespace {

// Beyond this many paths, answers that are too old to be used are dropped.
constexpr qsizetype pruneAbove = 256;

bool isFresh(platform::Date readAt, platform::Date now)
{
    // An answer read at second 100 holds at 109.9, but not at 110 or at 99.
    const double age = now.timeIntervalSince(readAt);
    // A clock set back makes every answer suspect.
    return age >= 0 && age < ApplicationIdentifierCache::lifetime;
}

} // namespace

ApplicationIdentifierCache &ApplicationIdentifierCache::shared()
{
    static ApplicationIdentifierCache cache;
    return cache;
}

std::optional<QString> ApplicationIdentifierCache::identifierFor(const Rule &rule,
                                                                 platform::Date now)
{
    const QString &path = rule.applicationPath();
    if (path.isEmpty())
        return std::nullopt;
    // A kept nullopt is an answer too: a path without an application is not read again until the
    // entry expires.
    if (const auto it = m_answers.constFind(path);
        it != m_answers.cend() && isFresh(it->readAt, now))
        return it->identifier;
    // Fresh entries survive the pruning, so the table can grow past the limit.
    if (m_answers.size() > pruneAbove)
        m_answers.removeIf(
                [now](const auto &entry) { return !isFresh(entry.value().readAt, now); });
    const std::optional<QString> identifier = rule.applicationBundleIdentifier();
    m_answers.insert(path, Answer{identifier, now});
    return identifier;
}
