#pragma once

#include "model/NodeVO.h"
#include "model/RuleSetVO.h"
#include "model/SessionVO.h"

#include <optional>
#include <vector>

class Task;

// A plain copy of a task with its sessions and its rule set.
class TaskVO : public NodeVO
{
public:
    TaskVO() = default;

    std::optional<QString> notes;
    std::vector<SessionVO> sessions;
    std::optional<RuleSetVO> ruleSet;

    static TaskVO initFromTask(const Task &task);
    // The node keys, "notes", "sessions" (a list of session records) and "ruleSet" (read when
    // it is a record). A task holds no nodes: a record with anything under "children", or with
    // "sessions" that is not a list of records, is an error that names the key (none is
    // returned). `keyPath` says where the record sits, for that error.
    static std::optional<TaskVO> initFromDictionary(const QVariantMap &dictionary,
                                                    QString *error = nullptr,
                                                    const QString &keyPath = QString());

    // The node keys, "type" = "task", "sessions" (always), "notes" and "ruleSet" when present.
    QVariantMap dictionary() const override;
};
