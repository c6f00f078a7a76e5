/*
 * Lays out a preferences pane over BackupManager and keeps its widgets in step with it. The
 * constructor builds the rows once and wires the buttons; the backup values are filled in by
 * _updateViews, which showEvent calls and which rereads the manager. Between showEvent and
 * hideEvent, three manager notifications run the same full refresh, so the delete and folder
 * actions do not refresh the list themselves. The delete and restore actions take their file from
 * selectedFile, which checks the path stored on the selected row against the manager's present
 * list.
 */
#include "exchange/BackupPrefsViewController.h"

#include "engine/PrefsManager.h"
#include "engine/exchange/BackupManager.h"
#include "engine/exchange/ExchangeGuard.h"
#include "engine/exchange/ExchangePresenter.h"
#include "model/DateFormatterCache.h"
#include "platform/Locale.h"
#include "platform/NotificationCenter.h"
#include "platform/TimeZone.h"
#include "ui/PrefsBinding.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <memory>

namespace {

constexpr int listHeight = 168;
// Shared by the list and the folder label; updatePathControl shortens the path to this many
// pixels.
constexpr int fieldWidth = 300;

// The row becomes a child of `parent`, and addWidget moves the buttons into the row, so deleting
// the pane deletes them all. The stretch at the end takes the spare width and keeps the buttons
// together at the leading edge.
QWidget *buttonRow(QWidget *parent, std::initializer_list<QWidget *> buttons)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (QWidget *button : buttons)
        layout->addWidget(button);
    layout->addStretch(1);
    return row;
}

} // namespace

BackupPrefsViewController::BackupPrefsViewController(QWidget *parent)
    : PrefsPaneViewController(tr("Backup"), QStringLiteral("clock.arrow.circlepath"), parent)
{
    m_automaticBackups = new QCheckBox(tr("Back up every day"), this);
    addRow(tr("Automatic backups:"), m_automaticBackups);
    // Both lambdas capture nothing and look the preferences up at each call, so they hold no
    // reference to this pane.
    PrefsBinding::checkBox(
            m_automaticBackups, "automaticBackupsEnabled",
            [] { return PrefsManager::shared().automaticBackupsEnabled(); },
            [](bool on) { PrefsManager::shared().setAutomaticBackupsEnabled(on); });
    addNote(tr("Tikora keeps the 30 newest backups."));
    addSeparator();

    m_tableView = new QListWidget(this);
    m_tableView->setObjectName(QStringLiteral("FileCell"));
    m_tableView->setFixedSize(fieldWidth, listHeight);
    m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    // Focus by click only: the list is left out of the Tab order.
    m_tableView->setFocusPolicy(Qt::ClickFocus);
    addRow(tr("Backups:"), m_tableView);
    connect(m_tableView, &QListWidget::itemSelectionChanged, this,
            &BackupPrefsViewController::updateButtons);

    m_createButton = new QPushButton(tr("Back Up Now"), this);
    m_removeButton = new QPushButton(tr("Delete"), this);
    m_restoreButton = new QPushButton(tr("Restore…"), this);
    // A QPushButton in a dialog is auto-default unless told otherwise, and Return could then press
    // Delete or Restore.
    for (QPushButton *button : {m_createButton, m_removeButton, m_restoreButton})
        button->setAutoDefault(false);
    addRow(QString(), buttonRow(this, {m_createButton, m_removeButton, m_restoreButton}));
    connect(m_createButton, &QPushButton::clicked, this, &BackupPrefsViewController::createBackup);
    connect(m_removeButton, &QPushButton::clicked, this,
            &BackupPrefsViewController::removeSelectedBackup);
    connect(m_restoreButton, &QPushButton::clicked, this,
            &BackupPrefsViewController::restoreSelectedBackup);

    m_lastBackupLabel = new QLabel(this);
    addRow(QString(), m_lastBackupLabel);
    addSeparator();

    m_pathControl = new QLabel(this);
    // Fixed, because updatePathControl reads width() to shorten the text; a width that followed
    // the text would change with each update.
    m_pathControl->setFixedWidth(fieldWidth);
    m_pathControl->setTextInteractionFlags(Qt::TextSelectableByMouse);
    addRow(tr("Folder:"), m_pathControl);
    m_changeLocationButton = new QPushButton(tr("Choose…"), this);
    m_resetLocationButton = new QPushButton(tr("Use Default"), this);
    for (QPushButton *button : {m_changeLocationButton, m_resetLocationButton})
        button->setAutoDefault(false);
    addRow(QString(), buttonRow(this, {m_changeLocationButton, m_resetLocationButton}));
    connect(m_changeLocationButton, &QPushButton::clicked, this,
            &BackupPrefsViewController::selectCustomBackupDirectory);
    connect(m_resetLocationButton, &QPushButton::clicked, this,
            &BackupPrefsViewController::resetCustomBackupDirectory);

    finishLayout();
}

