#pragma once

#include "engine/jira/JiraIssueGroups.h"
#include "engine/jira/JiraIssueSync.h"
#include "engine/jira/JiraResult.h"
#include "platform/ObservationToken.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class Folder;
class JiraIssueOutline;
class LumoProgressIndicator;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SecretStore;

// What the Jira Cloud pane and the Jira server pane share: the data box (the issue outline, the
// sync button and the views shown when no issue is assigned), the loading indicator, the group
// table, the sync, the alerts and the usage events. Each pane adds its sign-in.
class JiraPane : public QWidget
{
    Q_OBJECT
public:
    static constexpr int maxResults = 1000;
    static inline const QString reloadNotification = QStringLiteral("reload");
    static inline const QString disconnectNotification = QStringLiteral("onDisconnect");

    JiraIssueGroups &dataIssues() { return m_groups; }
    JiraIssueOutline *outlineView() const { return m_outline; }
    QPushButton *syncButton() const { return m_syncButton; }
    QWidget *jiraDataBox() const { return m_dataBox; }
    LumoProgressIndicator *loadingIndicatorView() const { return m_indicator; }
    QLabel *notFoundTitleLabel() const { return m_notFoundTitle; }
    QLabel *notFoundDescriptionLabel() const { return m_notFoundDescription; }
    bool isLoading() const { return m_loading; }
    // Where the pane's secrets stand when that is not the keyring as usual (kept in memory only,
    // or a deletion the keyring has not made yet); hidden otherwise.
    QLabel *keyringNotice() const { return m_keyringNotice; }

    // Shows the sign-in or starts a load, by the stored sign-in state.
    virtual void updateConnectionState() = 0;
    // Turns the ticked issues into tasks (the sync button's action).
    void syncSelectedIssues();
    // Enabled exactly when some issue is ticked.
    void updateSyncButton();
    // A warning with one "OK" button, shown on the pane's window on a later turn of the event
    // loop. While the pane is not shown (another tab is up, or the window is closed) it waits,
    // and comes up when the pane shows again; a newer one replaces it. `details` go below the
    // message.
    void showAlert(const QString &message, const QString &details = {});
    bool hasPendingAlert() const { return m_pendingAlert.has_value(); }
    // What went wrong with a request, in words: the client's text (time-out, refusal, TLS, the
    // HTTP status with the server's message, an unreadable reply), or the status alone.
    static QString failureCause(const JiraResult &result);
    // A usage event with "class", "action" and "count tasks".
    void sendAnalyticsEvent(const QString &event, const QString &action, int count);

protected:
    JiraPane(const QString &className, JiraIssueSync sync, QWidget *parent = nullptr);
    ~JiraPane() override;

    // The layout the pane's own boxes go into, above the data box.
    QVBoxLayout *contentLayout() const { return m_layout; }
    void startLoading();
    void stopLoading();
    // Shows the issues of a successful load (already filtered by the caller); false when the
    // reply held none. `loadEvent` names the usage event of a load with issues.
    bool showLoadedIssues(const std::vector<std::shared_ptr<JiraIssue>> &issues,
                          Folder *folder, const QString &loadEvent);
    Folder *integrationFolder() const;
    // Keeps the keyring notice up to date with `store`.
    void watchKeyring(SecretStore &store);
    virtual void keyringChanged() { }

    void showEvent(QShowEvent *event) override;

private:
    QString m_className;
    JiraIssueSync m_sync;
    JiraIssueGroups m_groups;
    QVBoxLayout *m_layout = nullptr;
    LumoProgressIndicator *m_indicator = nullptr;
    QWidget *m_dataBox = nullptr;
    JiraIssueOutline *m_outline = nullptr;
    QPushButton *m_syncButton = nullptr;
    QLabel *m_notFoundTitle = nullptr;
    QLabel *m_notFoundDescription = nullptr;
    QLabel *m_keyringNotice = nullptr;
    bool m_loading = false;

    struct PendingAlert
    {
        QString message;
        QString details;
    };
    void presentPendingAlert();
    std::optional<PendingAlert> m_pendingAlert;
};
