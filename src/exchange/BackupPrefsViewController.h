#pragma once

#include "platform/ObservationToken.h"
#include "ui/PrefsPaneViewController.h"

#include <vector>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

// The Backup pane: the backups of the backup folder newest first, the date of the last one and
// the folder in use, with commands to write a backup now, delete or restore the selected one,
// choose another folder or go back to the default one, and the switch of the automatic daily
// backups. The backup manager does the work; while shown, the pane follows its notices.
class BackupPrefsViewController : public PrefsPaneViewController
{
    Q_OBJECT
public:
    explicit BackupPrefsViewController(QWidget *parent = nullptr);
    ~BackupPrefsViewController() override;

    QListWidget *tableView() const { return m_tableView; }
    QPushButton *createButton() const { return m_createButton; }
    QPushButton *removeButton() const { return m_removeButton; }
    QPushButton *restoreButton() const { return m_restoreButton; }
    QLabel *lastBackupLabel() const { return m_lastBackupLabel; }
    QLabel *pathControl() const { return m_pathControl; }
    QPushButton *changeLocationButton() const { return m_changeLocationButton; }
    QPushButton *resetLocationButton() const { return m_resetLocationButton; }
    QCheckBox *automaticBackupsCheckBox() const { return m_automaticBackups; }

    // The actions of the buttons.
    void createBackup();
    void removeSelectedBackup();
    // Asks for confirmation in a sheet, then restores the selected backup.
    void restoreSelectedBackup();
    void selectCustomBackupDirectory();
    void resetCustomBackupDirectory();

    // Everything shown, read anew.
    void _updateViews();
    void updateButtons();
    void updateLastBackupLabel();
    void updatePathControl();

    // A backup's date as the list and the label show it.
    static QString dateText(const QString &file);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void reloadTable();
    QString selectedFile() const;

    QListWidget *m_tableView = nullptr;
    QPushButton *m_createButton = nullptr;
    QPushButton *m_removeButton = nullptr;
    QPushButton *m_restoreButton = nullptr;
    QLabel *m_lastBackupLabel = nullptr;
    QLabel *m_pathControl = nullptr;
    QPushButton *m_changeLocationButton = nullptr;
    QPushButton *m_resetLocationButton = nullptr;
    QCheckBox *m_automaticBackups = nullptr;
    std::vector<platform::ObservationToken> m_observations;
};
