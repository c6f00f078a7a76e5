#pragma once

#include "tasks/TaskCellView.h"

// The row of a task that came from Jira: the ordinary task row (duration, start/pause, the rules
// button on hover over the right half) whose name, the key and summary, can never be
// edited: the next sync would overwrite it.
class JiraTaskCellView : public TaskCellView
{
    Q_OBJECT
public:
    static inline const QString identifierName = QStringLiteral("JiraTaskCell");

    explicit JiraTaskCellView(QWidget *parent = nullptr);

protected:
    void layout() override;
};
