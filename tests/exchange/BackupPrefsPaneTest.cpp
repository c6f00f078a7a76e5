// The Backup pane against a real backup folder.
#include "BackupFixture.h"
#include "engine/exchange/ExchangeGuard.h"
#include "exchange/BackupPrefsViewController.h"
#include "exchange/BackupProgressWindow.h"
#include "support/PermissionsEnforced.h"
#include "support/ScopedHook.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

using tikora::test::BackupFixture;
using tikora::test::ScopedHook;

// The pane is built on what the fixture sets up and is already on screen when a test body starts,
// so tests click its real buttons and read its real widgets.
class BackupPrefsPaneTest : public BackupFixture
{
protected:
    void SetUp() override
    {
        BackupFixture::SetUp();
        pane = std::make_unique<BackupPrefsViewController>();
        pane->show();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the pane goes while what the fixture provides is still there.
        pane.reset();
        BackupFixture::TearDown();
    }

    // Gives the texts from top to bottom, so comparing them checks the order of the backups as
    // well as their dates.
    QStringList rows() const
    {
        QStringList texts;
        for (int i = 0; i < pane->tableView()->count(); ++i)
            texts << pane->tableView()->item(i)->text();
        return texts;
    }
    // The row must exist: the list gives a null item for a row out of range, and it is used here
    // unchecked.
    void select(int row) { pane->tableView()->item(row)->setSelected(true); }

    std::unique_ptr<BackupPrefsViewController> pane;
};

TEST_F(BackupPrefsPaneTest, ListsCreatesAndRemovesBackups)
{
    // With no backup there is no last date to show and nothing to remove or restore; with the
    // folder at its default there is nothing to reset.
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_TRUE(pane->lastBackupLabel()->isHidden());
    EXPECT_FALSE(pane->removeButton()->isEnabled());
    EXPECT_FALSE(pane->restoreButton()->isEnabled());
    EXPECT_EQ(pane->pathControl()->toolTip(), backupFolder());
    EXPECT_FALSE(pane->resetLocationButton()->isEnabled());

    pane->createButton()->click();
    backups().waitForBackups();
    // Keeps the two dates apart, so that newest first can be told from oldest first. The 90
    // seconds are also the minute and a half past the hour in the 1:01:30 expected below.
    clock.advance(90);
    pane->createButton()->click(); // also a backup written elsewhere shows up
    backups().waitForBackups();
    ASSERT_EQ(rows().size(), 2);
    // Medium date and time of the locale, newest first.
    const QString newestText = BackupPrefsViewController::dateText(backups().backupFiles()[0]);
    const QString oldestText = BackupPrefsViewController::dateText(backups().backupFiles()[1]);
    EXPECT_TRUE(newestText.contains(QStringLiteral("1:01:30"))) << newestText.toStdString();
    EXPECT_EQ(rows(), QStringList({newestText, oldestText}));
    EXPECT_EQ(pane->lastBackupLabel()->text(), QStringLiteral("Last backup: ") + newestText);
    EXPECT_FALSE(pane->lastBackupLabel()->isHidden());

    select(0);
    EXPECT_TRUE(pane->removeButton()->isEnabled());
    EXPECT_TRUE(pane->restoreButton()->isEnabled());
    // Taken before the click: afterwards index 0 is the older backup, which has to stay.
    const QString newest = backups().backupFiles()[0];
    pane->removeButton()->click();
    EXPECT_FALSE(QFile::exists(newest));
    EXPECT_EQ(rows(), QStringList({oldestText}));
    // The selection went with the removed row, so the button is off although one backup is left.
    EXPECT_FALSE(pane->removeButton()->isEnabled());

    // Hidden, it stops listening; shown again, it reads the folder anew.
    pane->hide();
    backups().createBackup();
    EXPECT_EQ(rows().size(), 1);
    pane->show();
    EXPECT_EQ(rows().size(), 2);
}

