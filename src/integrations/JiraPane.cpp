/*
 * Holds what the Jira panes share: keyring notice, loading indicator, issue list with its sync
 * button, alerts and analytics. A subclass calls startLoading(), then stopLoading() and
 * showLoadedIssues() when the answer is there; the issues become the group table, which the
 * outline draws and edits and syncSelectedIssues() hands to JiraIssueSync. The outline refers to
 * m_groups itself, so a change to the table from here is followed by reloadData(). Alerts are held
 * in m_pendingAlert until the pane is visible.
 */
#include "integrations/JiraPane.h"

#include "engine/AppAnalytics.h"
#include "engine/jira/SecretStore.h"
#include "integrations/JiraIssueOutline.h"
#include "model/DataProvider.h"
#include "ui/Alert.h"
#include "ui/LumoProgressIndicator.h"
#include "ui/Palette.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

JiraPane::JiraPane(const QString &className, JiraIssueSync sync, QWidget *parent)
    : QWidget(parent), m_className(className), m_sync(std::move(sync))
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(10);

    m_keyringNotice = new QLabel(this);
    m_keyringNotice->setWordWrap(true);
    m_keyringNotice->setTextFormat(Qt::PlainText);
    QPalette notice = m_keyringNotice->palette();
    notice.setColor(QPalette::WindowText, Palette::paletteSecondaryLabel());
    m_keyringNotice->setPalette(notice);
    m_layout->addWidget(m_keyringNotice);
    m_keyringNotice->hide();

    m_indicator = new LumoProgressIndicator(this);
    m_indicator->setDisplayedWhenStopped(false);
    m_indicator->setFixedSize(24, 24);
    m_layout->addWidget(m_indicator, 0, Qt::AlignHCenter);
    m_indicator->hide();

    m_dataBox = new QWidget(this);
    auto *data = new QVBoxLayout(m_dataBox);
    data->setContentsMargins(0, 0, 0, 0);
    m_outline = new JiraIssueOutline(m_groups, m_dataBox);
    data->addWidget(m_outline, 1);
    m_notFoundTitle = new QLabel(tr("No issues assigned to you"), m_dataBox);
    m_notFoundTitle->setAlignment(Qt::AlignCenter);
    QFont titleFont = m_notFoundTitle->font();
    titleFont.setBold(true);
    m_notFoundTitle->setFont(titleFont);
    m_notFoundDescription = new QLabel(
            tr("Issues assigned to you in Jira show up here, ready to be tracked as tasks."),
            m_dataBox);
    m_notFoundDescription->setAlignment(Qt::AlignCenter);
    m_notFoundDescription->setWordWrap(true);
    QPalette secondary = m_notFoundDescription->palette();
    secondary.setColor(QPalette::WindowText, Palette::paletteSecondaryLabel());
    m_notFoundDescription->setPalette(secondary);
    // The list and the two labels share this layout, and showLoadedIssues() shows one or the
    // other. The stretches above and below centre the labels when the list is hidden.
    data->addStretch();
    data->addWidget(m_notFoundTitle);
    data->addWidget(m_notFoundDescription);
    data->addStretch();
    m_syncButton = new QPushButton(tr("Sync"), m_dataBox);
    m_syncButton->setEnabled(false);
    data->addWidget(m_syncButton, 0, Qt::AlignRight);
    m_layout->addWidget(m_dataBox, 1);
    m_dataBox->hide();

    connect(m_syncButton, &QPushButton::clicked, this, &JiraPane::syncSelectedIssues);
    connect(m_outline, &JiraIssueOutline::selectionChanged, this, &JiraPane::updateSyncButton);
}

JiraPane::~JiraPane() = default;

// Looks the folder up without creating it, so the result is null before the first sync as well as
// without a data provider. Callers pass that null on to the group table.
Folder *JiraPane::integrationFolder() const
{
    DataProvider *provider = DataProvider::shared();
    return provider ? provider->folderWithIssueId(m_sync.marker) : nullptr;
}

// To be called once by the subclass, after its own widgets exist, since each update ends in the
// virtual keyringChanged(). The store is held through a QPointer and an update without it does
// nothing.
void JiraPane::watchKeyring(SecretStore &store)
{
    QPointer<SecretStore> watched(&store);
    const auto update = [this, watched] {
        const SecretStore *keyring = watched.data();
        if (!keyring)
            return;
        // Both lines can apply at once and are then shown one below the other; with none the
        // notice is hidden. The second waits for isLoaded(), so that a store still being read is
        // not reported as missing.
        QStringList lines;
        if (!keyring->pendingDeletions().isEmpty())
            lines << tr("The keyring did not let Tikora delete the sign-in (it may be locked). "
                        "Tikora tries again while it runs and at its next start, and does not "
                        "use it meanwhile.");
        if (keyring->isLoaded() && !keyring->isPersistent())
            lines << tr("No keyring answers: the sign-in is kept in memory only, not kept after "
                        "Tikora quits.");
        m_keyringNotice->setText(lines.join(QLatin1Char('\n')));
        m_keyringNotice->setVisible(!lines.isEmpty());
        keyringChanged();
    };
    connect(&store, &SecretStore::persistenceLost, this, update);
    connect(&store, &SecretStore::pendingDeletionsChanged, this, update);
    connect(&store, &SecretStore::becameIdle, this, update);
    // The connections above end with the pane because it is their context object. This callback
    // has no such context and checks the pane itself before it calls update, which uses this.
    store.whenLoaded([self = QPointer<JiraPane>(this), update] {
        if (self)
            update();
    });
}

