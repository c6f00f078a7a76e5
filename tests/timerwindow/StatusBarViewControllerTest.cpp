/*
 * Runs the tray item's controller against a real timer and store, a hand-moved clock and a private
 * D-Bus, and reads back what a user or a panel would see. Input goes in through the preferences,
 * the timer, the auto-tracking fake or, in the second fixture, method calls from a host
 * connection. It comes out as label, icon, colours, button state and D-Bus signals. Clicks end in
 * a delegate that acts on the shared timer, so a test can follow one from the bus to a running
 * session. A test builds the controller when its scenario needs it, and the bus tests start the
 * watcher first.
 */
#include "FakeAutoTracking.h"
#include "app/TimerFixture.h"
#include "platform/desktop/DBusCalls.h"
#include "platform/desktop/FakeStatusNotifierWatcher.h"
#include "support/PrivateBus.h"

#include "model/ColorSet.h"
#include "platform/desktop/StatusItem.h"
#include "platform/desktop/StatusNotifierItem.h"
#include "timerwindow/StatusBarDurationLabel.h"
#include "timerwindow/StatusBarProgressBar.h"
#include "timerwindow/StatusBarStartPauseButton.h"
#include "timerwindow/StatusBarView.h"
#include "timerwindow/StatusBarViewController.h"
#include "timerwindow/TimerWindowController.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QTimeZone>

#include <memory>
#include <optional>

using namespace tikora::test;
using platform::Date;
using State = StartPauseButtonState;

namespace {

// The timer ticks a few milliseconds after each whole second of the session.
constexpr double tickSlack = 0.01;

Date utc(int year, int month, int day, int hour, int minute, int second = 0)
{
    return Date::fromQDateTime(
            QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc()));
}

// What the timer window does with the item's clicks.
class TimerWindowStandIn : public StatusBarItemViewDelegate
{
public:
    // The pointer is borrowed and may be null, in which case aborting a countdown does nothing.
    // The fixture passes the same fake that the controller observes, so an abort comes back to the
    // item as a change of state.
    explicit TimerWindowStandIn(AutoTrackingIndicatorSource *autoTracking = nullptr)
        : m_autoTracking(autoTracking)
    { }
    void statusBarItemDidToggleStartPause() override
    {
        // Start passes no task, so the timer falls back on the one it is idle with: after
        // setIdleWithTask(task), a click leaves that task as currentTask(). The running check
        // makes the same click pause on its second use.
        WDTimer &timer = WDTimer::shared();
        if (timer.isRunning())
            timer.pauseSession(Date::now(), false);
        else
            timer.startSession(nullptr, Date::now(), false);
    }
    // A flip rather than a set: two clicks cancel each other out, so a test that sends an even
    // number sees the window closed again.
    void statusBarItemDidClick() override { windowOpen = !windowOpen; }
    void statusBarItemDidAbortCountdown() override
    {
        if (m_autoTracking)
            m_autoTracking->abortCountdown();
    }
    bool windowOpen = false;

private:
    AutoTrackingIndicatorSource *m_autoTracking;
};

// A launch as far as the tray item is concerned: the store, the timer, the item on a private
// bus, and auto-tracking as the test sets it.
class StatusBarViewControllerTest : public TimerFixture
{
protected:
    // The base set-up comes first because the tests rely on its store, timer and clock. Without a
    // running bus nothing below could work, hence the fatal assertion.
    void SetUp() override
    {
        TimerFixture::SetUp();
        ASSERT_TRUE(bus.isRunning());
    }

    // The controller goes before the base tears down the timer and store it was built on. Left to
    // the member's own destructor, it would outlive them.
    void TearDown() override
    {
        controller.reset();
        TimerFixture::TearDown();
    }

    // Call it at the point where the item should come into being: what was set up earlier tests
    // the initial state, what follows tests updates. The assignment builds a new controller before
    // it destroys an old one, so reset() first if two must not overlap on the bus.
    StatusBarViewController &makeController()
    {
        controller = std::make_unique<StatusBarViewController>(app, &autoTracking);
        controller->view()->delegate = &window;
        return *controller;
    }

