/*
 * Signs in to a Jira server and switches the pane between the sign-in box, the error box and the
 * issue list. updateConnectionState() waits for the secret store, then either shows the sign-in
 * box or goes on to loadIssues(), which signIn() also reaches after a successful authorisation.
 * The answer lands in handleLoadResult(), which fills the list or shows the error box, whose
 * button leads back to updateConnectionState(). Answers of the client and the store may come after
 * the pane is gone, so their callbacks hold it through a QPointer. m_generation numbers the store
 * checks, so that an overtaken one is dropped.
 */
#include "integrations/JiraController.h"

#include "engine/jira/JiraClient.h"
#include "engine/jira/SecretStore.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "ui/Alert.h"
#include "ui/LumoProgressIndicator.h"
#include "ui/Palette.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

// Builds both boxes first and only then subscribes to the keyring and checks the connection:
// watchKeyring() leads to keyringChanged(), which writes to m_secureLabel, and
// updateConnectionState() hides and shows the boxes. Without a given client the shared one is
// used; it is held by reference, so a client passed in must outlive the pane.
JiraController::JiraController(JiraClient *client, QWidget *parent)
    : JiraPane(QStringLiteral("Tikora.JiraController"),
               {QStringLiteral("JiraIntegrateFolder"), tr("Jira"), true}, parent),
      m_client(client ? *client : JiraClient::shared())
{
    m_authBox = new QWidget(this);
    auto *box = new QVBoxLayout(m_authBox);
    box->setContentsMargins(0, 0, 0, 0);
    auto *intro = new QLabel(tr("Connect to your Jira server to bring the issues assigned to you "
                                "in as tasks."),
                             m_authBox);
    intro->setWordWrap(true);
    box->addWidget(intro);
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    m_link = new QLineEdit(m_authBox);
    m_link->setPlaceholderText(QStringLiteral("https://jira.example.com"));
    form->addRow(tr("Server:"), m_link);
    m_email = new QLineEdit(m_authBox);
    form->addRow(tr("User name:"), m_email);
    m_pass = new QLineEdit(m_authBox);
    m_pass->setEchoMode(QLineEdit::Password);
    form->addRow(tr("Password:"), m_pass);
    box->addLayout(form);
    auto *buttons = new QHBoxLayout;
    m_secureLabel = new QLabel(m_authBox);
    m_secureLabel->setWordWrap(true);
    QPalette secondary = m_secureLabel->palette();
    secondary.setColor(QPalette::WindowText, Palette::paletteSecondaryLabel());
    m_secureLabel->setPalette(secondary);
    buttons->addWidget(m_secureLabel, 1);
    m_connectingIndicator = new LumoProgressIndicator(m_authBox);
    m_connectingIndicator->setDisplayedWhenStopped(false);
    m_connectingIndicator->setFixedSize(16, 16);
    m_connectingIndicator->hide();
    buttons->addWidget(m_connectingIndicator);
    m_status = new QLabel(m_authBox);
    m_status->setPalette(secondary);
    m_status->hide();
    buttons->addWidget(m_status);
    m_connectButton = new QPushButton(tr("Connect"), m_authBox);
    m_connectButton->setEnabled(false);
    buttons->addWidget(m_connectButton);
    box->addLayout(buttons);
    box->addStretch();
    // Index 0 here and index 1 for the error box put the two boxes ahead of what contentLayout()
    // already holds. Both have stretch 1, so the one that is visible takes the free height.
    contentLayout()->insertWidget(0, m_authBox, 1);

    m_errorBox = new QWidget(this);
    auto *error = new QVBoxLayout(m_errorBox);
    auto *errorText = new QLabel(tr("The issues could not be loaded from the Jira server."),
                                 m_errorBox);
    errorText->setAlignment(Qt::AlignCenter);
    error->addStretch();
    error->addWidget(errorText);
    m_retryButton = new QPushButton(tr("Try Again"), m_errorBox);
    error->addWidget(m_retryButton, 0, Qt::AlignHCenter);
    error->addStretch();
    contentLayout()->insertWidget(1, m_errorBox, 1);
    m_errorBox->hide();

    for (QLineEdit *field : {m_link, m_email, m_pass})
        connect(field, &QLineEdit::textChanged, this, &JiraController::validateFields);
    connect(m_connectButton, &QPushButton::clicked, this, &JiraController::signIn);
    connect(m_retryButton, &QPushButton::clicked, this, &JiraController::retry);

    watchKeyring(m_client.secrets());
    // Gives the label its first text at once, since the store may answer only later.
    keyringChanged();
    // A disconnect runs the whole connection check again, so the pane returns to the sign-in box
    // once the stored authorisation is gone.
    m_disconnectObservation = platform::NotificationCenter::defaultCenter().addObserver(
            disconnectNotification, nullptr, [this](const auto &) { updateConnectionState(); });
    if (const auto link = platform::UserDefaults::standard().stringForKey(JiraClient::linkKey);
        link && !link->isEmpty()) {
        // The address filled in from the settings is not an edit by the user, so validateFields()
        // is not run for it. Connect stays off anyway while user name and password are empty.
        const QSignalBlocker blocker(m_link);
        m_link->setText(*link);
    }
    updateConnectionState();
}

