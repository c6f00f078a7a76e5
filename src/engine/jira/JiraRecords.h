#pragma once

// The records of Jira's REST replies: the token reply of Jira Cloud's authorisation server, the
// accessible sites, the signed-in account, a Jira server's "myself" and the issue search. Each
// JSON key is the field's name as it stands. Decoding is strict: a required field must be
// present with its type, an optional field may be missing or null but never of another type,
// and a nested record that fails fails every record around it. Keys a record does not name are
// ignored. Encoding leaves absent optional fields out.
//
// JiraSite and JiraMe are plain values; the others are shared (std::shared_ptr), so a flag set on
// an issue is seen by every holder of that issue.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// Why a reply did not decode: the key path (empty for the document itself) and what was wrong.
struct JiraDecodingError
{
    QString path;
    QString problem;

    // The text shown for it.
    QString localizedDescription() const;
};

struct JiraAuthResponse
{
    std::optional<QString> access_token;
    std::optional<QString> refresh_token;
    std::optional<QString> key;
    std::optional<QString> name;
    std::optional<QString> emailAddress;

    QJsonObject toJson() const;
};

struct JiraSite
{
    QString id;
    QString name;

    QJsonObject toJson() const;
};

struct JiraMe
{
    QString nickname;
    QString email;
    QString account_id;

    QJsonObject toJson() const;
};

struct JiraStatus
{
    std::optional<QString> name;

    QJsonObject toJson() const;
};

struct ParrentField
{
    std::optional<QString> summary;

    QJsonObject toJson() const;
};

struct JiraParrentIssue
{
    std::optional<QString> id;
    std::optional<QString> key;
    std::shared_ptr<ParrentField> fields;

    QJsonObject toJson() const;
};

struct Project
{
    std::optional<QString> key;
    std::optional<QString> name;

    QJsonObject toJson() const;
};

struct Assignee
{
    std::optional<QString> key;
    std::optional<QString> name;

    QJsonObject toJson() const;
};

struct JiraIssue;

struct Field
{
    std::optional<QString> summary;
    std::shared_ptr<JiraParrentIssue> parent;
    std::shared_ptr<Project> project;
    std::shared_ptr<Assignee> assignee;
    std::optional<std::vector<std::shared_ptr<JiraIssue>>> subtasks;
    std::shared_ptr<JiraStatus> resolution;

    QJsonObject toJson() const;
};

struct JiraIssue
{
    std::optional<QString> id;
    std::optional<QString> key;
    std::shared_ptr<Field> fields;
    // Local: ticked in the issue outline, and already made into a task.
    std::optional<bool> isSelected;
    std::optional<bool> synced;

    QJsonObject toJson() const;
};

struct JiraIssueList
{
    std::optional<qint64> startAt;
    std::optional<qint64> maxResults;
    std::optional<qint64> total;
    std::vector<std::shared_ptr<JiraIssue>> issues;
    // Local: the whole list is ticked.
    std::optional<bool> isSelectedList;

    QJsonObject toJson() const;
};

// Decoding of whole replies (UTF-8 JSON). Each gives the record, or nothing with `error` set.
namespace JiraRecords {

std::optional<JiraAuthResponse> decodeAuthResponse(const QByteArray &json,
                                                   JiraDecodingError *error = nullptr);
std::optional<std::vector<JiraSite>> decodeSites(const QByteArray &json,
                                                 JiraDecodingError *error = nullptr);
std::optional<JiraMe> decodeMe(const QByteArray &json, JiraDecodingError *error = nullptr);
std::shared_ptr<JiraIssueList> decodeIssueList(const QByteArray &json,
                                               JiraDecodingError *error = nullptr);

} // namespace JiraRecords
