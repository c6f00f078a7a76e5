/*
 * Connects a Jira Cloud account and loads its issues into the pane. The user enters the client ID,
 * secret and callback address of an OAuth app; a sign-in in the browser then yields a code, which
 * is exchanged in three requests for a token, the site's ID and the user before issues are loaded.
 * The pane switches between a connection box and the issues, depending on whether the client is
 * authorized. Answers arrive later, so the callbacks given to the client hold a QPointer and do
 * nothing once the pane is gone.
 */
#include "integrations/JiraCloudController.h"

#include "engine/jira/JiraCloudClient.h"
#include "engine/jira/JiraSignIn.h"
#include "engine/jira/SecretStore.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "ui/LumoProgressIndicator.h"
#include "ui/Palette.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

} // namespace

// Uses the shared client when none is passed in. The fields are filled before their signals are
// connected, so opening the pane writes nothing back to the settings.
JiraCloudController::JiraCloudController(JiraCloudClient *client, QWidget *parent)
    : JiraPane(QStringLiteral("Tikora.JiraCloudController"),
               {QStringLiteral("JiraCloudIntegrateFolder"), tr("Jira Cloud"), false}, parent),
      m_client(client ? *client : JiraCloudClient::shared()), m_signIn(new JiraSignIn(this))
{
    m_connectionBox = new QWidget(this);
    auto *box = new QVBoxLayout(m_connectionBox);
    box->setContentsMargins(0, 0, 0, 0);
    auto *intro = new QLabel(tr("Connect your Jira Cloud account to bring the issues assigned "
                                "to you in as tasks."),
                             m_connectionBox);
    intro->setWordWrap(true);
    box->addWidget(intro);

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    m_clientId = new QLineEdit(m_connectionBox);
    m_clientId->setPlaceholderText(tr("From your OAuth app"));
    m_clientId->setText(platform::UserDefaults::standard().stringForKey(JiraCloudClient::clientIdKey).value_or(QString()));
    form->addRow(tr("Client ID:"), m_clientId);
    m_clientSecret = new QLineEdit(m_connectionBox);
    m_clientSecret->setEchoMode(QLineEdit::Password);
    form->addRow(tr("Secret:"), m_clientSecret);
    m_redirect = new QLineEdit(JiraSignIn::redirectAddress(), m_connectionBox);
    form->addRow(tr("Callback URL:"), m_redirect);
    box->addLayout(form);

    auto *howTo = new QLabel(
            tr("Create an OAuth 2.0 app in the Atlassian developer console with the Jira API "
               "scopes read:jira-work, write:jira-work, read:jira-user and read:me.\n"
               "Enter the callback URL above as the app's callback URL, then copy its client ID "
               "and secret here."),
            m_connectionBox);
    howTo->setWordWrap(true);
    QPalette secondary = howTo->palette();
    secondary.setColor(QPalette::WindowText, Palette::paletteSecondaryLabel());
    howTo->setPalette(secondary);
    box->addWidget(howTo);

    auto *buttons = new QHBoxLayout;
    m_connectingIndicator = new LumoProgressIndicator(m_connectionBox);
    m_connectingIndicator->setDisplayedWhenStopped(false);
    m_connectingIndicator->setFixedSize(16, 16);
    m_connectingIndicator->hide();
    buttons->addWidget(m_connectingIndicator);
    m_status = new QLabel(m_connectionBox);
    m_status->setWordWrap(true);
    // The status can carry an error text from the sign-in; as plain text, markup in it is shown
    // and not interpreted.
    m_status->setTextFormat(Qt::PlainText);
    m_status->setPalette(secondary);
    buttons->addWidget(m_status, 1);
    m_clearButton = new QPushButton(tr("Clear ID and Secret"), m_connectionBox);
    m_clearButton->setToolTip(tr("Forget the client ID and secret of your OAuth app"));
    buttons->addWidget(m_clearButton);
    m_cancelButton = new QPushButton(tr("Cancel"), m_connectionBox);
    m_cancelButton->hide();
    buttons->addWidget(m_cancelButton);
    m_connectButton = new QPushButton(tr("Connect to Jira Cloud"), m_connectionBox);
    buttons->addWidget(m_connectButton);
    box->addLayout(buttons);
    // Under the status that asks to open it, where no browser opened.
    m_pageAddress = new QLineEdit(m_connectionBox);
    m_pageAddress->setReadOnly(true);
    m_pageAddress->hide();
    box->addWidget(m_pageAddress);
    box->addStretch();
    contentLayout()->insertWidget(0, m_connectionBox, 1);

    // Saved at each change, without surrounding blanks, while the field keeps what was typed.
    connect(m_clientId, &QLineEdit::textChanged, this, [this](const QString &text) {
        platform::UserDefaults::standard().setValue(JiraCloudClient::clientIdKey, text.trimmed());
        updateConnectButton();
    });
    // Fires on Enter and again when the focus leaves. The second time the field is already empty,
    // and an empty field leaves the stored secret as it is.
    connect(m_clientSecret, &QLineEdit::editingFinished, this, [this] {
        // The secret goes to the Secret Service only; the field forgets it at once.
        if (m_clientSecret->text().isEmpty())
            return;
        m_client.setClientSecret(m_clientSecret->text());
        m_clientSecret->clear();
        updateConnectButtonWhenLoaded();
    });
    // The address is stored even while it is not acceptable; updateConnectButton() then keeps
    // Connect disabled and shows the problem.
    connect(m_redirect, &QLineEdit::textChanged, this, [this](const QString &text) {
        platform::UserDefaults::standard().setValue(JiraCloudClient::redirectUriKey, text.trimmed());
        updateConnectButton();
    });
    connect(m_connectButton, &QPushButton::clicked, this, &JiraCloudController::presentSignInSheet);
    connect(m_cancelButton, &QPushButton::clicked, this, &JiraCloudController::cancelSignIn);
    connect(m_clearButton, &QPushButton::clicked, this,
            &JiraCloudController::clearClientCredentials);
    connect(m_signIn, &JiraSignIn::codeReceived, this, &JiraCloudController::onCode);
    // The message has to follow setWaiting(), which overwrites the status text. The same order
    // holds for other texts set directly.
    connect(m_signIn, &JiraSignIn::timedOut, this, [this] {
        setWaiting(false);
        m_status->setText(tr("No answer came from the browser in time: the sign-in stopped. "
                             "Connect to try again."));
    });
    connect(m_signIn, &JiraSignIn::declined, this, [this](const QString &reason) {
        setWaiting(false);
        // The title is a stored string translated at run time; its UTF-8 buffer lives until the
        // call is over. The reason is cut to its first 300 characters to keep the alert small.
        showAlert(tr(dataIncorrect.toUtf8().constData()), reason.left(300));
        sendAnalyticsEvent(QStringLiteral("Error auth Jira Cloud Client"),
                           QStringLiteral("error auth"), 0);
    });

    watchKeyring(m_client.secrets());
    updateConnectButtonWhenLoaded();
    // This observer captures a bare `this`, unlike the client's callbacks, so the observation must
    // not outlive the pane.
    m_disconnectObservation = platform::NotificationCenter::defaultCenter().addObserver(
            disconnectNotification, nullptr, [this](const auto &) { updateConnectionState(); });
    updateConnectButton();
    // With an account already authorized, this starts loading issues as soon as the pane is built.
    updateConnectionState();
}

