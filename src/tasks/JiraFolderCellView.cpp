/*
 * Adds sending of tracked time to the folder row. JiraSubmissions, shared by all rows, holds the
 * state of each submission; the row keeps no copy but reads it afresh in updateSubmitButton(). A
 * click hands the folder to submit(), later signals bring progress and the outcome, and rows pick
 * out their own by issue ID. The button and pie take the place of the duration while there is
 * something to send or a submission runs.
 */
#include "tasks/JiraFolderCellView.h"

#include "engine/AppAnalytics.h"
#include "engine/jira/JiraSubmissions.h"
#include "model/Folder.h"
#include "platform/Observation.h"
#include "ui/Alert.h"
#include "ui/KeyPanel.h"
#include "ui/ProgressImageView.h"
#include "ui/WDDurationView.h"

#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr int jiraCellMargin = 12;
constexpr QSize pieSize(16, 16);

} // namespace

JiraFolderCellView::JiraFolderCellView(QWidget *parent) : FolderCellView(parent)
{
    m_submitButton = new QPushButton(tr("Submit"), this);
    // A click on the button leaves the keyboard focus where it was.
    m_submitButton->setFocusPolicy(Qt::NoFocus);
    m_submitButton->setFixedHeight(20);
    m_submitButton->hide();
    m_pie = new ProgressImageView(this);
    m_pie->setType(ProgressImage::ProgressType::pie);
    m_pie->setShowPercentage(false);
    m_pie->resize(pieSize);
    m_pie->hide();
    connect(m_submitButton, &QPushButton::clicked, this, &JiraFolderCellView::sendLogwork);
    auto &submissions = JiraSubmissions::shared();
    // The signals tell of every submission, so the marker is compared with the issue of the folder
    // shown now, not the one shown when the submission began. A row without a folder ignores them.
    m_changed = connect(&submissions, &JiraSubmissions::changed, this, [this](const QString &marker) {
        if (folder() && folder()->issueId() == marker)
            updateSubmitButton();
    });
    m_finished = connect(&submissions, &JiraSubmissions::finished, this,
                         [this](const QString &marker, bool accepted, const QString &error,
                                int taskCount) {
                             if (folder() && folder()->issueId() == marker)
                                 showOutcome(accepted, error, taskCount);
                         });
}

JiraFolderCellView::~JiraFolderCellView() = default;

// The way to change the folder of this row: setFolder() alone would leave the extra observation on
// the former folder and the button unrefreshed. Null clears the row.
void JiraFolderCellView::setJiraFolder(Folder *folder)
{
    m_jiraObservations.clear();
    setFolder(folder);
    if (folder) {
        // Every change of the tracked time may change what there is to send.
        m_jiraObservations.push_back(platform::observe(*folder, "effectiveDuration",
                                                       [this](const auto &) { updateSubmitButton(); }));
    }
    updateSubmitButton();
}

// Three looks: loading shows the pie and a disabled button reading "Syncing"; enabled shows a
// button that can be clicked; any other state shows the duration, with "Synced" as the row's
// tooltip.
void JiraFolderCellView::updateSubmitButton()
{
    const JiraSubmissions::Entry entry = JiraSubmissions::shared().entry(folder());
    const bool loading = entry.state == JiraSubmissions::State::loading;
    const bool offered = entry.state == JiraSubmissions::State::enabled;
    m_pie->setVisible(loading);
    m_pie->setProgress(entry.progress);
    m_submitButton->setVisible(loading || offered);
    m_submitButton->setEnabled(offered);
    m_submitButton->setText(loading ? tr("Syncing") : tr("Submit"));
    // The error is the server's text: escaped, so that a tooltip never reads it as markup.
    m_submitButton->setToolTip(entry.error ? QStringLiteral("<p>%1</p>")
                                                     .arg(tr("The last submission failed: %1")
                                                                  .arg(entry.error->left(500))
                                                                  .toHtmlEscaped())
                                           : QString());
    _durationView()->setVisible(!loading && !offered);
    setToolTip(!loading && !offered && folder() ? tr("Synced") : QString());
    // The width of the button follows its text, which may just have changed.
    positionSubmitViews();
}

void JiraFolderCellView::sendLogwork()
{
    if (!folder())
        return;
    JiraSubmissions::shared().submit(folder());
    // Shows the new state at once, without waiting for a signal.
    updateSubmitButton();
}

// Expects a folder: the connection in the constructor calls it only when one is shown. An accepted
// result that carries a text must be told apart first, or it would be reported as a success.
void JiraFolderCellView::showOutcome(bool accepted, const QString &error, int taskCount)
{
    updateSubmitButton();
    if (accepted && !error.isEmpty()) {
        // Nothing went out (no task had a minute of unsent time): said as it is, not as a sync.
        showAlert(error);
        return;
    }
    if (accepted) {
        AppAnalytics::trackEvent(QStringLiteral("Submit inside the Timer"),
                                 {{QStringLiteral("class"), QStringLiteral("Tikora.JiraFolderCellView")},
                                  {QStringLiteral("action"), QStringLiteral("Sync tasks")},
                                  {QStringLiteral("count tasks"), QString::number(taskCount)},
                                  {QStringLiteral("from"), folder()->name()}});
        showAlert(tr("You've successfully synced the selected items."));
        return;
    }
    AppAnalytics::trackEvent(QStringLiteral("Error submit"),
                             {{QStringLiteral("class"), QStringLiteral("Tikora.JiraFolderCellView")},
                              {QStringLiteral("error"), error},
                              {QStringLiteral("from"), folder()->name()}});
    showAlert(tr("The time could not be sent to Jira: %1").arg(error));
}

void JiraFolderCellView::showAlert(const QString &message)
{
    // Later, on this row's turn of the event loop (the call ends with the row).
    QTimer::singleShot(0, this, [this, message] {
        // The row may have been hidden since the call; then there is no alert.
        if (!isVisible())
            return;
        QPointer<QWidget> window = this->window();
        // A panel that closes on losing the key state would vanish under its own sheet, so this is
        // switched off until the alert is answered.
        auto *panel = qobject_cast<KeyPanel *>(window.data());
        if (panel)
            panel->setClosesOnKeyResign(false);
        auto alert = std::make_shared<Alert>();
        alert->alertStyle = Alert::Style::warning;
        alert->messageText = message;
        alert->addButton(tr("OK"));
        // The handler holds the alert, which would otherwise end with this function, and follows
        // the window weakly, as it may be gone by the time of the answer.
        alert->beginSheetModal(window, [alert, window](int) {
            if (auto *keyPanel = qobject_cast<KeyPanel *>(window.data()))
                keyPanel->setClosesOnKeyResign(true);
        });
    });
}

void JiraFolderCellView::layout()
{
    FolderCellView::layout();
    positionSubmitViews();
}

// In a row of 320 by 33 px with the smallest button, 70 by 20, the middle is 16, the button starts
// at 320 - 12 - 70 = 238 with its top at 6, and the pie sits at 238 - 6 - 16 = 216 with its top at
// 8. A longer translated text widens the button to the left and moves the pie with it.
void JiraFolderCellView::positionSubmitViews()
{
    const int middle = (height() - 1) / 2;
    const int buttonWidth = std::max(70, m_submitButton->sizeHint().width());
    const int buttonLeft = width() - jiraCellMargin - buttonWidth;
    m_submitButton->setGeometry(buttonLeft, middle - m_submitButton->height() / 2, buttonWidth,
                                m_submitButton->height());
    m_pie->move(buttonLeft - 6 - pieSize.width(), middle - pieSize.height() / 2);
}
