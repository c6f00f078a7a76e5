#pragma once

#include "platform/Date.h"

#include <QHash>
#include <QString>

#include <optional>

class Rule;

// The applications that rules name, by the path a rule keeps. Finding the application at a path
// reads its desktop entry, which costs tens of microseconds, and matching asks for every
// application rule on every activity event; so an answer is kept for a few seconds before the
// path is read again. An application installed or removed in the meantime is seen that much
// later. Main thread only.
class ApplicationIdentifierCache
{
public:
    // How long an answer is kept, in seconds.
    static constexpr double lifetime = 10.0;

    static ApplicationIdentifierCache &shared();

    // The identifier of the application the rule names (Rule::applicationBundleIdentifier), read
    // anew when the kept answer is older than `lifetime` at `now`.
    std::optional<QString> identifierFor(const Rule &rule, platform::Date now);

private:
    struct Answer
    {
        std::optional<QString> identifier;
        platform::Date readAt;
    };

    QHash<QString, Answer> m_answers;
};
