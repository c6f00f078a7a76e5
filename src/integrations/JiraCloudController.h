#pragma once

#include "integrations/JiraPane.h"

class JiraCloudClient;
class JiraSignIn;
class QLineEdit;

// The Jira Cloud pane: while no account is connected, the connection box with the OAuth app's
// client id, client secret and redirect address and the connect button, which signs in in the
// user's browser; once connected, the issues assigned to the account by project, to be synced
// into the "Jira Cloud" folder.
class JiraCloudController : public JiraPane
{
    Q_OBJECT
public:
    static inline const QString dataIncorrect
            = QStringLiteral("It seems that the data is incorrect. Please check and try again.");
    static inline const QString serverUnavailable = QStringLiteral(
            "It seems that the Jira-server is currently unavailable. Please try again at a later "
            "point.");

    // `client`: the shared client when none is given.
    explicit JiraCloudController(JiraCloudClient *client = nullptr, QWidget *parent = nullptr);
    ~JiraCloudController() override;

    QWidget *connectionBox() const { return m_connectionBox; }
    QPushButton *connectButton() const { return m_connectButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QLineEdit *clientIdField() const { return m_clientId; }
    QLineEdit *clientSecretField() const { return m_clientSecret; }
    QLineEdit *redirectField() const { return m_redirect; }
    QLabel *statusLabel() const { return m_status; }
    // The sign-in page's address, shown where no browser opened, to be opened by hand.
    QLineEdit *pageAddressField() const { return m_pageAddress; }
    QPushButton *clearButton() const { return m_clearButton; }
    LumoProgressIndicator *connectingIndicator() const { return m_connectingIndicator; }
    JiraSignIn *signInSession() const { return m_signIn; }
    // The sign-in requests are under way (after the browser came back with a code).
    bool isConnecting() const { return m_connecting; }

    void updateConnectionState() override;
    // Opens the sign-in in the browser (the connect button's action).
    void presentSignInSheet();
    void cancelSignIn();
    // Forgets the OAuth app's client id and secret.
    void clearClientCredentials();
    // Shows the answer of a load of the assigned issues.
    void handleLoadResult(const JiraResult &result);

protected:
    void hideEvent(QHideEvent *event) override;
    void keyringChanged() override { updateConnectButton(); }

private:
    void onCode(const QString &code);
    void loadIssues();
    void setWaiting(bool waiting, const QString &status = {});
    void updateConnectButton();
    void updateConnectButtonWhenLoaded();

    JiraCloudClient &m_client;
    JiraSignIn *m_signIn = nullptr;
    QWidget *m_connectionBox = nullptr;
    QLineEdit *m_clientId = nullptr;
    QLineEdit *m_clientSecret = nullptr;
    QLineEdit *m_redirect = nullptr;
    QPushButton *m_connectButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QLabel *m_status = nullptr;
    QLineEdit *m_pageAddress = nullptr;
    QPushButton *m_clearButton = nullptr;
    LumoProgressIndicator *m_connectingIndicator = nullptr;
    bool m_connecting = false;
    platform::ObservationToken m_disconnectObservation;
};