    // Inserts the session without saving it, so callers finish their set-up with save().
    Session *finished(Task *task, Date begin, Date end)
    {
        auto *session = context().insert<Session>();
        session->setTask(task);
        session->setBegin(begin);
        session->setEnd(end);
        return session;
    }

    QString label() const { return controller->labelText(); }

    // The order of these members matters. The bus must exist before the two connections made from
    // it, and autoTracking comes before the window that keeps its address.
    PrivateBus bus;
    QDBusConnection app = bus.connect(QStringLiteral("app"));
    // A second connection, so that the panel's side talks to the item as a separate peer on the
    // bus.
    QDBusConnection host = bus.connect(QStringLiteral("host"));
    FakeAutoTracking autoTracking;
    TimerWindowStandIn window{&autoTracking};
    std::unique_ptr<StatusBarViewController> controller;
};

// Today (5 March, 13:00 UTC): a folder with tasks A and B, a task C at the root, an archived
// task D; finished sessions A 1:00, B 0:30, C 0:20, D 0:05, and one of A yesterday; A runs since
// 7:07 minutes.
TEST_F(StatusBarViewControllerTest, EachModeWithSecondsOnAndOff)
{
    Folder *folder = makeFolder("Client");
    Task *a = makeTask("A", folder);
    Task *b = makeTask("B", folder);
    Task *root = makeTask("C");
    Task *d = makeTask("D");
    // Being archived keeps D out of every expected total: with its five minutes, mode 1 would read
    // 02:02:07 instead of 01:57:07.
    d->setArchived(true);
    finished(a, utc(2024, 3, 5, 9, 0), utc(2024, 3, 5, 10, 0));
    finished(b, utc(2024, 3, 5, 10, 0), utc(2024, 3, 5, 10, 30));
    finished(root, utc(2024, 3, 5, 11, 0), utc(2024, 3, 5, 11, 20));
    finished(d, utc(2024, 3, 5, 8, 0), utc(2024, 3, 5, 8, 5));
    finished(a, utc(2024, 3, 4, 9, 0), utc(2024, 3, 4, 12, 0));
    save();
    // 427 seconds are 7:07 minutes. The negative offset sets the begin back, so the session has a
    // length without moving the clock.
    timer().startSession(a, now() + -427.0, false);
    makeController();

    struct Case
    {
        int mode;
        const char *withSeconds;
        const char *withoutSeconds;
    };
    // A has 1:00:00 finished plus 7:07 running, so 1:07:07 today. Its folder adds B's 0:30 for
    // 1:37:07, and the whole day adds C's 0:20 for 1:57:07. The second value of a pair is in hours
    // and minutes whatever the seconds setting says.
    const Case cases[] = {
            {0, "00:07:07", "00:07"},
            {1, "01:57:07", "01:57"},
            {2, "00:07:07 · 01:57", "00:07 · 01:57"},
            {3, "00:07:07 · 01:07", "00:07 · 01:07"},
            {4, "01:07:07", "01:07"},
            {5, "01:07:07 · 01:57", "01:07 · 01:57"},
            {6, "01:37:07", "01:37"},
    };
    // The label is read straight after each preference is set, with no event processing between,
    // so the controller must update within the setter's call.
    for (const Case &c : cases) {
        prefs().setStatusBarLabelMode(c.mode);
        prefs().setStatusBarLabelShowSeconds(true);
        EXPECT_EQ(label(), QString::fromUtf8(c.withSeconds)) << "mode " << c.mode;
        EXPECT_EQ(controller->toolTipText(), label());
        prefs().setStatusBarLabelShowSeconds(false);
        EXPECT_EQ(label(), QString::fromUtf8(c.withoutSeconds)) << "mode " << c.mode;
        // The second label shows just for the modes that pair two values; in the others it has to
        // be hidden, or it would take up width.
        EXPECT_EQ(controller->view()->totalDurationLabel()->isVisibleTo(controller->view()),
                  c.mode == 2 || c.mode == 3 || c.mode == 5);
    }

    // The tick moves every value of the mode.
    prefs().setStatusBarLabelShowSeconds(true);
    prefs().setStatusBarLabelMode(5);
    // One minute takes A from 1:07:07 to 1:08:07 and the day from 1:57:07 to 1:58:07. The slack
    // carries the clock past the tick due at the full minute.
    clock.advance(60.0 + tickSlack);
    EXPECT_EQ(label(), QStringLiteral("01:08:07 · 01:58"));
}

