#pragma once

#include "tasks/FolderCellView.h"

#include <QMetaObject>

class ProgressImageView;
class QPushButton;

// The row of a Jira integration folder: the folder row with a submit button in place of the
// duration while tasks of the folder hold at least a minute of time not yet sent to Jira. A click
// sends it as work logs (JiraSubmissions) and shows the progress in a pie; the outcome comes as
// an alert on the timer window: "Synced" only when every work log was accepted, else the error
// and the button back.
class JiraFolderCellView : public FolderCellView
{
    Q_OBJECT
public:
    static inline const QString identifierName = QStringLiteral("JiraFolderCell");

    explicit JiraFolderCellView(QWidget *parent = nullptr);
    ~JiraFolderCellView() override;

    // Shows `folder` and follows its duration for the button.
    void setJiraFolder(Folder *folder);

    QPushButton *submitImageButton() const { return m_submitButton; }
    ProgressImageView *progressImagePieView() const { return m_pie; }

    void updateSubmitButton();
    // The submit button's action.
    void sendLogwork();

protected:
    void layout() override;

private:
    void showOutcome(bool accepted, const QString &error, int taskCount);
    void showAlert(const QString &message);
    void positionSubmitViews();

    QPushButton *m_submitButton = nullptr;
    ProgressImageView *m_pie = nullptr;
    std::vector<platform::ObservationToken> m_jiraObservations;
    QMetaObject::Connection m_changed;
    QMetaObject::Connection m_finished;
};