// Back Up Now writes the backup behind the same progress window, with Cancel, as the menu's
// Create Backup…, and the window goes once the file is there.
TEST_F(BackupPrefsPaneTest, BackUpNowShowsItsProgressWithCancel)
{
    makeTask("T");
    save();
    QStringList shown;
    // Becomes null by itself if the window is deleted, so it can still be looked at after the
    // backup.
    QPointer<BackupProgressWindow> progress;
    {
        const ScopedHook recorded(BackupProgressWindow::onShown(),
                                  [&](BackupProgressWindow &window) {
                                      shown << window.text();
                                      progress = &window;
                                      auto *cancel = window.findChild<QAbstractButton *>(
                                              QStringLiteral("ImportProgressCancel"));
                                      EXPECT_TRUE(cancel && cancel->isEnabled());
                                  });
        pane->createButton()->click();
        EXPECT_EQ(shown, QStringList{QStringLiteral("Writing the backup…")});
        // The click has returned with the backup still running: the guard is held until the wait
        // below is over.
        EXPECT_EQ(ExchangeGuard::running(), ExchangeGuard::Activity::backup);
        backups().waitForBackups();
    }
    EXPECT_FALSE(ExchangeGuard::running());
    EXPECT_EQ(rows().size(), 1);
    // Deleted or merely hidden, the window counts as gone.
    const BackupProgressWindow *left = progress;
    EXPECT_TRUE(!left || !left->isVisible());
}

TEST_F(BackupPrefsPaneTest, RestoresTheSelectedBackupAfterConfirmation)
{
    makeTask("Before");
    save();
    pane->createButton()->click();
    backups().waitForBackups();
    makeTask("After");
    save();
    // The only backup so far, written before "After" was made: it holds "Before" alone.
    select(0);

    alertAnswer = Alert::firstButtonReturn; // Cancel
    pane->restoreButton()->click();
    // Cancelled, the restore leaves both tasks, and the row stays selected for the second click.
    EXPECT_EQ(DataProvider::shared()->childNodes(nullptr).size(), 2u);

    alertAnswer = Alert::firstButtonReturn + 1; // Restore
    clock.advance(60);
    pane->restoreButton()->click();
    // Fatal on failure, because the next line takes the first node.
    ASSERT_EQ(DataProvider::shared()->childNodes(nullptr).size(), 1u);
    EXPECT_EQ(DataProvider::shared()->childNodes(nullptr)[0]->name(), QStringLiteral("Before"));
    EXPECT_EQ(rows().size(), 2); // with the backup of what was replaced
    EXPECT_TRUE(errors.empty());
}

TEST_F(BackupPrefsPaneTest, ChoosesAndResetsTheFolder)
{
    QTemporaryDir custom;
    QTemporaryDir locked;
    // The owner may list and enter this folder but not write to it, which makes it unusable for
    // backups.
    QFile::setPermissions(locked.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QString answer;
    // Stands in for the folder panel. It reads `answer` at the time of the call, so each click
    // gets the path set just before it.
    const ScopedHook panels(
            &BackupManager::setFilePanels,
            {{}, {}, [&](QObject *, const QString &) -> std::optional<QString> { return answer; }});
    pane->createButton()->click();
    backups().waitForBackups();

    {
        tikora::test::PermissionsEnforced enforced;
        answer = locked.path();
        pane->changeLocationButton()->click();
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].code, BackupManager::unusableFolder);
    // A refused folder leaves the previous one in use.
    EXPECT_EQ(pane->pathControl()->toolTip(), backupFolder());

    answer = custom.path();
    pane->changeLocationButton()->click();
    EXPECT_EQ(pane->pathControl()->toolTip(), custom.path());
    EXPECT_TRUE(pane->resetLocationButton()->isEnabled());
    // The list follows the folder: the backup made above stayed in the default one.
    EXPECT_TRUE(rows().isEmpty());
    pane->createButton()->click();
    backups().waitForBackups();
    EXPECT_EQ(QDir(custom.path()).entryList({QStringLiteral("*.tikbak")}).size(), 1);

    pane->resetLocationButton()->click();
    EXPECT_EQ(pane->pathControl()->toolTip(), backupFolder());
    EXPECT_FALSE(pane->resetLocationButton()->isEnabled());
    // That first backup again; the one written to the custom folder is not listed here.
    EXPECT_EQ(rows().size(), 1);
}

TEST_F(BackupPrefsPaneTest, TheCheckBoxSwitchesAutomaticBackups)
{
    // Starts from off whatever the default is, so that the single click below can only switch it
    // on.
    prefs().setAutomaticBackupsEnabled(false);
    backups().updateBackupTimer();
    EXPECT_FALSE(pane->automaticBackupsCheckBox()->isChecked());
    pane->automaticBackupsCheckBox()->click();
    EXPECT_TRUE(prefs().automaticBackupsEnabled());
    EXPECT_TRUE(backups().isTimerActive());
    backups().waitForBackups();
    EXPECT_EQ(rows().size(), 1); // the check at once wrote the first backup
}

} // namespace
