#pragma once

#include "engine/jira/JiraRecords.h"

#include <QString>

#include <memory>
#include <optional>

// The outcome of one Jira request: success (with the issue list of a search) or failure with
// an optional text and the HTTP status (0 when there was no HTTP reply; none where a request
// was refused before it was sent or a reply could not be read).
struct JiraResult
{
    bool success = false;
    std::shared_ptr<JiraIssueList> issues;
    std::optional<QString> message;
    std::optional<int> code;
    // Jira no longer accepts the stored sign-in (a refresh refused): only signing in again helps.
    bool needsSignIn = false;

    static JiraResult succeeded(std::shared_ptr<JiraIssueList> issues = {})
    {
        return {true, std::move(issues), std::nullopt, std::nullopt, false};
    }
    static JiraResult failed(std::optional<QString> message, std::optional<int> code)
    {
        return {false, nullptr, std::move(message), code, false};
    }
};