// Answers from the client that come after this find their QPointer null and are dropped.
JiraCloudController::~JiraCloudController() = default;

// Used after each change of the secret and at construction, where asking straight away could miss
// a secret still being read.
void JiraCloudController::updateConnectButtonWhenLoaded()
{
    // The stored secret is known (and a new one in place) once the keyring's first answer came.
    QPointer<JiraCloudController> self(this);
    m_client.secrets().whenLoaded([self] {
        if (auto *const pane = self.data())
            pane->updateConnectButton();
    });
}

// Brings placeholder, buttons and status in line with the current fields, secret and sign-in. It
// reads state and starts nothing, so it can be called after any change; callers must update
// m_connecting and the sign-in first.
void JiraCloudController::updateConnectButton()
{
    // The secret is asked for only after loading; until then it counts as unknown and Connect
    // stays disabled.
    const bool secretKnown = m_client.secrets().isLoaded() && m_client.hasClientSecret();
    m_clientSecret->setPlaceholderText(!secretKnown ? tr("From your OAuth app")
                                               : m_client.secrets().isPersistent()
                                               ? tr("Stored in the keyring")
                                               : tr("Kept until Tikora quits"));
    // Two stages count as busy: waiting for the browser's answer, and the requests that follow the
    // code.
    const bool busy = m_signIn->isRunning() || m_connecting;
    const QString redirectProblem = JiraSignIn::redirectProblem(m_redirect->text().trimmed());
    // Connect needs all of these: nothing running, a client ID that isn't blank, a known secret
    // and an acceptable callback address.
    m_connectButton->setEnabled(!busy && !m_clientId->text().trimmed().isEmpty() && secretKnown
                                && redirectProblem.isEmpty());
    // Offered while there is something to forget: a client ID in the field or a stored secret.
    m_clearButton->setVisible(!busy && (!m_clientId->text().trimmed().isEmpty() || secretKnown));
    if (!busy) {
        // The text for an address such as "-" serves to recognise a problem shown earlier, so that
        // it can be removed once the address is right. Other messages, such as the one about a
        // time-out, stay. This relies on redirectProblem() giving the same text for different bad
        // addresses.
        const QString anyProblem = JiraSignIn::redirectProblem(QStringLiteral("-"));
        // An empty address blocks Connect without showing a problem, and clears one shown before.
        if (!redirectProblem.isEmpty() && !m_redirect->text().trimmed().isEmpty())
            m_status->setText(redirectProblem);
        else if (m_status->text() == anyProblem)
            m_status->clear();
    }
}