BackupPrefsViewController::~BackupPrefsViewController() = default;

// Empty when the manager finds no creation date. Such a file still gets a row in the list, without
// text but with its path as the tooltip.
QString BackupPrefsViewController::dateText(const QString &file)
{
    const std::optional<platform::Date> date = BackupManager::creationDate(file);
    if (!date)
        return QString();
    // Medium date and medium time in the zone and locale of the moment of the call.
    // updateLastBackupLabel asks for the same styles, so change both together or the label and the
    // list will show dates differently.
    return DateFormatterCache::shared()
            .styleFormatter(platform::DateFormatter::Style::Medium,
                            platform::DateFormatter::Style::Medium, false,
                            platform::TimeZone::current(), platform::Locale::current())
            .format(*date);
}

// --- Actions ------------------------------------------------------------------------------------

void BackupPrefsViewController::createBackup()
{
    // Held through a shared_ptr so that the completion handler can keep the guard after this
    // method has returned; a plain local would end with the method.
    auto guard = std::make_shared<ExchangeGuard>(
            ExchangeGuard::begin(ExchangeGuard::Activity::backup, window()));
    if (!*guard)
        return;
    // The same progress window, with Cancel, as File > Create Backup…: a large store takes
    // seconds to write, and Cancel leaves no file.
    BackupManager &manager = BackupManager::shared();
    // Made before the backup starts, because the completion handler captures it. The two lambdas
    // refer to the shared manager and not to this pane.
    std::shared_ptr<ExchangePresenter::Progress> progress
            = ExchangePresenter::current().backupProgress(
                    window(), tr("Writing the backup…"),
                    [&manager] { return manager.backupProgress(); },
                    [&manager] { manager.cancelBackup(); }, false);
    manager.startBackup(std::nullopt,
                        [guard, progress](const std::optional<platform::ErrorReport> &) {
                            // Success and failure are treated alike here: in both cases the guard
                            // is released and the progress window finished.
                            guard->release();
                            progress->finish();
                        });
    progress->show();
}

// The path comes from the row's UserRole data, as the visible text is only a date. An empty result
// stands for no selection as well as for a file that has left the manager's list since the rows
// were made; the callers then do nothing.
QString BackupPrefsViewController::selectedFile() const
{
    // Only a file that is still in the manager's list.
    const QList<QListWidgetItem *> selected = m_tableView->selectedItems();
    if (selected.isEmpty())
        return QString();
    const QString file = selected.constFirst()->data(Qt::UserRole).toString();
    return BackupManager::shared().backupFiles().contains(file) ? file : QString();
}

// The row itself goes when the removal notification reaches _updateViews, so the list is not
// touched here.
void BackupPrefsViewController::removeSelectedBackup()
{
    const QString file = selectedFile();
    if (!file.isEmpty())
        BackupManager::shared().removeBackup(file);
}

void BackupPrefsViewController::restoreSelectedBackup()
{
    const QString file = selectedFile();
    if (file.isEmpty())
        return;
    // The file is checked before the question, which comes only for a file that can be
    // restored.
    const ExchangeGuard running = ExchangeGuard::begin(ExchangeGuard::Activity::restore, window());
    // The guard is a local and so covers the whole restoreBackupFile call, ending when the method
    // returns.
    if (!running)
        return;
    // The pane may be destroyed during the restore call. QPointer turns null in that case, and the
    // refresh below, which uses members, is skipped.
    const QPointer<BackupPrefsViewController> alive(this);
    BackupManager::shared().restoreBackupFile(file, window(), true);
    if (!alive)
        return;
    // None of the three observed notifications stands for a restore, so the list is refreshed by
    // hand.
    reloadTable();
    updateButtons();
}

