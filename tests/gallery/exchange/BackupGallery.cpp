/*
 * Makes the gallery pictures of the backup preferences, the restore confirmation and the restore
 * progress window. The preferences pictures work with real backup files: each first empties the
 * default folder and returns to it, then writes the backups it needs, and only then builds the
 * pane. Backup dates come from moving the gallery's manual clock, which is put back afterwards.
 * Items carry the living widget, with a hook for what has to be done to it later.
 */
#include "Gallery.h"

#include "engine/exchange/BackupManager.h"
#include "exchange/BackupPrefsViewController.h"
#include "exchange/BackupProgressWindow.h"
#include "exchange/ExchangeDialogs.h"
#include "platform/Paths.h"
#include "ui/Alert.h"

#include <QCoreApplication>
#include <QDir>
#include <QListWidget>
#include <QMessageBox>

namespace {

QString customFolder()
{
    return QDir(platform::paths::homeDirectory()).filePath(QStringLiteral("Documents/Tikora Backups"));
}

// The default folder emptied and the default folder in use again.
void startOver()
{
    // Run at the start of each preferences picture, since the custom folder picture leaves its
    // folder in use. The reset comes before the files are removed, and subfolders stay where they
    // are.
    BackupManager::shared().resetCustomBackupDirectory();
    QDir folder(BackupManager::shared().defaultBackupDirectory());
    for (const QString &file : folder.entryList(QDir::Files))
        folder.remove(file);
}

// `count` backups a day apart, the newest now.
void writeBackups(int count)
{
    // Works from the oldest backup to the newest by setting the clock back before each one. With a
    // count of 5 the first is made four days (345600 s) ago and the last at the present time.
    platform::ManualClock &clock = Gallery::clock();
    const platform::Date now = clock.now();
    for (int i = count - 1; i >= 0; --i) {
        clock.setNow(now.addingTimeInterval(-86400.0 * i));
        BackupManager::shared().createBackup();
    }
    // Other pictures read the same clock, so it must end where it began.
    clock.setNow(now);
}

GalleryItem paneWith(const std::function<void()> &setUp, bool selectFirst = false)
{
    // The files have to be in place before the pane is built, so that it finds them when it reads
    // the folder.
    setUp();
    auto pane = std::make_unique<BackupPrefsViewController>();
    // The flag is captured by value because the hook runs after this function has returned. The
    // cast holds because the widget handed to the hook is the pane stored in the same item. The
    // count is tested first, since an empty list has no item 0 to select.
    return GalleryItem{std::move(pane), {}, [selectFirst](QWidget &widget) {
                           auto &shown = static_cast<BackupPrefsViewController &>(widget);
                           if (selectFirst && shown.tableView()->count() > 0)
                               shown.tableView()->item(0)->setSelected(true);
                       }};
}

const GalleryRegistration backupRegistration{
        {QStringLiteral("exchange"), QStringLiteral("BackupPrefsViewController"),
         QStringLiteral("empty"),
         QStringLiteral("Automatic backups on; an empty list, no last-backup line, Delete and "
                        "Restore… disabled; the default folder, Use Default disabled"),
         [] { return paneWith(startOver); }},
        {QStringLiteral("exchange"), QStringLiteral("BackupPrefsViewController"),
         QStringLiteral("with backups"),
         QStringLiteral("Five backups newest first (medium date and time), the newest selected; "
                        "Delete and Restore… enabled; the last-backup line under the buttons"),
         [] {
             // Emptying first makes the list exactly the five backups written here; leftovers of
             // an earlier picture would be listed too.
             return paneWith(
                     [] {
                         startOver();
                         writeBackups(5);
                     },
                     true);
         }},
        {QStringLiteral("exchange"), QStringLiteral("BackupPrefsViewController"),
         QStringLiteral("custom folder"),
         QStringLiteral("A folder of the user's: its path in the folder row, Use Default "
                        "enabled, the list of that folder's one backup"),
         [] {
             return paneWith([] {
                 // startOver() has to come first, because it would undo the custom folder set
                 // below.
                 startOver();
                 // Creates missing parent folders as well, and succeeds when the folder is already
                 // there.
                 QDir().mkpath(customFolder());
                 QDir folder(customFolder());
                 // Cleared before the backup is made, so the list holds that one file however
                 // often the picture is drawn.
                 for (const QString &file : folder.entryList(QDir::Files))
                     folder.remove(file);
                 BackupManager::shared().setCustomBackupDirectory(customFolder());
                 BackupManager::shared().createBackup();
             });
         }},
        {QStringLiteral("exchange"), QStringLiteral("BackupRestoreConfirmation"),
         QStringLiteral("normal"),
         QStringLiteral("Critical: \"Are you sure you want to restore this backup?\", the "
                        "replacement warning, Cancel (default) and Restore"),
         [] {
             std::unique_ptr<QMessageBox> box
                     = ExchangeDialogs::makeAlert(BackupManager::restoreConfirmation())
                               ->makeMessageBox();
             // The box is never opened with exec(), so it is fitted to its text here.
             box->adjustSize();
             return GalleryItem{std::move(box), {}, {}};
         }},
        {QStringLiteral("exchange"), QStringLiteral("BackupProgressWindow"),
         QStringLiteral("restoring"),
         QStringLiteral("A restore while its file is read: the bar at 80 % and Cancel, which "
                        "stops it with the data as it was"),
         [] {
             // The progress callback answers a constant 0.8 and the cancel callback does nothing,
             // as no restore is running.
             auto window = std::make_unique<BackupProgressWindow>(
                     QCoreApplication::translate("BackupManager", "Restoring the backup…"),
                     [] { return 0.8; }, [] {});
             // Turns the window into a plain widget that can be placed inside another one instead
             // of opening by itself.
             window->setWindowFlags(Qt::Widget);
             return GalleryItem{std::move(window), {}, [](QWidget &shown) {
                                    static_cast<BackupProgressWindow &>(shown).setProgress(0.8);
                                }};
         }},
};

} // namespace
