// Billing sessions from the selection bar and the billed sessions popup, on a real store.
#include "ReportsFixture.h"

#include "platform/store/FailingVfs.h"

#include "engine/sessions/SessionBilling.h"
#include "model/Currency.h"
#include "model/Session.h"
#include "model/TimeInterval.h"
#include "platform/ErrorPresentation.h"
#include "platform/NotificationCenter.h"
#include "reports/BilledPopupButtonController.h"
#include "reports/ReportsWindowController.h"
#include "sessions/BilledPopupViewController.h"
#include "sessions/SelectionTotalsView.h"
#include "sessions/SessionListViewController.h"
#include "sessions/SessionOutlineView.h"
#include "ui/LumoBadgeDarkButton.h"
#include "ui/LumoDarkButtonInPopover.h"
#include "ui/LumoFlatButton.h"

#include <QLabel>
#include <QTest>

using platform::Date;
using tikora::test::ReportsFixture;

namespace {

// Runs the billing of sessions through the real controls, over the store of the fixture. Each test
// makes sessions on one task and saves them, selects them in a totals bar or in the window's list,
// bills or pays them, and compares the sessions with what the bar and the popup show. The fixture
// records the error reports and counts the flash notifications meanwhile. Writes can be made to
// fail through a static switch, which has to be off again before the next test.
class SessionBillingTest : public ReportsFixture
{
protected:
    void SetUp() override
    {
        // Comes before the fixture's set-up, and is taken back after its tear-down, so that a
        // store opened in between goes through this VFS and failWrites can reach it.
        storetest::FailingVfs::setDefault(true);
        ReportsFixture::SetUp();
        // The call hands back the presenter set before, which TearDown needs to restore it.
        m_presenter = platform::setErrorPresenter(
                [this](const platform::ErrorReport &report) { presented.push_back(report); });
        m_flashes = platform::NotificationCenter::defaultCenter().addObserver(
                SessionBilling::flashButtonNotification, nullptr,
                [this](const platform::Notification &) { ++flashes; });
        task = makeTask("Design");
    }

    void TearDown() override
    {
        // The switch is static and outlives the test. An ASSERT that returns early from the
        // refused save test would leave it on, so it is reset before anything else.
        storetest::FailingVfs::failWrites = false;
        // The observer and the presenter both capture this, so they are let go before the fixture
        // is torn down.
        m_flashes = {};
        platform::setErrorPresenter(m_presenter);
        ReportsFixture::TearDown();
        storetest::FailingVfs::setDefault(false);
    }

    // A finished session of `minutes` at `rate` (none: no rate), not billed.
    Session *session(int day, int hour, int minutes, std::optional<float> rate = 40.0f)
    {
        // The third argument is a length, not a minute of the hour: session(4, 9, 45) runs from
        // 9:00 to 9:45 and comes to 30 at the default rate. For a session without a rate
        // std::nullopt has to be passed, as leaving the argument out gives 40.
        Session *s = makeSession(task, at(day, hour),
                                 at(day, hour).addingTimeInterval(minutes * 60.0));
        s->setHourlyRate(rate);
        s->setBillableState(Session::billable);
        return s;
    }

    void save() { manager->saveChanges(); }

    static QString text(const QLabel *label) { return label->text(); }

    Task *task = nullptr;
    std::vector<platform::ErrorReport> presented;
    int flashes = 0;

private:
    platform::ErrorPresenter m_presenter;
    platform::ObservationToken m_flashes;
};

} // namespace