void BackupPrefsViewController::selectCustomBackupDirectory()
{
    if (!window())
        return;
    const std::optional<QString> start = BackupManager::shared().customBackupDirectory();
    // The panel starts at the custom folder, or gets an empty string while the default one is in
    // use. No result means that nothing was chosen, and the setting stays as it is.
    const std::optional<QString> folder
            = BackupManager::filePanels().folder(window(), start.value_or(QString()));
    if (!folder)
        return;
    // An empty optional means success. The new path is then shown through the location
    // notification, not from here.
    if (std::optional<platform::ErrorReport> error
        = BackupManager::shared().setCustomBackupDirectory(*folder))
        platform::presentError(*error);
}

void BackupPrefsViewController::resetCustomBackupDirectory()
{
    BackupManager::shared().resetCustomBackupDirectory();
}

// --- Refresh ------------------------------------------------------------------------------------

void BackupPrefsViewController::reloadTable()
{
    // Read before clear(), which drops the selection. If the file is gone, selectedFile gives an
    // empty string and no row is selected again.
    const QString selected = selectedFile();
    m_tableView->clear();
    for (const QString &file : BackupManager::shared().backupFiles()) {
        // Passing the list as parent appends the item and hands it over to the list; the rows keep
        // the order of backupFiles().
        auto *item = new QListWidgetItem(dateText(file), m_tableView);
        // The path identifies the row: two backups can show the same date text.
        item->setData(Qt::UserRole, file);
        item->setToolTip(QDir::toNativeSeparators(file));
        if (file == selected)
            item->setSelected(true);
    }
}

// The buttons come after the list, because their state depends on whether reloadTable could select
// the old row again.
void BackupPrefsViewController::_updateViews()
{
    reloadTable();
    updateButtons();
    updateLastBackupLabel();
    // "Use Default" is of use only while a custom folder is set.
    m_resetLocationButton->setEnabled(BackupManager::shared().customBackupDirectory().has_value());
    updatePathControl();
}

// Looks at the list's selection alone, so a row whose file has just vanished still enables the
// buttons; selectedFile makes the full check when one is pressed.
void BackupPrefsViewController::updateButtons()
{
    const bool selected = !m_tableView->selectedItems().isEmpty();
    m_removeButton->setEnabled(selected);
    m_restoreButton->setEnabled(selected);
}

void BackupPrefsViewController::updateLastBackupLabel()
{
    const std::optional<platform::Date> last = BackupManager::shared().lastBackupDate();
    // With no backup yet the label is hidden and its text left alone.
    m_lastBackupLabel->setVisible(last.has_value());
    if (!last)
        return;
    const QString date
            = DateFormatterCache::shared()
                      .styleFormatter(platform::DateFormatter::Style::Medium,
                                      platform::DateFormatter::Style::Medium, false,
                                      platform::TimeZone::current(), platform::Locale::current())
                      .format(*last);
    m_lastBackupLabel->setText(tr("Last backup:") + QLatin1Char(' ') + date);
}

// The middle is cut out, so both the start of the path and the last folder's name stay readable;
// the tooltip holds the whole path.
void BackupPrefsViewController::updatePathControl()
{
    const QString folder = QDir::toNativeSeparators(BackupManager::shared().backupDirectory());
    m_pathControl->setToolTip(folder);
    m_pathControl->setText(m_pathControl->fontMetrics().elidedText(folder, Qt::ElideMiddle,
                                                                   m_pathControl->width()));
}

void BackupPrefsViewController::showEvent(QShowEvent *event)
{
    PrefsPaneViewController::showEvent(event);
    // Catches up with whatever changed while the pane was hidden and nothing was observed.
    _updateViews();
    // Starts from an empty list, so that a second show event does not leave two observers per
    // notification, each refreshing the pane.
    m_observations.clear();
    for (const QString &name : {BackupManager::backupCreatedNotification,
                                BackupManager::backupRemovedNotification,
                                BackupManager::backupLocationChangedNotification}) {
        m_observations.push_back(platform::NotificationCenter::defaultCenter().addObserver(
                name, nullptr, [this](const platform::Notification &) { _updateViews(); }));
    }
}

void BackupPrefsViewController::hideEvent(QHideEvent *event)
{
    // The handlers capture `this` and refresh the widgets; dropping the tokens ends that while the
    // pane is hidden, and the next showEvent reads everything anew.
    m_observations.clear();
    PrefsPaneViewController::hideEvent(event);
}
