// The reports window's task filter and billing as the application opens them: the menu's
// Reports…, in the application delegate launched in this process, on its own store.
#include "InAppFixture.h"

#include "app/AppDelegate.h"
#include "engine/ColorSetManager.h"
#include "engine/PrefsManager.h"
#include "engine/autotracking/AutoTrackingSwitch.h"
#include "model/CoreDataManager.h"
#include "model/Session.h"
#include "model/SessionSection.h"
#include "model/Task.h"
#include "platform/Clock.h"
#include "platform/ErrorPresentation.h"
#include "platform/UserDefaults.h"
#include "platform/store/Context.h"
#include "reports/BilledPopupButtonController.h"
#include "reports/NodeFilterCellView.h"
#include "reports/ReportsWindowController.h"
#include "reports/TaskFilterListViewController.h"
#include "sessions/BilledPopupViewController.h"
#include "sessions/SelectionTotalsView.h"
#include "sessions/SessionListModel.h"
#include "sessions/SessionListViewController.h"
#include "sessions/SessionOutlineView.h"
#include "support/PrivateBus.h"
#include "ui/FeedbackButton.h"
#include "ui/FeedbackViewController.h"
#include "ui/LumoBadgeDarkButton.h"
#include "ui/LumoColoredCheckbox.h"
#include "ui/LumoDarkButtonInPopover.h"
#include "ui/Popover.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

using namespace Qt::StringLiterals;
using namespace tikora::test;
using platform::Date;

namespace {

class BillingInApp : public InAppFixture
{
protected:
    void SetUp() override
    {
        InAppFixture::SetUp();
        launch();
    }

    Task *makeTask(const char *name, std::int16_t order)
    {
        auto *task = context().insert<Task>();
        task->setName(QString::fromUtf8(name));
        task->setOrder(order);
        return task;
    }

    Session *makeSession(Task *task, double hoursAgo, double minutes)
    {
        auto *session = context().insert<Session>();
        session->setTask(task);
        session->setBegin(clock.now().addingTimeInterval(-3600.0 * hoursAgo));
        session->setEnd(clock.now().addingTimeInterval(-3600.0 * hoursAgo + 60.0 * minutes));
        session->setHourlyRate(60.0f);
        session->setBillableState(Session::billable);
        return session;
    }

    ReportsWindowController &openReports()
    {
        for (QAction *action : delegate->mainMenu()->actions())
            if (action->text() == u"Reports…")
                action->trigger();
        ReportsWindowController *reports = delegate->reportsWindowController();
        EXPECT_NE(reports, nullptr);
        return *reports;
    }

    // Tuesday 5 March 2024, 13:00 UTC.
    platform::ManualClock clock{Date(1709643600.0)};
};

} // namespace

// The sidebar lists the tasks with their time; unchecking one takes it out of the report.
TEST_F(BillingInApp, TheSidebarFiltersTheReport)
{
    Task *design = makeTask("Design", 0);
    Task *admin = makeTask("Admin", 1);
    makeSession(design, 3, 60);
    makeSession(admin, 2, 30);
    delegate->coreDataManager()->saveChanges();

    ReportsWindowController &reports = openReports();
    TaskFilterListViewController *list = reports.taskFilterList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->listedNodes(), (std::vector<Node *>{design, admin}));
    EXPECT_EQ(list->cellFor(admin)->duration(), u"00:30:00"_s);
    EXPECT_EQ(reports.summaryTotalValueLabel()->text(), u"01:30:00"_s);

    QTest::mouseClick(list->cellFor(admin)->checkbox(), Qt::LeftButton);
    EXPECT_EQ(reports.scope()->excludingTasks(), ReportScope::TaskSet{admin});
    EXPECT_EQ(reports.summaryTotalValueLabel()->text(), u"01:00:00"_s);
}

// Sessions that begin and end on fractions of a second: the rows, the day's header, the task
// in the sidebar and the window's total all show the same whole seconds, the sum of the rows.
TEST_F(BillingInApp, EveryTotalOfADayShowsTheSumOfItsRows)
{
    Task *design = makeTask("Design", 0);
    const Date tenAm = clock.now().addingTimeInterval(-3 * 3600.0);
    const auto finished = [&](double begin, double seconds) {
        auto *session = context().insert<Session>();
        session->setTask(design);
        session->setBegin(tenAm.addingTimeInterval(begin));
        session->setEnd(tenAm.addingTimeInterval(begin + seconds));
    };
    finished(0.5, 2404.5);    // 00:40:04.5
    finished(3600.2, 2403.6); // 00:40:03.6: 01:20:08.1 together, but the rows add to 01:20:07
    delegate->coreDataManager()->saveChanges();

    ReportsWindowController &reports = openReports();
    reports.showRepresentation(RepresentationType::list);
    auto *list = qobject_cast<SessionListViewController *>(reports.currentRepresentation());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([list] { return !list->isLoading(); }, 5000));
    const SessionListModel &model = *list->model();
    QStringList rows;
    for (int r = 0; r < model.rowCount(); ++r)
        if (model.partAt(model.index(r, 0)))
            rows << model.data(model.index(r, SessionListModel::durationColumn)).toString();
    EXPECT_EQ(rows, (QStringList{u"00:40:03"_s, u"00:40:04"_s}));
    ASSERT_EQ(model.groups().size(), 1u);
    EXPECT_EQ(model.sectionForGroup(model.groups().front())->totalDurationString(), u"01:20:07"_s);
    EXPECT_EQ(reports.taskFilterList()->cellFor(design)->duration(), u"01:20:07"_s);
    EXPECT_EQ(reports.summaryTotalValueLabel()->text(), u"01:20:07"_s);
}