TEST_F(StatusBarViewControllerTest, IdleAndPausedStates)
{
    Folder *folder = makeFolder("Client");
    Task *a = makeTask("A", folder);
    finished(a, utc(2024, 3, 5, 9, 0), utc(2024, 3, 5, 10, 0));
    save();
    makeController();
    prefs().setStatusBarLabelShowSeconds(true);

    // With neither a session nor a task the label still reads zeros instead of going blank, and
    // the colour falls back to the default set.
    prefs().setStatusBarLabelMode(0);
    EXPECT_EQ(label(), QStringLiteral("00:00:00"));
    EXPECT_EQ(controller->view()->startPauseButton()->state(), State::paused);
    EXPECT_EQ(controller->colorSet().baseColor, ColorSet::defaultColorSet().baseColor);

    // Idle with a task: its today in mode 4, nothing in mode 6.
    timer().setIdleWithTask(a);
    prefs().setStatusBarLabelMode(4);
    EXPECT_EQ(label(), QStringLiteral("01:00:00"));
    // The folder holds A's hour from this morning, yet mode 6 reads zero while the timer is idle,
    // unlike mode 4 just before.
    prefs().setStatusBarLabelMode(6);
    EXPECT_EQ(label(), QStringLiteral("00:00:00"));
    EXPECT_EQ(controller->colorSet().baseColor, ColorSet::forColorId(a->colorId()).baseColor);

    // Paused: the session's duration, frozen.
    timer().startSession(a, now(), false);
    // 90 seconds make the 00:01:30 expected after the pause; the 30 seconds that pass later must
    // not be added to it.
    clock.advance(90.0);
    EXPECT_EQ(controller->view()->startPauseButton()->state(), State::running);
    timer().pauseSession(now(), false);
    prefs().setStatusBarLabelMode(0);
    EXPECT_EQ(label(), QStringLiteral("00:01:30"));
    clock.advance(30.0);
    EXPECT_EQ(label(), QStringLiteral("00:01:30"));
    EXPECT_EQ(controller->view()->startPauseButton()->state(), State::paused);
}

// A start asked for on another task while an import's rows are written waits for them; the item
// shows it as the start it will be: Pause, in the colour and under the name of the task it
// starts, not of the task the timer was paused on.
TEST_F(StatusBarViewControllerTest, AStartThatWaitsShowsTheTaskItWillStart)
{
    // The two tasks get different colours, 3 and 7, so that the colour alone tells which task the
    // item is showing.
    Task *paused = makeTask("Paused");
    Task *asked = makeTask("Asked");
    paused->setColorId(3);
    asked->setColorId(7);
    save();
    makeController();
    timer().setIdleWithTask(paused);
    std::optional<WDTimer::TrackingHold> importWritesItsRows(std::in_place,
                                                             WDTimer::TrackingHold::Held::starts);
    // The hold keeps the timer from starting, so this request stays pending. The assertion that
    // follows makes sure of that; otherwise the checks would look at an ordinary running session.
    timer().requestStart(asked, now());
    ASSERT_TRUE(timer().startWaitsFor(asked));
    EXPECT_EQ(controller->view()->startPauseButton()->state(), State::running);
    EXPECT_EQ(controller->colorSet().baseColor, ColorSet::forColorId(7).baseColor);
    // Ending the hold carries out the waiting start within this call: the current task is checked
    // next without processing events. The colour must be the same before and after, so the item
    // does not flicker.
    importWritesItsRows.reset();
    ASSERT_EQ(timer().currentTask(), asked);
    EXPECT_EQ(controller->colorSet().baseColor, ColorSet::forColorId(7).baseColor);
}