// Switches the pane between waiting and idle: fields, Cancel button, indicator and status change
// together. The status is replaced even by an empty text, so callers pass their message or set it
// afterwards.
void JiraCloudController::setWaiting(bool waiting, const QString &status)
{
    m_cancelButton->setVisible(waiting);
    m_clientId->setEnabled(!waiting);
    m_clientSecret->setEnabled(!waiting);
    m_redirect->setEnabled(!waiting);
    if (!waiting) {
        // Cleared before updateConnectButton() runs at the end, which would otherwise still see
        // the pane as busy.
        m_connecting = false;
        m_pageAddress->hide();
    }
    m_connectingIndicator->setVisible(waiting);
    if (waiting)
        m_connectingIndicator->startAnimation();
    else
        m_connectingIndicator->stopAnimation();
    m_status->setText(status);
    // Comes after the status is set, since it may replace that text with a callback address
    // problem.
    updateConnectButton();
}

// Forgets the client ID and the secret; the callback address is kept.
void JiraCloudController::clearClientCredentials()
{
    m_clientId->clear();
    m_clientSecret->clear();
    m_client.setClientSecret(QString());
    // Must follow the clearing of the field: that fires textChanged, which stores an empty client
    // ID under this very key. Removing the key first would leave the empty value behind.
    platform::UserDefaults::standard().removeObject(JiraCloudClient::clientIdKey);
    platform::UserDefaults::standard().synchronize();
    updateConnectButtonWhenLoaded();
}

// Spontaneous hide events come from the window system, as when minimising; others come from the
// application hiding the pane.
void JiraCloudController::hideEvent(QHideEvent *event)
{
    JiraPane::hideEvent(event);
    // The pane went (Preferences closed, another service chosen): nobody is left to finish
    // the sign-in, so the loopback address closes. A minimised window is not gone.
    if (!event->spontaneous() && m_signIn->isRunning()) {
        // Cancelled before setWaiting(), whose button update asks whether the sign-in is still
        // running.
        m_signIn->cancel();
        setWaiting(false,
                   tr("The sign-in stopped when the pane was closed. Connect to try "
                      "again."));
    }
}

// Chooses the view by the client's authorization: signed out, the connection box; signed in,
// neither box until loadIssues() has its answer. A disconnect notification leads here too.
void JiraCloudController::updateConnectionState()
{
    if (!JiraCloudClient::isAuthorized()) {
        m_connectionBox->show();
        jiraDataBox()->hide();
        return;
    }
    m_connectionBox->hide();
    jiraDataBox()->hide();
    loadIssues();
}

void JiraCloudController::presentSignInSheet()
{
    // When the sign-in cannot start, the pane goes back to idle with its error as the status, and
    // the user can try again.
    if (!m_signIn->start()) {
        setWaiting(false, m_signIn->error());
        return;
    }
    // Without a browser the sign-in keeps running: the user can open the address by hand, and the
    // code still arrives through codeReceived.
    if (!m_signIn->browserOpened()) {
        setWaiting(true,
                   tr("No web browser could be opened. Open this address in your browser "
                      "to sign in to Jira Cloud:"));
        // Fully encoded, so the address can be copied as it is. The cursor goes to the start
        // because a long address would otherwise show its end.
        m_pageAddress->setText(m_signIn->pageUrl().toString(QUrl::FullyEncoded));
        m_pageAddress->setCursorPosition(0);
        m_pageAddress->show();
        return;
    }
    setWaiting(true, tr("Sign in to Jira Cloud in your web browser and allow Tikora access."));
}