void JiraPane::startLoading()
{
    m_loading = true;
    m_indicator->show();
    m_indicator->startAnimation();
}

void JiraPane::stopLoading()
{
    m_loading = false;
    m_indicator->stopAnimation();
    m_indicator->hide();
}

// Expects the issues already filtered, as their number decides between list and empty text and is
// reported as the count. Returns true when there is a list to show; loadEvent is used only in that
// case.
bool JiraPane::showLoadedIssues(const std::vector<std::shared_ptr<JiraIssue>> &issues,
                                Folder *folder, const QString &loadEvent)
{
    const bool none = issues.empty();
    m_notFoundTitle->setVisible(none);
    m_notFoundDescription->setVisible(none);
    m_outline->setVisible(!none);
    m_dataBox->show();
    if (none) {
        sendAnalyticsEvent(QStringLiteral("Load Jira tasks"), QStringLiteral("isEmpty"), 0);
        return false;
    }
    // Assigned into the existing object, because the outline holds a reference to it.
    m_groups = JiraIssueGroups::grouped(issues, folder);
    m_outline->reloadData();
    sendAnalyticsEvent(loadEvent, QStringLiteral("success load"), int(issues.size()));
    return true;
}

void JiraPane::syncSelectedIssues()
{
    DataProvider *provider = DataProvider::shared();
    if (!provider)
        return;
    // A failed save is shown by the store and keeps the ticks, for another try.
    const bool saved = m_sync.run(*provider, m_groups) != nullptr;
    // Redrawn so that the rows show the "Synced" marks and boxes as the sync left them in the
    // table.
    m_outline->reloadData();
    updateSyncButton();
    if (!saved)
        return;
    sendAnalyticsEvent(m_sync.marker == QLatin1String("JiraCloudIntegrateFolder")
                               ? QStringLiteral("Sync Jira Cloud tasks")
                               : QStringLiteral("Sync Jira tasks"),
                       QStringLiteral("success sync"), 0);
}

void JiraPane::updateSyncButton()
{
    m_syncButton->setEnabled(m_groups.anySelected());
}

// Takes the most telling cause at hand: a message that is not blank, then a positive status code,
// then a general text. Example: a message of two spaces with code 503 gives "The server answered
// with HTTP status 503."; the same message with code 0 gives the last text.
QString JiraPane::failureCause(const JiraResult &result)
{
    if (result.message && !result.message->trimmed().isEmpty())
        return *result.message;
    if (result.code && *result.code > 0)
        return tr("The server answered with HTTP status %1.").arg(*result.code);
    return tr("The server's reply could not be read.");
}

// The alert is put off to the next turn of the event loop, so the caller finishes its changes to
// the pane before a sheet opens. If the pane is destroyed before that, the timer call is dropped.
void JiraPane::showAlert(const QString &message, const QString &details)
{
    QTimer::singleShot(0, this, [this, message, details] {
        m_pendingAlert = PendingAlert{message, details};
        presentPendingAlert();
    });
}

void JiraPane::presentPendingAlert()
{
    QWidget *window = this->window();
    // An outcome that comes while another tab (or no window) shows waits for the pane: a
    // request answered late must not be lost. A newer one replaces it.
    if (!m_pendingAlert || !isVisible() || !window)
        return;
    auto alert = std::make_shared<Alert>();
    alert->alertStyle = Alert::Style::warning;
    alert->messageText = m_pendingAlert->message;
    alert->informativeText = m_pendingAlert->details;
    alert->addButton(tr("OK"));
    // Emptied before the sheet opens, so that a show event while it is up does not present the
    // same alert again. The shared pointer captured by the callback keeps the alert alive after
    // this method returns.
    m_pendingAlert.reset();
    alert->beginSheetModal(window, [alert](int) {});
}

// The class name passed to the constructor tells the panes apart in the events; the count is sent
// as text.
void JiraPane::sendAnalyticsEvent(const QString &event, const QString &action, int count)
{
    AppAnalytics::trackEvent(event, {{QStringLiteral("class"), m_className},
                                     {QStringLiteral("action"), action},
                                     {QStringLiteral("count tasks"), QString::number(count)}});
}

// The integration folder is looked up anew each time, since tasks may have been changed while the
// pane was hidden.
void JiraPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The marks follow the tasks as they are now; nothing is fetched.
    m_groups.refreshSynced(integrationFolder());
    m_outline->reloadData();
    // Deferred until the show event is done. presentPendingAlert() checks visibility again, so if
    // the pane is hidden before that, the alert stays pending for the next time.
    if (m_pendingAlert)
        QTimer::singleShot(0, this, [this] { presentPendingAlert(); });
}