TEST_F(StatusBarViewControllerTest, AColourNumberOutsideTheTableDrawsInTheDefaultSet)
{
    Task *task = makeTask("Imported");
    save();
    makeController();
    timer().setIdleWithTask(task);
    // The task is already the timer's idle task when its colour changes, so this checks that the
    // controller follows the task itself and not just a change of task.
    task->setColorId(6);
    EXPECT_EQ(controller->colorSet().baseColor, ColorSet::forColorId(6).baseColor);
    EXPECT_EQ(controller->view()->startPauseButton()->colorSet().baseColor,
              ColorSet::forColorId(6).baseColor)
            << "a new colour shows at once";
    // One below the lowest number, one beyond the table and the largest a 16-bit integer holds. An
    // imported number can be any of these, and the item must still draw an icon.
    for (int bad : {-1, 19, 32767}) {
        task->setColorId(std::int16_t(bad));
        EXPECT_EQ(controller->colorSet().baseColor, ColorSet::defaultColorSet().baseColor) << bad;
        EXPECT_FALSE(controller->iconImage().isNull());
    }
}

// A session from 23:50 runs over midnight: while it runs, today's total is its share of the new
// day; after the pause it keeps that share instead of dropping to 0.
TEST_F(StatusBarViewControllerTest, MidnightDuringARunningSession)
{
    clock.setNow(utc(2024, 3, 5, 23, 50));
    Task *task = makeTask("Late");
    save();
    prefs().setStatusBarLabelShowSeconds(true);
    prefs().setStatusBarLabelMode(2);
    timer().startSession(task, now(), false);
    // Built after the session has started, so the controller must pick up a running session and
    // work out the next day change from the current time.
    makeController();
    EXPECT_EQ(controller->nextDayChange(), utc(2024, 3, 6, 0, 0));
    EXPECT_EQ(label(), QStringLiteral("00:00:00 · 00:00"));

    // One second short of midnight both values come from the same nine minutes and 59 seconds. The
    // second one drops its seconds, hence 00:09.
    clock.advanceTo(utc(2024, 3, 5, 23, 59, 59) + tickSlack);
    EXPECT_EQ(label(), QStringLiteral("00:09:59 · 00:09"));
    clock.advanceTo(utc(2024, 3, 6, 0, 10) + tickSlack);
    // Lets the refresh queued by the day change run. By then the session has lasted 20 minutes,
    // ten of them in the new day, and nextDayChange() has moved on to the following midnight.
    QCoreApplication::processEvents();
    EXPECT_EQ(label(), QStringLiteral("00:20:00 · 00:10"));
    EXPECT_EQ(controller->nextDayChange(), utc(2024, 3, 7, 0, 0));

    timer().pauseSession(now(), false);
    EXPECT_EQ(label(), QStringLiteral("00:20:00 · 00:10"));
    // Shows today's total on its own, with seconds, to confirm that the paused session counts for
    // exactly its ten minutes after midnight.
    prefs().setStatusBarLabelMode(1);
    EXPECT_EQ(label(), QStringLiteral("00:10:00"));
}

// No session runs, so no tick would refresh the label. The day change alone has to take
// yesterday's finished hour off it.
TEST_F(StatusBarViewControllerTest, TheNewDayStartsAtMidnightWithoutATick)
{
    clock.setNow(utc(2024, 3, 5, 22, 0));
    Task *task = makeTask("Evening");
    finished(task, utc(2024, 3, 5, 20, 0), utc(2024, 3, 5, 21, 0));
    save();
    prefs().setStatusBarLabelMode(1);
    prefs().setStatusBarLabelShowSeconds(false);
    makeController();
    EXPECT_EQ(label(), QStringLiteral("01:00"));
    clock.advanceTo(utc(2024, 3, 6, 0, 0, 1));
    EXPECT_EQ(label(), QStringLiteral("01:00")) << "the refresh is queued, not done in place";
    QCoreApplication::processEvents();
    EXPECT_EQ(label(), QStringLiteral("00:00"));
}