void JiraCloudController::cancelSignIn()
{
    // Stops the sign-in first, so that setWaiting() finds nothing running and can enable Connect
    // again.
    m_signIn->cancel();
    setWaiting(false);
}

// Exchanges the browser's code in a fixed order: token, cloud ID, user. A failure at any step ends
// the chain with an alert, and no issues are loaded.
void JiraCloudController::onCode(const QString &code)
{
    setWaiting(true, tr("Connecting to Jira Cloud…"));
    m_connecting = true;
    // setWaiting(true) has just shown the button; these requests offer no cancelling, so it is
    // hidden again. The update below is needed as m_connecting was set after the one inside
    // setWaiting().
    m_cancelButton->hide();
    updateConnectButton();
    QPointer<JiraCloudController> self(this);
    // Shared by the three steps and copied into their callbacks. The action names the step for
    // analytics; forceSignedOut brings back the connection box.
    const auto fail = [self](const QString &action, bool forceSignedOut, const JiraResult &result) {
        auto *const pane = self.data();
        if (!pane)
            return;
        pane->setWaiting(false);
        if (forceSignedOut) {
            pane->m_connectionBox->show();
            pane->jiraDataBox()->hide();
        }
        // Only a refusal of what was sent is about the data; a time-out, a refused connection
        // or a server's failure is named as what it is.
        const bool refused = result.code && *result.code >= 400 && *result.code < 500;
        // A 401 counts as refused and is put down to the data entered. A 503, or a result without
        // any code, gets the general text.
        pane->showAlert(refused ? tr(dataIncorrect.toUtf8().constData())
                                : tr("Tikora could not sign in to Jira Cloud."),
                        failureCause(result));
        pane->sendAnalyticsEvent(QStringLiteral("Error auth Jira Cloud Client"), action, 0);
    };
    // Each nested callback tests the pane anew, as it can be destroyed between two answers.
    m_client.requestAccessToken(code, [self, fail](const JiraResult &token) {
        auto *const pane = self.data();
        if (!pane)
            return;
        if (!token.success)
            return fail(QStringLiteral("error auth"), false, token);
        pane->m_client.requestCloudId([self, fail](const JiraResult &site) {
            auto *const sitePane = self.data();
            if (!sitePane)
                return;
            if (!site.success)
                return fail(QStringLiteral("error get cloud id"), false, site);
            sitePane->m_client.requestMe([self, fail](const JiraResult &me) {
                auto *const mePane = self.data();
                if (!mePane)
                    return;
                if (!me.success)
                    return fail(QStringLiteral("error me"), true, me);
                // Back to idle before loading, so that the fields and buttons are usable if the
                // connection box appears again.
                mePane->setWaiting(false);
                mePane->m_connectionBox->hide();
                mePane->jiraDataBox()->hide();
                platform::NotificationCenter::defaultCenter().post(reloadNotification);
                mePane->loadIssues();
            });
        });
    });
}

// startLoading() is paired with stopLoading() in handleLoadResult(). One request is made, from
// position 0 and for at most maxResults issues.
void JiraCloudController::loadIssues()
{
    startLoading();
    QPointer<JiraCloudController> self(this);
    m_client.loadIssues(maxResults, 0, [self](const JiraResult &result) {
        if (auto *const pane = self.data())
            pane->handleLoadResult(result);
    });
}

void JiraCloudController::handleLoadResult(const JiraResult &result)
{
    // Comes before the result is looked at, so that loading ends on failure as well as on success.
    stopLoading();
    if (!result.success) {
        // Any failure brings the connection box back, even where the sign-in itself was not
        // refused.
        m_connectionBox->show();
        jiraDataBox()->hide();
        if (result.needsSignIn) {
            const QString again = tr("Jira Cloud no longer accepts the sign-in. Please sign in "
                                     "again.");
            // Also kept as the status, so the reason stays readable in the box after the alert is
            // closed.
            m_status->setText(again);
            showAlert(again);
        } else {
            showAlert(tr("The issues could not be loaded from Jira Cloud."), failureCause(result));
        }
        sendAnalyticsEvent(QStringLiteral("Error load Jira Cloud tasks"), QStringLiteral("error load"),
                           0);
        return;
    }
    m_connectionBox->hide();
    // A successful answer without a list of issues is shown as an empty list.
    static const std::vector<std::shared_ptr<JiraIssue>> none;
    // The folder is looked up as the answer comes: it may have changed during the request.
    showLoadedIssues(result.issues ? result.issues->issues : none, integrationFolder(),
                     QStringLiteral("Load Jira Cloud tasks"));
}
