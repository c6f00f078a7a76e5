#pragma once

#include "activityservice/shared/AppState.h"
#include "platform/ObservationToken.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class ASMCellView;
class ActivitySource;
class QLabel;
class QListWidget;

// The activity monitor, a window for developers: what the activity service reports right now,
// one row per running application in bundle-identifier order, with the number of applications
// and the frontmost one above the list. It reads the states the activity client keeps and
// follows the client's notices while it is shown.
//
// Rows are filled a turn of the event loop after they are made. The filling looks its row up
// again by bundle identifier, so a list that changed in between never shows another
// application's data in a row, and a row that went away is simply not filled.
class ASMViewController : public QWidget
{
    Q_OBJECT
public:
    // `source`: the activity client to read (none: the application's monitor's).
    explicit ASMViewController(ActivitySource *source = nullptr, QWidget *parent = nullptr);
    ~ASMViewController() override;

    const std::vector<AppState> &apps() const { return m_apps; }
    const std::optional<QString> &frontAppBundleId() const { return m_frontAppBundleId; }
    QLabel *appsCountLabel() const { return _appsCountLabel; }
    QLabel *frontAppLabel() const { return _frontAppLabel; }
    QListWidget *tableView() const { return _tableView; }
    // The row's view (none outside the list).
    ASMCellView *cellAt(int row) const;

    int numberOfRows() const { return int(m_apps.size()); }
    // A new view for a row, filled a moment later.
    ASMCellView *viewForRow(int row);

    void addClientObservers();
    void refreshAllStates();
    // The notice of one application's new state: its row alone is replaced.
    void replaceAppState(const QVariantMap &userInfo);
    void updateFrontAppLabel();
    void reloadAppStates();
    void reloadAppTable();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    ActivitySource &source() const;
    void setRowView(int row);
    // Fills the row that shows `bundleId` now, if there is one.
    void fillRow(const QString &bundleId);
    int rowOf(const QString &bundleId) const;

    ActivitySource *m_source = nullptr;
    std::vector<AppState> m_apps;
    std::optional<QString> m_frontAppBundleId;
    QListWidget *_tableView = nullptr;
    QLabel *_appsCountLabel = nullptr;
    QLabel *_frontAppLabel = nullptr;
    std::vector<platform::ObservationToken> m_observations;
};