JiraController::~JiraController() = default;

// Only the last call takes effect. Example: two calls in a row get generations 1 and 2; when the
// store has loaded, the first callback finds m_generation at 2 instead of 1 and returns, so the
// issues are requested once and not twice. Until the store answers, only the error box has been
// hidden.
void JiraController::updateConnectionState()
{
    m_errorBox->hide();
    // The stored authorisation is in the Secret Service, which answers later.
    const quint64 generation = ++m_generation;
    QPointer<JiraController> self(this);
    m_client.secrets().whenLoaded([self, generation] {
        auto *const pane = self.data();
        if (!pane || generation != pane->m_generation)
            return;
        if (!pane->m_client.hasStoredAuthorization()) {
            pane->m_authBox->show();
            pane->jiraDataBox()->hide();
            return;
        }
        pane->m_authBox->hide();
        pane->jiraDataBox()->hide();
        pane->loadIssues();
    });
}

void JiraController::keyringChanged()
{
    // Where no keyring answers, the pane's notice says where the password is kept instead.
    m_secureLabel->setText(m_client.secrets().isLoaded() && !m_client.secrets().isPersistent()
                                   ? tr("Your password is sent only to this server.")
                                   : tr("Your password is kept in the keyring and sent only to "
                                        "this server."));
}

// Runs on every edit of the three fields. While a sign-in is under way the result is off whatever
// the fields hold, so a second request cannot be started from the button.
void JiraController::validateFields()
{
    m_connectButton->setEnabled(!m_connecting && !m_link->text().isEmpty()
                                && !m_email->text().isEmpty() && !m_pass->text().isEmpty());
}

// Locks the fields for the time of the request, so that they still hold what was sent when the
// answer comes. Switching back does not enable Connect: the caller decides that, by
// validateFields(), by an edit of a field or by leaving the button off.
void JiraController::setConnecting(bool connecting)
{
    m_connecting = connecting;
    for (QLineEdit *field : {m_link, m_email, m_pass})
        field->setEnabled(!connecting);
    m_connectingIndicator->setVisible(connecting);
    m_status->setVisible(connecting);
    m_status->setText(connecting ? tr("Connecting…") : QString());
    if (connecting) {
        m_connectingIndicator->startAnimation();
        m_connectButton->setEnabled(false);
    } else {
        m_connectingIndicator->stopAnimation();
    }
}