TEST_F(StatusBarViewControllerTest, RoundingCountsTheLabelOverHalfASecondInSessionModes)
{
    makeController();
    prefs().setStatusBarLabelShowSeconds(false);
    // The values are seconds as doubles: 1740 is 29 minutes and 1800 is 30.
    const QVariantMap rounding{{WDTimer::fromKey, 1740.0}, {WDTimer::toKey, 1800.0}};
    auto &center = platform::NotificationCenter::defaultCenter();

    prefs().setStatusBarLabelMode(0);
    center.post(WDTimer::NotificationName::willRoundSession, nullptr, rounding);
    // A tenth of a second in, the value has left 1740 but not reached 1800, and anything between
    // the two reads 00:29 without seconds.
    clock.advance(0.1);
    EXPECT_EQ(label(), QStringLiteral("00:29"));
    // 0.55 seconds in all, just past the half second the count takes, so the label must have
    // arrived at the rounded value.
    clock.advance(0.45);
    EXPECT_EQ(label(), QStringLiteral("00:30"));

    // Not in a mode whose main value is today's, nor with values of another type.
    for (const QVariantMap &info :
         {rounding, QVariantMap{{WDTimer::fromKey, 1740}, {WDTimer::toKey, 1800.0}}}) {
        prefs().setStatusBarLabelMode(info == rounding ? 1 : 0);
        const QString before = label();
        center.post(WDTimer::NotificationName::willRoundSession, nullptr, info);
        clock.advance(0.6);
        EXPECT_EQ(label(), before);
    }
}

TEST_F(StatusBarViewControllerTest, CountdownAndBlacklistShowInTheViewAndTheIcon)
{
    Task *counted = makeTask("Counted");
    counted->setColorId(0);
    Task *current = makeTask("Current");
    // The idle task and the counted task differ in colour, so the bar and the button can be traced
    // to the right one.
    current->setColorId(6);
    save();
    timer().setIdleWithTask(current);
    makeController();
    // Kept to show that the countdown changes the tray icon too, and not just the view.
    const QImage before = controller->iconImage();

    autoTracking.setCountdown(ATCountdownState::toStart, counted, 0.4f);
    StatusBarView *view = controller->view();
    EXPECT_EQ(view->startPauseButton()->state(), State::startCountdown);
    EXPECT_TRUE(view->progressBarIsVisible());
    EXPECT_FLOAT_EQ(view->progressBar()->progress(), 0.4f);
    EXPECT_EQ(view->progressBar()->barColor(), ColorSet::forColorId(0).baseColor)
            << "the countdown task's colour";
    EXPECT_EQ(controller->startPauseAction()->text(), QStringLiteral("Abort Countdown"));
    EXPECT_NE(controller->iconImage(), before);

    // Progress above 1 must not draw past the end of the bar, so 1.7 shows as a full one.
    autoTracking.setProgress(1.7f);
    EXPECT_FLOAT_EQ(view->progressBar()->progress(), 1.0f) << "clamped";

    autoTracking.setBlacklisted(true);
    EXPECT_TRUE(view->blacklistedMatchedIndicatorIsVisible());

    // During a countdown the menu action aborts instead of starting a session. The bar then goes,
    // the button returns to its paused state and the colour goes back from the counted task's to
    // the idle task's.
    controller->startPauseAction()->trigger();
    EXPECT_EQ(autoTracking.abortCount, 1);
    EXPECT_FALSE(view->progressBarIsVisible());
    EXPECT_EQ(view->startPauseButton()->state(), State::paused);
    EXPECT_EQ(controller->colorSet().baseColor, ColorSet::forColorId(6).baseColor);
}

TEST_F(StatusBarViewControllerTest, IconReadsHoursAndMinutesWhereThePanelDrawsNoLabel)
{
    Task *task = makeTask("Work");
    save();
    makeController();
    // No watcher at all: nothing draws a label, so by default the icon carries the time.
    EXPECT_TRUE(prefs().statusBarIconShowsDuration());
    timer().startSession(task, now() + -3900.0, false);
    // 3900 seconds are one hour and five minutes. The icon writes the hour without a leading zero,
    // unlike the label.
    EXPECT_EQ(controller->iconText(), QStringLiteral("1:05"));
    prefs().setStatusBarIconShowsDuration(false);
    EXPECT_EQ(controller->iconText(), QString());
    // Setting the preference, even to false, marks it as the user's choice, which a default worked
    // out from the panel leaves unmarked.
    EXPECT_TRUE(prefs().statusBarIconShowsDurationIsSet());
}