TEST_F(SessionBillingTest, TheBarCountsEachSessionOnceWithItsWholeTime)
{
    // 23:00 to 01:30:20 the next day: two day parts in the list, one session.
    Session *night = makeSession(task, at(4, 23), at(5, 1, 30, 20));
    night->setHourlyRate(20.0f);
    // The one billed session among billable ones: this decides which selections fill the billed
    // icon.
    night->setBillableState(Session::billed);
    Session *unrated = session(5, 9, 30, std::nullopt);
    Session *other = session(5, 11, 45, 40.0f);
    save();

    struct Case
    {
        const char *what;
        std::vector<Session *> rows;
        QString label;
        // Width of the button area; 0 stands for no buttons, and then billedFilled is not checked.
        int trailing;
        bool billedFilled;
    };
    // 2 h, 30 min and 20 s at 20 an hour: 40 + 10 + 0.11, about 50.11.
    const float nightAmount = 20.0f * 2 + 20.0f * 30 / 60 + 20.0f * 20 / 3600;
    // A repeated row must add neither to the count nor to the time. A single session without a
    // rate takes the amount and the buttons from the whole selection, though its time still
    // counts: 02:30:20 + 00:30 + 00:45 = 03:45:20.
    const Case cases[] = {
            {"one session in two day parts",
             {night, night},
             QStringLiteral("1 Session: 02:30:20 \u00b7 ") + Float::currencyString(nightAmount),
             SelectionTotalsView::buttonsWidth,
             true},
            {"one of three without a rate",
             {night, unrated, other},
             QStringLiteral("3 Sessions: 03:45:20"),
             0,
             false},
            {"two rated in different states",
             {other, night, night},
             QStringLiteral("2 Sessions: 03:15:20 \u00b7 ")
                     + Float::currencyString(30.0f + nightAmount),
             SelectionTotalsView::buttonsWidth,
             false},
    };
    // One bar serves all cases, so each selection also has to replace what the last one left: the
    // third case must bring back the buttons the second took away.
    SelectionTotalsView bar;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        bar.setSelectedSessions(c.rows);
        EXPECT_FALSE(bar.isHidden());
        EXPECT_EQ(text(bar.selectedTotalLabel()), c.label);
        EXPECT_EQ(bar.trailingSelectedTotalView(), c.trailing);
        if (c.trailing) {
            EXPECT_EQ(bar.isFilled(Session::billed), c.billedFilled);
        }
    }
    bar.setSelectedSessions({});
    EXPECT_TRUE(bar.isHidden());
}

TEST_F(SessionBillingTest, BillingPayingAndClearingABatch)
{
    Session *a = session(4, 9, 45);
    Session *b = session(4, 11, 45);
    Session *untouched = session(4, 14, 30);
    save();

    SelectionTotalsView bar;
    // b is given twice, as a session with two rows would be. Counted twice it would make 90 of the
    // batch's 60.
    bar.setSelectedSessions({a, b, b});
    // A quarter of a second goes into the click's time, so the exact comparisons below also cover
    // the fraction.
    clock.advance(0.25);
    const Date clicked = clock.now();
    QTest::mouseClick(bar.totalBuiltBtn(), Qt::LeftButton);
    EXPECT_TRUE(bar.isFilled(Session::billed));
    EXPECT_FALSE(bar.isFilled(Session::billable));
    for (Session *s : {a, b}) {
        EXPECT_EQ(s->billableState(), Session::billed);
        EXPECT_EQ(s->billedSectionDate(), clicked);
        EXPECT_EQ(s->billedDate(), clicked);
    }
    EXPECT_EQ(untouched->billableState(), Session::billable);
    // One flash for the click, not one for each session.
    EXPECT_EQ(flashes, 1);

    // One batch: 2 × 45 min at 40 = 60.
    BilledPopupViewController popup;
    ASSERT_EQ(popup.numberOfRows(), 1);
    BilledPopupTableCellView *row = popup.cellAt(0);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->titleLabel()->text(), Float::currencyString(60.0f));
    // Both sessions are of day 4; the 5 in the date comes from the clock at the click.
    EXPECT_EQ(row->subTitleLabel()->text(), QStringLiteral("3/5/2024 \u00b7 2 Sessions: 01:30"))
            << "the day of the billing as the locale writes it, the count and the time";
    EXPECT_TRUE(row->isFilled(Session::billed));
    EXPECT_FALSE(popup.clearPaidButton()->isEnabled());

    QTest::mouseClick(row->button(Session::paid), Qt::LeftButton);
    for (Session *s : {a, b}) {
        EXPECT_EQ(s->billableState(), Session::paid);
        EXPECT_TRUE(s->billableHasPaid());
        EXPECT_EQ(s->billedSectionDate(), clicked) << "the batch keeps its stamp";
    }
    ASSERT_EQ(popup.numberOfRows(), 1);
    // Fetched again, since the popup may have made new cells after the click.
    row = popup.cellAt(0);
    EXPECT_TRUE(row->isFilled(Session::paid));
    EXPECT_DOUBLE_EQ(row->labelsOpacity(), 0.4);
    EXPECT_TRUE(popup.clearPaidButton()->isEnabled());

    QTest::mouseClick(popup.clearPaidButton(), Qt::LeftButton);
    EXPECT_EQ(popup.numberOfRows(), 0);
    EXPECT_FALSE(popup.emptyTitleLabel()->isHidden());
    EXPECT_FALSE(popup.clearPaidButton()->isEnabled());
    // Clearing takes the batch off the list by resetting billableHasPaid alone; the sessions stay
    // paid.
    for (Session *s : {a, b}) {
        EXPECT_EQ(s->billableState(), Session::paid);
        EXPECT_FALSE(s->billableHasPaid());
    }
    // The test saves only before the first click, so this holds only if the clicks saved their own
    // changes.
    EXPECT_FALSE(context().hasChanges()) << "every step is on disk";
    EXPECT_TRUE(presented.empty());
}

