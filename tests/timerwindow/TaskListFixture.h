#pragma once

#include "RowFixture.h"

#include "engine/tasks/TaskTreeModel.h"
#include "engine/timer/WDTimer.h"
#include "model/CurrentSessionSource.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "tasks/BaseTaskListViewController.h"
#include "tasks/TaskListOutlineView.h"
#include "tasks/TaskListViewControllerDelegate.h"
#include "ui/KeyMainPanel.h"

#include <QApplication>
#include <QFile>

#include <memory>

namespace tikora::test {

// The task lists over a small store, with the real timer, a fresh set of user defaults and a
// record of the notices the lists post. Lists are placed in a timer-window-like panel.
class TaskListFixture : public RowFixture, public TaskListViewControllerDelegate
{
protected:
    void SetUp() override
    {
        wipeDefaults();
        RowFixture::SetUp();
        WDTimer::resetShared();
        CurrentSessionSource::install([] { return WDTimer::shared().currentSession(); });
        recorder = platform::NotificationCenter::defaultCenter().addObserver(
                QString(), nullptr, [this](const platform::Notification &n) {
                    if (n.name == u"Cleared" || n.name == u"taskDidArchived"
                        || n.name == u"taskDidUnarchived" || n.name == u"Paused")
                        notices << n.name;
                });
    }

    void TearDown() override
    {
        recorder = {};
        panel.reset();
        WDTimer::resetShared();
        RowFixture::TearDown();
        wipeDefaults();
    }

    static void wipeDefaults()
    {
        const QString file = platform::UserDefaults::standard().filePath();
        platform::UserDefaults::resetStandard();
        QFile::remove(file);
    }

    void flashContentModeSegment(int index) override { flashed.push_back(index); }

    // Shows `list` in a panel of the timer window's size (or `height` high) and lets it lay out.
    template<typename List>
    List &show(std::unique_ptr<List> made, int height = 520)
    {
        panel = std::make_unique<KeyMainPanel>();
        panel->resize(360, height);
        List &list = *made;
        list.setParent(panel.get());
        list.resize(panel->size());
        made.release();
        list.setDelegate(this);
        panel->show();
        QApplication::processEvents();
        list.outlineView()->ensureRowViews();
        return list;
    }

    template<typename List>
    List &open()
    {
        return show(std::make_unique<List>());
    }

    // The names of the rows under `parent` as the list shows them.
    static QStringList names(BaseTaskListViewController &list, const QModelIndex &parent = {})
    {
        QStringList result;
        const QAbstractItemModel &model = list.proxyModel();
        for (int row = 0; row < model.rowCount(parent); ++row)
            result << model.index(row, 0, parent).data().toString();
        return result;
    }

    static void select(BaseTaskListViewController &list, std::initializer_list<Node *> nodes)
    {
        QItemSelection selection;
        for (Node *node : nodes) {
            const QModelIndex index = list.indexOf(node);
            EXPECT_TRUE(index.isValid()) << node->name().toStdString();
            selection.select(index, index);
        }
        list.outlineView()->selectionModel()->select(
                selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    void save() { manager->saveChanges(); }

    std::unique_ptr<KeyMainPanel> panel;
    std::vector<int> flashed;
    QStringList notices;
    platform::ObservationToken recorder;
};

} // namespace tikora::test
