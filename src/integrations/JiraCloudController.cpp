#include "integrations/JiraCloudController.h"

#include "integrations/JiraCloudClient.h"
#include "integrations/JiraSignIn.h"
#include "integrations/SecretStore.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "ui/Palette.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

} // namespace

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
    m_status = new QLabel(m_connectionBox);
    m_status->setWordWrap(true);
    m_status->setPalette(secondary);
    buttons->addWidget(m_status, 1);
    m_cancelButton = new QPushButton(tr("Cancel"), m_connectionBox);
    m_cancelButton->hide();
    buttons->addWidget(m_cancelButton);
    m_connectButton = new QPushButton(tr("Connect to Jira Cloud"), m_connectionBox);
    buttons->addWidget(m_connectButton);
    box->addLayout(buttons);
    box->addStretch();
    contentLayout()->insertWidget(0, m_connectionBox, 1);

    connect(m_clientId, &QLineEdit::textChanged, this, [this](const QString &text) {
        platform::UserDefaults::standard().setValue(JiraCloudClient::clientIdKey, text.trimmed());
        updateConnectButton();
    });
    connect(m_clientSecret, &QLineEdit::editingFinished, this, [this] {
        // The secret goes to the Secret Service only; the field forgets it at once.
        if (m_clientSecret->text().isEmpty())
            return;
        m_client.setClientSecret(m_clientSecret->text());
        m_clientSecret->clear();
        updateConnectButtonWhenLoaded();
    });
    connect(m_redirect, &QLineEdit::textChanged, this, [this](const QString &text) {
        platform::UserDefaults::standard().setValue(JiraCloudClient::redirectUriKey, text.trimmed());
        updateConnectButton();
    });
    connect(m_connectButton, &QPushButton::clicked, this, &JiraCloudController::presentSignInSheet);
    connect(m_cancelButton, &QPushButton::clicked, this, &JiraCloudController::cancelSignIn);
    connect(m_signIn, &JiraSignIn::codeReceived, this, &JiraCloudController::onCode);
    connect(m_signIn, &JiraSignIn::declined, this, [this](const QString &) {
        setWaiting(false);
        showAlert(tr(dataIncorrect.toUtf8().constData()));
        sendAnalyticsEvent(QStringLiteral("Error auth Jira Cloud Client"),
                           QStringLiteral("error auth"), 0);
    });

    updateConnectButtonWhenLoaded();
    m_disconnectObservation = platform::NotificationCenter::defaultCenter().addObserver(
            disconnectNotification, nullptr, [this](const auto &) { updateConnectionState(); });
    updateConnectButton();
    updateConnectionState();
}

JiraCloudController::~JiraCloudController() = default;

void JiraCloudController::updateConnectButtonWhenLoaded()
{
    // The stored secret is known (and a new one in place) once the keyring's first answer came.
    QPointer<JiraCloudController> self(this);
    m_client.secrets().whenLoaded([self] {
        if (auto *const pane = self.data())
            pane->updateConnectButton();
    });
}

void JiraCloudController::updateConnectButton()
{
    const bool secretKnown = m_client.secrets().isLoaded() && m_client.hasClientSecret();
    m_clientSecret->setPlaceholderText(secretKnown ? tr("Stored in the keyring")
                                                   : tr("From your OAuth app"));
    const QString redirectProblem = JiraSignIn::redirectProblem(m_redirect->text().trimmed());
    m_connectButton->setEnabled(!m_signIn->isRunning() && !m_clientId->text().trimmed().isEmpty()
                                && secretKnown && redirectProblem.isEmpty());
    if (!m_signIn->isRunning())
        m_status->setText(m_redirect->text().trimmed().isEmpty() ? QString() : redirectProblem);
}

void JiraCloudController::setWaiting(bool waiting, const QString &status)
{
    m_cancelButton->setVisible(waiting);
    m_clientId->setEnabled(!waiting);
    m_clientSecret->setEnabled(!waiting);
    m_redirect->setEnabled(!waiting);
    m_status->setText(status);
    updateConnectButton();
    if (waiting)
        m_status->setText(status);
}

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
    if (!m_signIn->start()) {
        setWaiting(false);
        m_status->setText(m_signIn->error());
        return;
    }
    setWaiting(true, tr("Sign in to Jira Cloud in your web browser and allow Tikora access."));
}

void JiraCloudController::cancelSignIn()
{
    m_signIn->cancel();
    setWaiting(false);
}

void JiraCloudController::onCode(const QString &code)
{
    setWaiting(true, tr("Connecting…"));
    QPointer<JiraCloudController> self(this);
    const auto fail = [self](const QString &action, bool forceSignedOut) {
        auto *const pane = self.data();
        if (!pane)
            return;
        pane->setWaiting(false);
        if (forceSignedOut) {
            pane->m_connectionBox->show();
            pane->jiraDataBox()->hide();
        }
        pane->showAlert(tr(dataIncorrect.toUtf8().constData()));
        pane->sendAnalyticsEvent(QStringLiteral("Error auth Jira Cloud Client"), action, 0);
    };
    m_client.requestAccessToken(code, [self, fail](const JiraResult &token) {
        auto *const pane = self.data();
        if (!pane)
            return;
        if (!token.success)
            return fail(QStringLiteral("error auth"), false);
        pane->m_client.requestCloudId([self, fail](const JiraResult &site) {
            auto *const sitePane = self.data();
            if (!sitePane)
                return;
            if (!site.success)
                return fail(QStringLiteral("error get cloud id"), false);
            sitePane->m_client.requestMe([self, fail](const JiraResult &me) {
                auto *const mePane = self.data();
                if (!mePane)
                    return;
                if (!me.success)
                    return fail(QStringLiteral("error me"), true);
                mePane->setWaiting(false);
                mePane->m_connectionBox->hide();
                mePane->jiraDataBox()->hide();
                platform::NotificationCenter::defaultCenter().post(reloadNotification);
                mePane->loadIssues();
            });
        });
    });
}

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
    stopLoading();
    if (!result.success) {
        m_connectionBox->show();
        jiraDataBox()->hide();
        showAlert(tr(serverUnavailable.toUtf8().constData()));
        sendAnalyticsEvent(QStringLiteral("Error load Jira Cloud tasks"), QStringLiteral("error load"),
                           0);
        return;
    }
    m_connectionBox->hide();
    static const std::vector<std::shared_ptr<JiraIssue>> none;
    // The folder is looked up as the answer comes: it may have changed during the request.
    showLoadedIssues(result.issues ? result.issues->issues : none, integrationFolder(),
                     QStringLiteral("Load Jira Cloud tasks"));
}