// --- Over D-Bus, against a watcher -------------------------------------------------------------

class StatusItemOverBusTest : public StatusBarViewControllerTest
{
protected:
    // Call this before the controller is made, so that the item finds a watcher to register with.
    // It returns nothing because a fatal assertion needs a void function.
    void startWatcher()
    {
        watcher = std::make_unique<FakeStatusNotifierWatcher>(host);
        ASSERT_TRUE(watcher->start());
    }

    // Needs a controller made by makeController(). The name comes from the item itself, as a panel
    // would learn it from the watcher.
    const QString &service() const
    {
        return controller->statusItem()->statusNotifierItem()->serviceName();
    }

    QDBusMessage call(const QString &method, const QVariantList &arguments)
    {
        return callPeer(host, service(), itemPath, itemInterface, method, arguments);
    }

    // Everything the item sent so far has reached the host.
    void settle()
    {
        // D-Bus keeps the order of messages between two peers, so the reply to this read arrives
        // after every signal the item sent before it. The value is of no interest. Processing
        // events then hands the signals to their receivers.
        peerProperty(host, service(), itemPath, itemInterface, QStringLiteral("Id"));
        QCoreApplication::processEvents();
    }

    // Declared in the derived fixture, so it is destroyed before the bus and the host connection
    // it uses.
    std::unique_ptr<FakeStatusNotifierWatcher> watcher;
};