TEST_F(SessionBillingTest, TwoClicksWithinOneSecondAreTwoBatches)
{
    Session *first = session(4, 9, 30);
    Session *second = session(4, 10, 15);
    save();

    SelectionTotalsView bar;
    bar.setSelectedSessions({first});
    bar.setBuiltForSelectedSessions();
    // Stamps cut to whole seconds could coincide here, and the popup would show one row of 30
    // instead of 10 and 20.
    clock.advance(0.3);
    bar.setSelectedSessions({second});
    bar.setBuiltForSelectedSessions();

    BilledPopupViewController popup;
    ASSERT_EQ(popup.numberOfRows(), 2);
    // Newest on top: the second click's 15 minutes at 40.
    EXPECT_EQ(popup.cellAt(0)->titleLabel()->text(), Float::currencyString(10.0f));
    EXPECT_EQ(popup.cellAt(1)->titleLabel()->text(), Float::currencyString(20.0f));

    // Back to not billed: the row goes, its session is not billed again.
    QTest::mouseClick(popup.cellAt(0)->button(Session::billable), Qt::LeftButton);
    ASSERT_EQ(popup.numberOfRows(), 1);
    EXPECT_EQ(second->billableState(), Session::billable);
    EXPECT_FALSE(second->billableHasPaid());
    // The first click's batch has moved up to row 0 with its amount unchanged.
    EXPECT_EQ(popup.cellAt(0)->titleLabel()->text(), Float::currencyString(20.0f));
}

