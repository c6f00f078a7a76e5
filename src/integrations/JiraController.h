#pragma once

#include "integrations/JiraPane.h"

class JiraClient;
class QLineEdit;

// The Jira server pane: the sign-in box with the server's address, the user name and the
// password; once connected, the issues assigned to the user (resolved ones left out) by project,
// to be synced into the "Jira" folder. A failed load shows an error box with a retry button.
class JiraController : public JiraPane
{
    Q_OBJECT
public:
    static inline const QString dataIncorrect
            = QStringLiteral("It seems that the data is incorrect. Please check and try again.");
    static inline const QString serverUnavailable = QStringLiteral(
            "It seems that the Jira-server is currently unavailable. Please try again at a later "
            "point.");

    explicit JiraController(JiraClient *client = nullptr, QWidget *parent = nullptr);
    ~JiraController() override;

    QWidget *jiraAuthBox() const { return m_authBox; }
    QWidget *errorBox() const { return m_errorBox; }
    QLineEdit *link() const { return m_link; }
    QLineEdit *email() const { return m_email; }
    QLineEdit *pass() const { return m_pass; }
    QPushButton *connectedButton() const { return m_connectButton; }
    QPushButton *retryButton() const { return m_retryButton; }
    QLabel *secureConnectionLabel() const { return m_secureLabel; }
    QLabel *statusLabel() const { return m_status; }
    LumoProgressIndicator *connectingIndicator() const { return m_connectingIndicator; }
    bool isConnecting() const { return m_connecting; }

    void updateConnectionState() override;
    void signIn();
    void validateFields();
    void retry();
    // Shows the answer of a load of the assigned issues.
    void handleLoadResult(const JiraResult &result);

protected:
    void keyringChanged() override;

private:
    void loadIssues();
    void setConnecting(bool connecting);

    JiraClient &m_client;
    QWidget *m_authBox = nullptr;
    QLineEdit *m_link = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_pass = nullptr;
    QPushButton *m_connectButton = nullptr;
    QWidget *m_errorBox = nullptr;
    QPushButton *m_retryButton = nullptr;
    QLabel *m_secureLabel = nullptr;
    QLabel *m_status = nullptr;
    LumoProgressIndicator *m_connectingIndicator = nullptr;
    bool m_connecting = false;
    platform::ObservationToken m_disconnectObservation;
    quint64 m_generation = 0;
};