TEST_F(StatusItemOverBusTest, ActivateTogglesTheWindowAndSecondaryActivateStartsThenPauses)
{
    startWatcher();
    Task *task = makeTask("Work");
    save();
    timer().setIdleWithTask(task);
    makeController();
    // Registration with the watcher is asynchronous; calls and signals have meaning once the item
    // has switched to this backend.
    ASSERT_TRUE(waitFor([&] {
        return controller->statusItem()->backend() == platform::StatusItem::Backend::StatusNotifier;
    }));

    EXPECT_EQ(call(QStringLiteral("Activate"), {700, 12}).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(window.windowOpen);
    // The anchor is centred on the click and begins below it, so a window placed against it does
    // not cover the point that was clicked.
    EXPECT_EQ(controller->windowAnchorRect().center().x(), 700);
    EXPECT_GT(controller->windowAnchorRect().top(), 12);
    call(QStringLiteral("Activate"), {700, 12});
    EXPECT_FALSE(window.windowOpen);

    call(QStringLiteral("SecondaryActivate"), {700, 12});
    ASSERT_TRUE(timer().isRunning());
    EXPECT_EQ(timer().currentTask(), task);
    clock.advance(5.0 + tickSlack);
    // Read from the host's side of the bus, so this checks the published property and not just the
    // controller's own text.
    EXPECT_EQ(
            peerProperty(host, service(), itemPath, itemInterface, QStringLiteral("XAyatanaLabel"))
                    .toString(),
            QStringLiteral("00:00:05"));
    call(QStringLiteral("SecondaryActivate"), {700, 12});
    EXPECT_FALSE(timer().isRunning());

    // While a prompt is up, neither click does anything.
    controller->setEnabled(false);
    // Window closed and timer stopped beforehand, and one call of each kind: a click that got
    // through would show, since no second one could undo it.
    call(QStringLiteral("Activate"), {700, 12});
    call(QStringLiteral("SecondaryActivate"), {700, 12});
    EXPECT_FALSE(window.windowOpen);
    EXPECT_FALSE(timer().isRunning());
}

TEST_F(StatusItemOverBusTest, ATickSendsOneSignalPerChangedPropertyAndRestSendsNothing)
{
    startWatcher();
    Task *task = makeTask("Work");
    save();
    prefs().setStatusBarIconShowsDuration(true);
    prefs().setStatusBarLabelShowSeconds(true);
    makeController();
    ASSERT_TRUE(waitFor([&] {
        return controller->statusItem()->backend() == platform::StatusItem::Backend::StatusNotifier;
    }));
    // With 58 seconds on the session, the next tick stays within the first minute and the one
    // after it crosses into the second.
    timer().startSession(task, now() + -58.0, false);
    SignalRecorder signals_(host, service(), itemPath, itemInterface,
                            {QStringLiteral("NewTitle"), QStringLiteral("NewIcon"),
                             QStringLiteral("NewToolTip"), QStringLiteral("NewStatus"),
                             QStringLiteral("XAyatanaNewLabel")});
    // Registration and the start of the session have sent signals of their own. They are waited
    // for and then dropped, so the counts below begin from nothing.
    settle();
    signals_.clear();

    // Within the minute: the label and the tool tip.
    clock.advance(1.0 + tickSlack);
    // At 59.01 seconds the label reads 00:00:59, but the icon's text is still 0:00, so NewIcon
    // must not be sent. The comparison also fixes the order of the signals.
    settle();
    EXPECT_EQ(signals_.members(),
              (QStringList{QStringLiteral("XAyatanaNewLabel"), QStringLiteral("NewToolTip")}));
    signals_.clear();

    // Into the next minute: the icon reads "0:01" now.
    clock.advance(1.0);
    // The slack from the previous step still holds, so a plain second brings the session to 60.01.
    settle();
    EXPECT_EQ(signals_.members(),
              (QStringList{QStringLiteral("XAyatanaNewLabel"), QStringLiteral("NewToolTip"),
                           QStringLiteral("NewIcon")}));
    signals_.clear();

    // Paused, time passes and nothing is sent.
    timer().pauseSession(now(), false);
    settle();
    signals_.clear();
    clock.advance(120.0);
    settle();
    EXPECT_TRUE(signals_.members().isEmpty()) << qPrintable(signals_.members().join(u','));
}

// A panel at twice the scale takes the 32-pixel picture (GNOME's 16 doubled): every published size
// is the icon drawn for its own pixels, not the 64-pixel one scaled down (soft text and edges), and
// it follows "Show hours and minutes in the tray icon" as the setting changes.
TEST_F(StatusItemOverBusTest, EveryIconSizeIsDrawnForItsPixelsAndFollowsTheHoursAndMinutesSetting)
{
    startWatcher();
    Task *task = makeTask("Work");
    save();
    prefs().setStatusBarIconShowsDuration(true);
    makeController();
    ASSERT_TRUE(waitFor([&] {
        return controller->statusItem()->backend() == platform::StatusItem::Backend::StatusNotifier;
    }));
    timer().startSession(task, now() + -3900.0, false);
    SignalRecorder signals_(host, service(), itemPath, itemInterface, {QStringLiteral("NewIcon")});
    settle();
    signals_.clear();

    const auto published = [&] {
        return qdbus_cast<platform::StatusNotifierIconPixmapList>(peerProperty(
                host, service(), itemPath, itemInterface, QStringLiteral("IconPixmap")));
    };
    // Puts an image through the same conversion as the published pixmaps, so the two can be
    // compared byte for byte.
    const auto pixelsOf = [](const QImage &image) {
        return platform::StatusNotifierIconPixmap::fromImage(image).bytes;
    };
    // The setting is already on before the loop, so the first case changes nothing and the other
    // two change it once each. The clock stands still, which leaves two NewIcon signals for the
    // whole loop.
    const struct
    {
        bool showsDuration;
        QString text;
    } cases[]
            = {{true, QStringLiteral("1:05")}, {false, QString()}, {true, QStringLiteral("1:05")}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.showsDuration);
        prefs().setStatusBarIconShowsDuration(c.showsDuration);
        settle();
        EXPECT_EQ(controller->iconText(), c.text);
        const auto pixmaps = published();
        QList<int> sizes;
        for (const platform::StatusNotifierIconPixmap &pixmap : pixmaps) {
            sizes << pixmap.width;
            EXPECT_EQ(pixmap.bytes, pixelsOf(controller->view()->itemIcon(pixmap.width, c.text)))
                    << pixmap.width << " pixels";
        }
        EXPECT_EQ(sizes, (QList<int>{16, 22, 24, 32, 48, 64}));
        // Index 3 is the 32-pixel picture. Scaling the 64-pixel one down has to give different
        // bytes, or the check of each size would not show that it was drawn separately.
        EXPECT_NE(pixmaps[3].bytes,
                  pixelsOf(controller->view()
                                   ->itemIcon(64, c.text)
                                   .scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    EXPECT_EQ(signals_.members().size(), 2) << "a new icon for each change of the setting";
}

// At a fresh start, until the panel's watcher has answered, nobody knows whether the panel draws
// the label: the icon the panel first reads carries no time. Then GNOME Shell's panel (which
// draws the label) keeps it without, KDE Plasma's (which draws none) gets "0:00".
TEST_F(StatusItemOverBusTest, TheFirstIconWaitsForThePanelBeforeCarryingTheTime)
{
    const struct
    {
        bool gnomeShell;
        QString settled;
    } cases[] = {{true, QString()}, {false, QStringLiteral("0:00")}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.gnomeShell);
        // As in a new process: no panel known yet, nothing stored.
        prefs().setStatusBarIconShowsDurationByDefault(false);
        // Owning this well-known name on the private bus makes the panel pass for GNOME Shell.
        // Without it the item takes the panel for one that draws no label.
        if (c.gnomeShell) {
            ASSERT_TRUE(host.registerService(QStringLiteral("org.gnome.Shell")));
        }
        startWatcher();
        makeController();
        // Read before any events are processed, so the watcher's answer cannot have been handled
        // yet.
        EXPECT_EQ(controller->iconText(), QString()) << "the watcher has not answered yet";
        ASSERT_TRUE(waitFor([&] {
            return controller->statusItem()->backend()
                    == platform::StatusItem::Backend::StatusNotifier;
        }));
        settle();
        EXPECT_EQ(controller->iconText(), c.settled);
        EXPECT_FALSE(prefs().statusBarIconShowsDurationIsSet()) << "a default, not a choice";
        // The item leaves before its watcher, and the name is given up last. The next case then
        // starts with no panel, and its bus no longer looks like GNOME Shell's.
        controller.reset();
        watcher.reset();
        if (c.gnomeShell)
            host.unregisterService(QStringLiteral("org.gnome.Shell"));
    }
}

// The same clicks reaching the application's timer window controller.
TEST_F(StatusItemOverBusTest, TheTimerWindowControllerAnswersTheClicks)
{
    startWatcher();
    Task *task = makeTask("Work");
    save();
    timer().setIdleWithTask(task);
    TimerWindowController windowController(app, &autoTracking);
    StatusBarViewController &item = *windowController._statusBarViewController;
    // This item belongs to the window controller and the fixture's own controller stays null, so
    // service() and call() cannot be used here.
    const QString name = item.statusItem()->statusNotifierItem()->serviceName();
    ASSERT_TRUE(waitFor([&] {
        return item.statusItem()->backend() == platform::StatusItem::Backend::StatusNotifier;
    }));
    const auto callItem = [&](const QString &method) {
        return callPeer(host, name, itemPath, itemInterface, method, {640, 10});
    };

    callItem(QStringLiteral("Activate"));
    EXPECT_TRUE(windowController.isWindowVisible());
    // The highlight has to follow the window in both directions, so it is checked with the window
    // open and again once it is closed.
    EXPECT_TRUE(item.view()->isHighlighted());
    callItem(QStringLiteral("Activate"));
    EXPECT_FALSE(windowController.isWindowVisible());
    EXPECT_FALSE(item.view()->isHighlighted());

    callItem(QStringLiteral("SecondaryActivate"));
    EXPECT_TRUE(timer().isRunning());
    callItem(QStringLiteral("SecondaryActivate"));
    EXPECT_FALSE(timer().isRunning());

    // While auto-tracking counts down to a start, the button aborts the countdown.
    autoTracking.setCountdown(ATCountdownState::toStart, task, 0.2f);
    // The timer is stopped, so treating this click as an ordinary toggle would start a session;
    // the last check rules that out.
    callItem(QStringLiteral("SecondaryActivate"));
    EXPECT_EQ(autoTracking.abortCount, 1);
    EXPECT_FALSE(timer().isRunning());
}

} // namespace