TEST_F(SessionBillingTest, ARefusedSaveIsShownAndChangesNothing)
{
    Session *a = session(4, 9, 45);
    Session *b = session(4, 11, 45);
    // The two sessions start in different states, and only b has a stamp, so a refused click has
    // to leave each with its own values, not with a common one.
    b->setBillableState(Session::billed);
    b->setBilledSectionDate(at(3, 12));
    b->setBilledDate(at(3, 12));
    save();

    SelectionTotalsView bar;
    bar.setSelectedSessions({a, b});
    // Switched on only after the save, so the starting states are on disk.
    storetest::FailingVfs::failWrites = true;
    QTest::mouseClick(bar.totalPaidBtn(), Qt::LeftButton);
    QTest::mouseClick(bar.totalBuiltBtn(), Qt::LeftButton);
    EXPECT_EQ(a->billableState(), Session::billable);
    EXPECT_FALSE(a->billedSectionDate());
    EXPECT_EQ(b->billableState(), Session::billed);
    EXPECT_EQ(b->billedSectionDate(), at(3, 12));
    EXPECT_FALSE(bar.isFilled(Session::paid)) << "the icons show the states as they are";
    EXPECT_FALSE(bar.isFilled(Session::billed));
    EXPECT_EQ(flashes, 0);
    EXPECT_FALSE(presented.empty());

    // The popup's row buttons and its clear button alike.
    BilledPopupViewController popup;
    ASSERT_EQ(popup.numberOfRows(), 1);
    QTest::mouseClick(popup.cellAt(0)->button(Session::paid), Qt::LeftButton);
    EXPECT_EQ(b->billableState(), Session::billed);
    EXPECT_FALSE(b->billableHasPaid());
    ASSERT_EQ(popup.numberOfRows(), 1);
    EXPECT_TRUE(popup.cellAt(0)->isFilled(Session::billed));

    // Once the disk works again nothing of the refused clicks is written.
    storetest::FailingVfs::failWrites = false;
    // A change still pending from the refused clicks would be written by this save and turn up in
    // the reopened store.
    manager->saveChanges();
    openStore();
    std::vector<Session *> stored = context().fetch(Session::fetchRequest());
    ASSERT_EQ(stored.size(), 2u);
    // The sessions are fetched anew from the reopened store, so a is told by its start at 9:00 on
    // day 4, not by its pointer.
    for (Session *s : stored)
        EXPECT_EQ(s->billableState(), s->begin() == at(4, 9) ? Session::billable : Session::billed);
}

TEST_F(SessionBillingTest, BillingFromTheReportsWindowsList)
{
    // Crosses midnight: two day parts in the list, one session in the bar.
    Session *night = makeSession(task, at(4, 23), at(5, 0, 30));
    night->setHourlyRate(40.0f);
    night->setBillableState(Session::billable);
    Session *morning = session(5, 9, 30);
    save();
    ReportsWindowController window;
    window.showWindow();
    window.showRepresentation(RepresentationType::list);
    auto *list = qobject_cast<SessionListViewController *>(window.currentRepresentation());
    ASSERT_TRUE(list);
    // The list loads in its own time; selecting before it is done could miss rows.
    ASSERT_TRUE(QTest::qWaitFor([list] { return !list->isLoading(); }, 5000));
    SelectionTotalsView *bar = window.selectionTotals();
    BilledPopupButtonController *billed = window.billedPopup();
    ASSERT_TRUE(bar && billed);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_FALSE(billed->isBadgeShown());

    // Every row: the night's two parts and the morning.
    list->_sessionsListView()->selectAll();
    // The night's 1.5 h and the morning's 0.5 h at 40 make 60 + 20 = 80.
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->selectedTotalLabel()->text(),
              QStringLiteral("2 Sessions: 02:00:00 \u00b7 ") + Float::currencyString(80.0f));

    QTest::mouseClick(bar->totalBuiltBtn(), Qt::LeftButton);
    EXPECT_EQ(night->billableState(), Session::billed);
    EXPECT_EQ(morning->billableState(), Session::billed);
    EXPECT_TRUE(billed->isBadgeShown());
    // Lets pending events run before the flashing is checked; the badge is expected without that.
    QCoreApplication::processEvents();
    EXPECT_TRUE(billed->billedPopUpButton()->isFlashing());

    QTest::mouseClick(billed->billedPopUpButton(), Qt::LeftButton);
    ASSERT_TRUE(billed->popup());
    // Two sessions billed by one click are a single row, so paying that row leaves nothing billed
    // and the badge goes.
    ASSERT_EQ(billed->popup()->numberOfRows(), 1);
    QTest::mouseClick(billed->popup()->cellAt(0)->button(Session::paid), Qt::LeftButton);
    EXPECT_FALSE(billed->isBadgeShown()) << "paid is not billed";

    // The chart has no selection: the bar goes.
    window.showRepresentation(RepresentationType::chart);
    EXPECT_TRUE(bar->isHidden());
    window.window()->close();
}