// Only the unencrypted address is dealt with here; the link goes to the client as typed, and other
// problems come back as a failed result.
void JiraController::signIn()
{
    const QString link = m_link->text();
    if (JiraClient::addressProblem(link) == JiraClient::AddressProblem::UnencryptedNotConfirmed) {
        // The password would travel readable: only after the user says so, for this server.
        Alert question;
        question.alertStyle = Alert::Style::warning;
        question.messageText = tr("Send your password without encryption?");
        question.informativeText
                = tr("%1 does not use https: your password and your work would travel over the "
                     "network readable by anyone on the way.")
                          .arg(QUrl(JiraClient::normalizedLink(link)).host());
        question.addButton(tr("Cancel"));
        question.addButton(tr("Connect Anyway"));
        // Buttons are numbered from firstButtonReturn in the order they were added, so Cancel is
        // +0 and Connect Anyway is +1. Anything but the second button ends the sign-in before a
        // request is made or the permission is stored.
        if (question.runModal(window()) != Alert::firstButtonReturn + 1)
            return;
        JiraClient::allowUnencrypted(link);
    }
    QPointer<JiraController> self(this);
    setConnecting(true);
    m_client.authorize(link, m_email->text(), m_pass->text(), [self](const JiraResult &result) {
        auto *const pane = self.data();
        if (!pane)
            return;
        // Has to come before the branches below: validateFields() keeps Connect off as long as
        // m_connecting is set.
        pane->setConnecting(false);
        if (!result.success) {
            // Connect stays off until a field is edited, once the user has seen why. A failure
            // that comes while the pane is hidden is shown when it shows again, and Connect is
            // given back: nothing was edited, since nothing could be.
            if (pane->isVisible())
                pane->m_connectButton->setEnabled(false);
            else
                pane->validateFields();
            // The fallback text is kept untranslated for the analytics event and translated only
            // for the alert; a message from the result is used unchanged in both.
            const QString message = result.message.value_or(dataIncorrect);
            pane->sendAnalyticsEvent(QStringLiteral("Error auth Jira Client"),
                                     QString::number(result.code.value_or(0)) + QLatin1Char(' ')
                                             + message,
                                     0);
            pane->showAlert(result.message ? message : tr(dataIncorrect.toUtf8().constData()));
            return;
        }
        // The password is in the keyring now; the field lets go of it.
        pane->m_pass->clear();
        // Clearing the password has also switched Connect off through validateFields(), so the box
        // is in its starting state when a later disconnect shows it again.
        pane->m_authBox->hide();
        pane->jiraDataBox()->hide();
        platform::NotificationCenter::defaultCenter().post(reloadNotification);
        pane->loadIssues();
    });
}

// Goes through the connection check instead of loading directly: if the authorisation is gone by
// now, the sign-in box appears and no request is sent.
void JiraController::retry()
{
    m_errorBox->hide();
    updateConnectionState();
}

void JiraController::loadIssues()
{
    startLoading();
    QPointer<JiraController> self(this);
    m_client.loadIssues(maxResults, 0, [self](const JiraResult &result) {
        if (auto *const pane = self.data())
            pane->handleLoadResult(result);
    });
}

// Ends the loading state on both outcomes before it picks the box to show. The sign-in box is
// hidden on failure too, since a failed load does not mean that the account is signed out.
void JiraController::handleLoadResult(const JiraResult &result)
{
    // A connection check still waiting for the keyring is older than this answer.
    ++m_generation;
    stopLoading();
    if (!result.success) {
        m_authBox->hide();
        m_errorBox->show();
        jiraDataBox()->hide();
        sendAnalyticsEvent(QStringLiteral("Error load Jira tasks"),
                           QString::number(result.code.value_or(0))
                                   + result.message.value_or(QStringLiteral("Error")),
                           0);
        showAlert(tr("The issues could not be loaded from the Jira server."), failureCause(result));
        return;
    }
    m_authBox->hide();
    if (!result.issues)
        return;
    // Resolved issues are left out before counting and grouping.
    std::vector<std::shared_ptr<JiraIssue>> open;
    for (const auto &issue : result.issues->issues) {
        // Each level may be absent, and an issue without fields, resolution or name counts as
        // open. Only the exact name "Done" drops an issue: of three issues with the resolutions
        // "Done", "Duplicate" and none, two are kept, and the count reported with the load is 2.
        const bool done = issue->fields && issue->fields->resolution
                && issue->fields->resolution->name
                && *issue->fields->resolution->name == QLatin1String("Done");
        if (!done)
            open.push_back(issue);
    }
    showLoadedIssues(open, integrationFolder(), QStringLiteral("Load Jira tasks"));
}