// Sessions selected in the list are billed from the bar under it, one batch per click; the
// billed button's popup marks the batch paid; all of it is on disk at the next launch.
TEST_F(BillingInApp, BillingFromTheListAndPayingInThePopup)
{
    Task *design = makeTask("Design", 0);
    makeSession(design, 4, 90);
    makeSession(design, 2, 30);
    delegate->coreDataManager()->saveChanges();

    ReportsWindowController &reports = openReports();
    reports.showRepresentation(RepresentationType::list);
    auto *list = qobject_cast<SessionListViewController *>(reports.currentRepresentation());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([list] { return !list->isLoading(); }, 5000));
    list->_sessionsListView()->selectAll();
    SelectionTotalsView *bar = reports.selectionTotals();
    ASSERT_FALSE(bar->isHidden());
    QTest::mouseClick(bar->totalBuiltBtn(), Qt::LeftButton);
    BilledPopupButtonController *billed = reports.billedPopup();
    EXPECT_TRUE(billed->isBadgeShown());

    QTest::mouseClick(billed->billedPopUpButton(), Qt::LeftButton);
    ASSERT_NE(billed->popup(), nullptr);
    ASSERT_EQ(billed->popup()->numberOfRows(), 1);
    // The popup is as tall as its content: Clear Paid shows whole.
    const auto clearPaidShowsWhole = [billed] {
        QWidget *clear = billed->popup()->clearPaidButton();
        const QRect inPopover(clear->mapTo(billed->popover(), QPoint(0, 0)), clear->size());
        return billed->popover()->rect().contains(inPopover);
    };
    EXPECT_TRUE(clearPaidShowsWhole());
    QTest::mouseClick(billed->popup()->cellAt(0)->button(Session::paid), Qt::LeftButton);
    EXPECT_TRUE(presented.empty());
    EXPECT_TRUE(clearPaidShowsWhole());
    const QString subtitle = billed->popup()->cellAt(0)->subTitleLabel()->text();
    EXPECT_TRUE(subtitle.startsWith(u"3/5/2024 "_s))
            << "the date as the rest of the application writes it: " << subtitle.toStdString();

    delegate.reset();
    launch();
    std::vector<Session *> stored = context().fetch(Session::fetchRequest());
    ASSERT_EQ(stored.size(), 2u);
    for (Session *session : stored) {
        EXPECT_EQ(session->billableState(), Session::paid);
        EXPECT_TRUE(session->billableHasPaid());
        EXPECT_EQ(session->billedSectionDate(), stored.front()->billedSectionDate());
    }
}

// The yellow feedback button stands on the window's lower edge at the right; a click opens the
// feedback view in a popover above it.
TEST_F(BillingInApp, TheFeedbackButtonOpensTheFeedbackView)
{
    ReportsWindowController &reports = openReports();
    FeedbackButton *button = reports.feedbackButton();
    ASSERT_NE(button, nullptr);
    QWidget *window = reports.window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(button->isVisible());
    const QRect inWindow(button->mapTo(window, QPoint(0, 0)), button->size());
    EXPECT_EQ(inWindow.bottom(), window->height() - 1);
    EXPECT_GT(inWindow.left(), window->width() / 2);

    QTest::mouseClick(button, Qt::LeftButton);
    Popover *popover = reports.feedbackPopover();
    ASSERT_NE(popover, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([popover] { return popover->isVisible(); }, 5000));
    EXPECT_NE(qobject_cast<FeedbackViewController *>(popover->contentViewController()), nullptr);
    EXPECT_EQ(popover->positioningView(), button);
    EXPECT_LT(popover->geometry().bottom(), button->mapToGlobal(QPoint(0, 0)).y());
}

// A tool tip of the reports window is dark like the window, not in the desktop theme's light
// colours.
TEST_F(BillingInApp, ToolTipsTakeTheDarkLook)
{
    ReportsWindowController &reports = openReports();
    QWidget *button = reports.billedPopup()->billedPopUpButton();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(reports.window()));
    QToolTip::showText(button->mapToGlobal(button->rect().center()), button->toolTip(), button);
    QWidget *tip = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->inherits("QTipLabel") && widget->isVisible())
                tip = widget;
        return tip != nullptr;
    }));
    const QImage shot = tip->grab().toImage();
    EXPECT_LT(shot.pixelColor(3, shot.height() / 2).lightness(), 100) << "a dark tip";
    EXPECT_GT(tip->palette().color(QPalette::ToolTipText).lightness(), 180) << "light text";
    QToolTip::hideText();
}
