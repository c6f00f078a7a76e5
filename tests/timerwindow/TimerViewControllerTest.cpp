#include "autotracking/MonitorFixture.h"

#include "model/DateUtil.h"
#include "model/TimeInterval.h"
#include "platform/ErrorPresentation.h"
#include "platform/store/FailingVfs.h"
#include "timerwindow/StartEndTimelineView.h"
#include "timerwindow/TimerStartPauseButton.h"
#include "timerwindow/TimerViewController.h"
#include "ui/BorderedTimeLabelButton.h"
#include "ui/CustomPathBar.h"
#include "ui/InlineDatePickerView.h"
#include "ui/LumoContainerButton.h"
#include "ui/LumoDatePicker.h"
#include "ui/LumoFlatButton.h"
#include "ui/LumoProgressBar.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "support/NameInk.h"
#include "support/TestEnvironment.h"

#include <cmath>

#include <functional>
#include <memory>
#include <optional>

using namespace autotracking::test;
using namespace Qt::StringLiterals;
using platform::Date;

namespace {

// The timer on a manual clock with the panel on screen, following it.
class TimerPanel : public MonitorFixture
{
protected:
    void SetUp() override
    {
        MonitorFixture::SetUp();
        previousPresenter = platform::setErrorPresenter([this](const platform::ErrorReport &error) {
            presented << error.localizedDescription;
        });
    }

    void TearDown() override
    {
        panel.reset();
        platform::setErrorPresenter(previousPresenter);
        storetest::FailingVfs::failWrites = false;
        storetest::FailingVfs::setDefault(false);
        MonitorFixture::TearDown();
    }

    TimerViewController &showPanel()
    {
        panel = std::make_unique<TimerViewController>(nullptr, monitor.get());
        panel->show();
        panel->activateWindow();
        QApplication::processEvents();
        return *panel;
    }

    QString shownName() const { return panel->_taskNameLabel->text(); }
    QString shownDuration() const { return panel->_timerMainLabel->text(); }
    StartPauseButtonState buttonState() const { return panel->_startPauseButton->state(); }

    // The user dials `date` into the open time field.
    void dial(Date date)
    {
        panel->_datePickerView->_datePicker()->setDateTime(date.toLocalQDateTime());
    }

    void pressKeyInPicker(int key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(panel->_datePickerView->_datePicker(), &event);
    }

    // Everything the panel changed has reached the store.
    bool saved() { return !context().hasChanges(); }

    std::unique_ptr<TimerViewController> panel;
    platform::ErrorPresenter previousPresenter;
    QStringList presented;
};

} // namespace

TEST_F(TimerPanel, FollowsTheTimerThroughStartPauseAndATaskChange)
{
    Folder *acme = makeFolder("Acme");
    Folder *clients = makeFolder("Clients", acme);
    Task *design = makeTask("Design", clients);
    Task *mail = makeTask("Mail");
    save();
    showPanel();

    EXPECT_EQ(shownName(), u"No task"_s);
    EXPECT_TRUE(panel->_breadcrumbPath->isHidden());
    EXPECT_EQ(buttonState(), StartPauseButtonState::paused);
    EXPECT_TRUE(panel->_infoButton->isHidden());
    EXPECT_TRUE(panel->_beginLabel->isHidden());
    EXPECT_TRUE(panel->_endLabel->isHidden());
    EXPECT_TRUE(panel->_timelineViewLeftEmpty.isActive());
    EXPECT_TRUE(panel->_timelineViewRightEmpty.isActive());
    EXPECT_FALSE(panel->_timelineViewLeft.isActive());
    EXPECT_TRUE(panel->_progressBar->isHidden());

    // Start: the task, its folders, the running look and the live duration.
    timer().startSession(design, now(), false);
    EXPECT_EQ(shownName(), u"Design"_s);
    EXPECT_EQ(panel->_breadcrumbPath->titles(), (QStringList{u"ACME"_s, u"CLIENTS"_s}));
    EXPECT_EQ(panel->_taskNameLabelYCenter.constant(), 9.0);
    EXPECT_EQ(buttonState(), StartPauseButtonState::running);
    EXPECT_FALSE(panel->_infoButton->isHidden());
    EXPECT_EQ(panel->_beginLabel->title(), TimerViewController::timeText(now()));
    EXPECT_EQ(panel->_endLabel->title(), u"NOW"_s);
    EXPECT_FALSE(panel->_endLabel->isEnabled());
    EXPECT_TRUE(panel->_timelineView->isRunning);
    EXPECT_TRUE(panel->_timelineViewLeft.isActive());
    EXPECT_FALSE(panel->_timelineViewLeftEmpty.isActive());
    EXPECT_EQ(shownDuration(), TimeInterval::timerDurationString(0));
    clock.advance(65.5);
    EXPECT_EQ(shownDuration(), TimeInterval::timerDurationString(65)) << "every tick shows";

    // Pause: the end shows and can be edited; the line goes solid.
    timer().pauseSession(now(), false);
    EXPECT_EQ(buttonState(), StartPauseButtonState::paused);
    EXPECT_EQ(panel->_endLabel->title(), TimerViewController::timeText(now()));
    EXPECT_TRUE(panel->_endLabel->isEnabled());
    EXPECT_FALSE(panel->_timelineView->isRunning);
    EXPECT_FALSE(panel->_infoButton->isHidden()) << "a paused session still has notes";

    // Start again from the button, then move the session to another task from the menu.
    panel->_onStartPauseClicked();
    ASSERT_TRUE(timer().isRunning());
    Session *session = timer().currentSession();
    panel->lastTaskSelectionMenu = panel->makeTaskSelectionMenu();
    const QList<QAction *> items = panel->lastTaskSelectionMenu->actions();
    ASSERT_EQ(items.size(), 4); // Acme, Clients, Design, Mail
    EXPECT_FALSE(items[0]->isEnabled()) << "folders are headings";
    EXPECT_TRUE(items[2]->isChecked()) << "the current task is checked";
    panel->taskSelected(items[3]);
    EXPECT_EQ(session->task(), mail);
    EXPECT_EQ(timer().currentTask(), mail);
    EXPECT_EQ(shownName(), u"Mail"_s);
    EXPECT_TRUE(panel->_breadcrumbPath->isHidden()) << "a top-level task has no path";
    EXPECT_EQ(panel->_taskNameLabelYCenter.constant(), 0.0);
    EXPECT_TRUE(saved());

    // Clicking the button while running pauses.
    panel->_onStartPauseClicked();
    EXPECT_FALSE(timer().isRunning());
}

// A name longer than the menu's 25 characters is cut there, before the character the cut would
// split: half an emoji showed as a box, a letter without its accent as another letter, and a
// family emoji as fewer people.
TEST_F(TimerPanel, TheTaskMenuCutsLongNamesAndIgnoresChoicesThatChangeNothing)
{
    const QString x23(23, u'x');
    const QString x24(24, u'x');
    const struct
    {
        const char *what;
        QString name;
        QString title;
    } cuts[] = {
            {"25 characters", QString(25, u'x'), QString(25, u'x')},
            {"26 characters", QString(26, u'x'), QString(25, u'x') + u"…"_s},
            {"an emoji's surrogate pair at the cut", x24 + u"🚀 launch"_s, x24 + u"…"_s},
            {"an accent after the 25th", x24 + u"e\u0301 more"_s, x24 + u"…"_s},
            {"a family emoji across the cut", x23 + u"👩\u200d👩\u200d👧 more"_s, x23 + u"…"_s},
            {"an emoji ending at the 25th", x23 + u"🚀 launch"_s, x23 + u"🚀…"_s},
            // Isolated: laid out right to left, its "…" at its left, where it is cut.
            {"a right-to-left name", u"مراجعة ميزانية البحث والتطوير للتخطيط الفصلي"_s,
             u"\u2068مراجعة ميزانية البحث والت…\u2069"_s},
            {"a right-to-left name that fits", u"מחקר ופיתוח"_s, u"\u2068מחקר ופיתוח\u2069"_s},
            {"a tab and line breaks", u"Plan\tthe\u2028review\u2029now"_s,
             u"Plan the review now"_s},
    };
    for (const auto &cut : cuts) {
        SCOPED_TRACE(cut.what);
        EXPECT_EQ(TimerViewController::menuTitle(cut.name), cut.title);
    }

    Task *report = makeTask("Report");
    Task *other = makeTask("Other");
    save();
    timer().setIdleWithTask(report);
    showPanel();
    panel->lastTaskSelectionMenu = panel->makeTaskSelectionMenu();
    panel->taskSelected(panel->lastTaskSelectionMenu->actions()[1]);
    EXPECT_EQ(timer().currentTask(), report) << "no session to move while idle";

    timer().startSession(report, now(), false);
    panel->lastTaskSelectionMenu = panel->makeTaskSelectionMenu();
    panel->taskSelected(panel->lastTaskSelectionMenu->actions()[0]);
    EXPECT_EQ(timer().currentSession()->task(), report) << "the current task again";
    QAction stranger;
    panel->taskSelected(&stranger);
    EXPECT_EQ(timer().currentSession()->task(), report) << "not an item of the menu";
    (void)other;
}

// The task menu writes every name as it is: an "&" in it is no keyboard shortcut. A folder
// "R&D budget" read "RD budget" with the D underlined, and Alt+D chose the task of such a name.
// A tab is written as a space: the menu showed what followed it apart, as the item's shortcut.
TEST_F(TimerPanel, TheTaskMenuWritesNamesWithAnAmpersandAsTheyAre)
{
    Folder *research = makeFolder("R&D budget");
    makeTask("Q&A with the team", research);
    makeTask("Planning\tand review");
    save();
    showPanel();
    const std::unique_ptr<QMenu> menu = panel->makeTaskSelectionMenu();
    QStringList shown;
    for (QAction *item : menu->actions()) {
        EXPECT_TRUE(QKeySequence::mnemonic(item->text()).isEmpty())
                << item->text().toStdString() << " has a shortcut";
        // A menu shows what follows a tab as the item's shortcut, at the menu's right edge.
        EXPECT_FALSE(item->text().contains(u'\t')) << item->text().toStdString();
        // What the menu shows: "&&" is one "&", a lone "&" marks the shortcut's letter.
        QString text = item->text().trimmed();
        shown << text.replace(u"&&"_s, u"\x01"_s).remove(u'&').replace(u'\x01', u'&');
    }
    EXPECT_EQ(shown.join(u" | "_s).toStdString(),
              "R&D budget | Q&A with the team | Planning and review");
}

// The task-name area of the panel takes the pointer's events for the name and the folders above
// it: what either cuts short with "…" shows whole in the area's tooltip, which stays empty while
// both show whole.
TEST_F(TimerPanel, WhatTheTaskAreaCutsShowsWholeInItsTooltip)
{
    const struct
    {
        const char *folder;
        const char *task;
        QString tip;
    } names[] = {
            {"Accounts won during the spring sales campaigns of the year and before", "Plan",
             u"ACCOUNTS WON DURING THE SPRING SALES CAMPAIGNS OF THE YEAR AND BEFORE\nPlan"_s},
            {"Acme", "Quarterly planning and budget review for the whole department and the board",
             u"ACME\nQuarterly planning and budget review for the whole department and the board"_s},
            {nullptr, "Quarterly planning and budget review for the whole department and the board",
             u"Quarterly planning and budget review for the whole department and the board"_s},
            {"<b>Acme</b> &amp; partners",
             "Quarterly planning <i>and</i> budget review for the whole department and the board",
             u"<B>ACME</B> &AMP; PARTNERS\nQuarterly planning <i>and</i> budget review for the "
             u"whole department and the board"_s},
            {"Acme", "Plan", QString()},
    };
    showPanel();
    panel->resize(323, TimerViewController::panelHeight);
    for (const auto &row : names) {
        SCOPED_TRACE(row.task);
        Task *task = makeTask(row.task, row.folder ? makeFolder(row.folder) : nullptr);
        save();
        timer().startSession(task, now(), false);
        EXPECT_EQ(toolTipAsShown(panel->_taskNameContainer->toolTip()).toStdString(),
                  row.tip.toStdString());
        timer().pauseSession(now(), false);
    }
}

// A name too long for the panel ends in "…", as the list's row writes it, instead of being cut
// off in the middle of a letter; a name that fits is drawn whole. What the label paints is
// compared with a plain label that holds the text the user should read.
TEST_F(TimerPanel, ALongTaskNameEndsInAnEllipsisAtNarrowWidths)
{
    Task *longOne = makeTask("Quarterly planning and budget review for the whole department");
    Task *shortOne = makeTask("Mail");
    save();
    showPanel();
    const auto picture = [](QLabel *label, const QString &text) {
        QLabel plain;
        plain.setFont(label->font());
        plain.setPalette(label->palette());
        plain.setText(text);
        plain.resize(label->size());
        QImage image(label->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        (text.isNull() ? label : &plain)->render(&image, {}, {}, QWidget::DrawChildren);
        return image;
    };
    for (const int width : {323, 400}) {
        panel->resize(width, TimerViewController::panelHeight);
        for (Task *task : {longOne, shortOne}) {
            SCOPED_TRACE(testing::Message() << task->name().toStdString() << " at " << width);
            timer().startSession(task, now(), false);
            QLabel *label = panel->_taskNameLabel;
            EXPECT_EQ(label->text(), task->name()) << "the label keeps the whole name";
            const QString expected = label->fontMetrics().elidedText(task->name(), Qt::ElideRight,
                                                                     label->contentsRect().width());
            EXPECT_EQ(expected.endsWith(u'…'), task == longOne);
            EXPECT_TRUE(picture(label, {}) == picture(label, expected))
                    << "the panel does not show " << expected.toStdString();
            timer().pauseSession(now(), false);
        }
    }
}

TEST_F(TimerPanel, TheDurationShrinksForHundredsOfHours)
{
    EXPECT_EQ(TimerViewController::durationFontSize(359999), 48.5);
    EXPECT_EQ(TimerViewController::durationFontSize(360000), 41.5);
    EXPECT_EQ(TimerViewController::durationFontSize(3600000), 37.0);
}

TEST_F(TimerPanel, RoundingCountsTheDurationUpInTwentySteps)
{
    showPanel();
    panel->handleWillRoundSession({{WDTimer::fromKey, 100.0}, {WDTimer::toKey, 300.0}});
    ASSERT_TRUE(panel->durationAnimator && panel->durationAnimator->isRunning());
    clock.advance(0.025);
    const QString first = shownDuration();
    EXPECT_NE(first, TimeInterval::timerDurationString(100));
    EXPECT_NE(first, TimeInterval::timerDurationString(300));
    clock.advance(0.5);
    EXPECT_EQ(shownDuration(), TimeInterval::timerDurationString(300));
    EXPECT_FALSE(panel->durationAnimator->isRunning());

    panel->handleWillRoundSession({{WDTimer::fromKey, 100.0}});
    EXPECT_FALSE(panel->durationAnimator->isRunning()) << "needs both values";
}

TEST_F(TimerPanel, ACountdownToAStartShowsItsTaskOrThePlaceholderAndCanBeAborted)
{
    trackedTask("Report", "report");
    trackedTask("Review", "report");
    monitor->start();
    showPanel();
    show("Quarterly report");
    ASSERT_EQ(monitor->countdownState(), ATCountdownState::toStart);
    ASSERT_EQ(monitor->countdownTask(), nullptr) << "two tasks match";

    EXPECT_EQ(shownName(), u"[Multiple tasks]"_s);
    EXPECT_FALSE(panel->_taskNameContainer->isEnabled());
    EXPECT_EQ(buttonState(), StartPauseButtonState::startCountdown);
    EXPECT_FALSE(panel->_progressBar->isHidden());
    EXPECT_TRUE(panel->countdownProgressObserverAdded);
    clock.advance(15);
    EXPECT_FLOAT_EQ(panel->_progressBar->progress(), monitor->countdownProgress());
    EXPECT_GT(panel->_progressBar->progress(), 0.0f);

    panel->_onStartPauseClicked();
    EXPECT_EQ(monitor->countdownState(), ATCountdownState::none);
    EXPECT_EQ(current(), nullptr) << "aborted, nothing started";
    EXPECT_EQ(shownName(), u"No task"_s);
    EXPECT_FALSE(panel->countdownProgressObserverAdded);
    clock.advance(1.0);
    EXPECT_TRUE(panel->_progressBar->isHidden()) << "faded out";
}

// A start asked for while an import's rows are written waits for them; the panel shows it as the
// start it will be, and its button, now Pause, takes it back.
TEST_F(TimerPanel, AStartThatWaitsShowsPauseAndItsButtonTakesItBack)
{
    Task *design = makeTask("Design");
    save();
    timer().setIdleWithTask(design);
    showPanel();
    std::optional<WDTimer::TrackingHold> importWritesItsRows(std::in_place,
                                                             WDTimer::TrackingHold::Held::starts);
    panel->_onStartPauseClicked();
    ASSERT_TRUE(timer().startWaits());
    EXPECT_EQ(buttonState(), StartPauseButtonState::running);

    panel->_onStartPauseClicked();
    EXPECT_FALSE(timer().startWaits());
    EXPECT_EQ(buttonState(), StartPauseButtonState::paused);

    // A row's start of another task shows that task, the one it will start.
    timer().requestStart(makeTask("Mail"), now());
    EXPECT_EQ(shownName(), u"Mail"_s);
    EXPECT_EQ(buttonState(), StartPauseButtonState::running);
    panel->_onStartPauseClicked();
    EXPECT_EQ(shownName(), u"Design"_s);
    importWritesItsRows.reset();
    EXPECT_FALSE(timer().isRunning()) << "the start taken back was done";
}

TEST_F(TimerPanel, ObservesOnlyWhileOnScreen)
{
    Task *report = makeTask("Report");
    save();
    showPanel();
    panel->hide();
    timer().startSession(report, now(), false);
    EXPECT_EQ(shownName(), u"No task"_s);
    panel->show();
    EXPECT_EQ(shownName(), u"Report"_s) << "everything is read again on showing";
}

// --- Begin and end ----------------------------------------------------------------------------

TEST_F(TimerPanel, AFutureBeginOfARunningSessionIsRefusedWithAShake)
{
    Task *report = makeTask("Report");
    save();
    timer().startSession(report, now() + -3600, false);
    Session *session = timer().currentSession();
    const Date begun = *session->begin();
    showPanel();

    panel->beginEditingBegin();
    EXPECT_EQ(panel->dateEditingMode(), DateEditingMode::begin);
    EXPECT_TRUE(panel->_datePickerView->isShown());
    EXPECT_TRUE(panel->_beginLabel->isHidden());

    dial(now() + 600);
    EXPECT_EQ(session->begin(), begun) << "a future begin is not applied live";
    pressKeyInPicker(Qt::Key_Return);
    EXPECT_TRUE(panel->_datePickerView->isShown()) << "refused";
    EXPECT_TRUE(panel->_datePickerView->shakeAnimation().isRunning());
    EXPECT_EQ(panel->_datePickerView->_datePicker()->refusal(),
              u"The session cannot begin in the future."_s);

    dial(now() + -1800);
    EXPECT_EQ(session->begin(), now() + -1800) << "applied at once";
    EXPECT_EQ(shownDuration(), TimeInterval::timerDurationString(1800));
    EXPECT_TRUE(saved());
    pressKeyInPicker(Qt::Key_Return);
    EXPECT_FALSE(panel->_datePickerView->isShown());
    EXPECT_FALSE(panel->_beginLabel->isHidden());
    EXPECT_EQ(panel->_beginLabel->title(), TimerViewController::timeText(now() + -1800));
    EXPECT_EQ(panel->dateEditingMode(), DateEditingMode::none);
    EXPECT_EQ(panel->dateEditingMode2, DateEditingMode::none);
}

// A begin after the end, or an end before the begin, would leave nothing of the session: both
// are refused with the reason, live and on Return, and the session stays as it was.
TEST_F(TimerPanel, EditingAStoppedSessionKeepsBeginAndEndInOrder)
{
    struct Case
    {
        const char *what;
        DateEditingMode mode;
        double dialled; // seconds from the session's begin; the session lasts 3600 s
        double begin;
        double end;
        const char16_t *refusal;
    };
    const Case cases[] = {
            {"a begin within the session", DateEditingMode::begin, 600, 600, 3600, nullptr},
            {"a begin at the end", DateEditingMode::begin, 3600, 3600, 3600, nullptr},
            {"a begin after the end", DateEditingMode::begin, 5400, 0, 3600,
             u"The session cannot begin after it ends."},
            {"an end before the begin", DateEditingMode::end, -1200, 0, 3600,
             u"The session cannot end before it begins."},
            {"an end later", DateEditingMode::end, 7200, 0, 7200, nullptr},
    };
    Task *report = makeTask("Report");
    save();
    showPanel();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Date begin = now() + -7200;
        timer().startSession(report, begin, false);
        timer().pauseSession(begin + 3600, false);
        Session *session = timer().currentSession();
        ASSERT_EQ(session->end(), begin + 3600);
        if (c.mode == DateEditingMode::begin)
            panel->beginEditingBegin();
        else
            panel->beginEditingEnd();
        dial(begin + c.dialled);
        EXPECT_EQ(session->begin(), begin + c.begin) << "live";
        EXPECT_EQ(session->end(), begin + c.end) << "live";
        pressKeyInPicker(Qt::Key_Return);
        EXPECT_EQ(panel->_datePickerView->isShown(), c.refusal != nullptr);
        EXPECT_EQ(panel->_datePickerView->_datePicker()->refusal(),
                  c.refusal ? QString::fromUtf16(c.refusal) : QString());
        EXPECT_EQ(panel->_datePickerView->shakeAnimation().isRunning(), c.refusal != nullptr);
        if (c.refusal)
            pressKeyInPicker(Qt::Key_Escape);
        EXPECT_EQ(session->begin(), begin + c.begin);
        EXPECT_EQ(session->end(), begin + c.end);
        EXPECT_TRUE(saved());
        clock.advance(7200);
    }
}

TEST_F(TimerPanel, EscapePutsBackTheTimeFromBeforeTheEdit)
{
    Task *report = makeTask("Report");
    save();
    const Date begin = now() + -7200;
    timer().startSession(report, begin, false);
    timer().pauseSession(begin + 3600, false);
    Session *session = timer().currentSession();
    showPanel();

    panel->beginEditingEnd();
    dial(begin + 1800);
    dial(begin + 1200);
    ASSERT_EQ(session->end(), begin + 1200);
    ASSERT_TRUE(saved()) << "live changes are saved";

    pressKeyInPicker(Qt::Key_Escape);
    EXPECT_FALSE(panel->_datePickerView->isShown());
    EXPECT_FALSE(panel->_endLabel->isHidden());
    EXPECT_EQ(session->begin(), begin);
    EXPECT_EQ(session->end(), begin + 3600);
    EXPECT_TRUE(saved()) << "the restored time is saved";
    EXPECT_EQ(panel->_endLabel->title(), TimerViewController::timeText(begin + 3600));
}

// Escape takes back only the time the user edited, and only while the session is in the state
// the edit began in: a running session paused meanwhile (auto-tracking, the shortcut, the tray)
// keeps its end, and a time written since by something else stays.
TEST_F(TimerPanel, EscapeTakesBackOnlyWhatTheEditChanged)
{
    Task *report = makeTask("Report");
    save();
    showPanel();
    const struct
    {
        const char *what;
        bool running;
        // What happens while the begin is edited.
        std::function<void(Session &)> meanwhile;
        double begin; // seconds from the session's first begin
        std::optional<double> end;
    } cases[] = {
            {"a running session, nothing meanwhile", true, [](Session &) {}, 0, std::nullopt},
            {"a running session paused meanwhile", true,
             [this](Session &) { timer().pauseSession(now(), false); }, -1800, 3600},
            {"a stopped session whose end moved meanwhile", false,
             [this](Session &s) {
                 s.setEnd(*s.end() + 600);
                 save();
             },
             0, 4200},
            {"a stopped session whose begin was written meanwhile", false,
             [this](Session &s) {
                 s.setBegin(*s.begin() + 60);
                 save();
             },
             -1740, 3600},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Date begin = now() + -3600;
        Session *session = timer().startSession(report, begin, false);
        if (!c.running)
            timer().pauseSession(now(), false);
        panel->beginEditingBegin();
        dial(begin + -1800);
        ASSERT_EQ(session->begin(), begin + -1800);
        c.meanwhile(*session);
        pressKeyInPicker(Qt::Key_Escape);
        EXPECT_FALSE(panel->_datePickerView->isShown());
        EXPECT_EQ(session->begin(), begin + c.begin);
        EXPECT_EQ(session->end(), c.end ? std::optional<Date>(begin + *c.end) : std::nullopt);
        EXPECT_TRUE(saved());
        if (timer().isRunning())
            timer().pauseSession(now(), false);
        clock.advance(7200);
    }
}

// The window closing (another window became active) is a click elsewhere: the dialled time
// stays. A value the picker refuses leaves what was applied before it.
TEST_F(TimerPanel, ThePanelGoingKeepsTheDialledTime)
{
    Task *report = makeTask("Report");
    save();
    const Date begin = now() + -7200;
    timer().startSession(report, begin, false);
    timer().pauseSession(begin + 3600, false);
    Session *session = timer().currentSession();
    showPanel();

    panel->beginEditingBegin();
    dial(begin + 60);
    panel->hide();
    EXPECT_FALSE(panel->_datePickerView->isShown());
    EXPECT_EQ(session->begin(), begin + 60);
    EXPECT_TRUE(saved());

    // A running session whose begin is dialled into the future: that value never applies.
    Session *running = timer().startSession(report, now() + -600, false);
    panel->show();
    panel->beginEditingBegin();
    dial(now() + -300);
    dial(now() + 600);
    panel->hide();
    EXPECT_FALSE(panel->_datePickerView->isShown());
    EXPECT_EQ(running->begin(), now() + -300);
    EXPECT_TRUE(saved());
    panel->show();
    EXPECT_FALSE(panel->_beginLabel->isHidden());
}

// Escape takes back the edit of the session whose time was clicked, even when another session
// has become current meanwhile, and nothing at all when that session is gone.
TEST_F(TimerPanel, EscapeTakesBackOnlyTheEditedSession)
{
    Task *report = makeTask("Report");
    Task *mail = makeTask("Mail");
    save();
    const Date begin = now() + -7200;
    timer().startSession(report, begin, false);
    timer().pauseSession(begin + 3600, false);
    Session *edited = timer().currentSession();
    showPanel();

    panel->beginEditingEnd();
    dial(begin + 1800);
    ASSERT_EQ(edited->end(), begin + 1800);
    Session *other = timer().startSession(mail, now(), false);
    ASSERT_NE(other, edited);
    dial(begin + 1200);
    EXPECT_EQ(edited->end(), begin + 1200) << "the dial still edits the clicked session";
    pressKeyInPicker(Qt::Key_Escape);
    EXPECT_EQ(edited->begin(), begin);
    EXPECT_EQ(edited->end(), begin + 3600);
    EXPECT_EQ(other->begin(), now());
    EXPECT_FALSE(other->end());
    EXPECT_TRUE(saved());

    // The edited session deleted meanwhile: Escape changes nothing.
    timer().pauseSession(now() + 3000, false);
    Session *gone = timer().currentSession();
    ASSERT_EQ(gone, other);
    panel->beginEditingBegin();
    dial(now() + 1000);
    Session *third = timer().startSession(report, now() + 3600, false);
    context().deleteObject(gone);
    save();
    pressKeyInPicker(Qt::Key_Escape);
    EXPECT_FALSE(panel->_datePickerView->isShown());
    EXPECT_EQ(third->begin(), now() + 3600);
    EXPECT_FALSE(third->end());
    EXPECT_TRUE(saved());
}

// The line runs from the begin's time to the end's: each label is as wide as its time.
TEST_F(TimerPanel, TheLineJoinsTheTwoTimes)
{
    Task *report = makeTask("Report");
    save();
    const Date begin = now() + -7200;
    timer().startSession(report, begin, false);
    timer().pauseSession(begin + 3600, false);
    showPanel();
    for (const BorderedTimeLabelButton *label : {panel->_beginLabel, panel->_endLabel}) {
        const double text = QFontMetricsF(label->font()).horizontalAdvance(label->title());
        EXPECT_LE(label->width(), std::ceil(text + BorderedTimeLabelButton::titleInset));
        EXPECT_GE(label->width(), text);
    }
    const QRect line = panel->_timelineView->geometry();
    EXPECT_EQ(line.left(), panel->_beginLabel->geometry().right() + 1 + 6);
    EXPECT_EQ(line.right() + 1, panel->_endLabel->x() - 6);
    EXPECT_EQ(panel->_endLabel->geometry().right() + 1, panel->_startPauseButton->x() - 12)
            << "the end stays at the row's right";
}

// A click on a time selects the time, where the label's text was, and a typed time replaces it
// (also a 24-hour time on a 12-hour clock). The field writes dates as the rest of the
// application does, the year with four digits.
TEST_F(TimerPanel, ATypedTimeGoesIntoTheTime)
{
    Task *report = makeTask("Report");
    save();
    const Date begin = now() + -7200;
    timer().startSession(report, begin, false);
    timer().pauseSession(begin + 3600, false);
    Session *session = timer().currentSession();
    showPanel();
    EXPECT_EQ(panel->_endLabel->title(), DateUtil::timeString(begin + 3600));

    const QDate day = (begin + 3600).toLocalQDateTime().date();
    const struct
    {
        const char *typed;
        bool editBegin;
        QTime time;
    } cases[] = {{"20:15", false, QTime(20, 15)},
                 {"1945", false, QTime(19, 45)},
                 {"18:05", true, QTime(18, 5)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        BorderedTimeLabelButton *label = c.editBegin ? panel->_beginLabel : panel->_endLabel;
        const QPoint textAt = TimerViewController::titleOrigin(*label);
        c.editBegin ? panel->beginEditingBegin() : panel->beginEditingEnd();
        LumoDatePicker *picker = panel->_datePickerView->_datePicker();
        ASSERT_TRUE(panel->_datePickerView->isShown());
        auto *field = picker->findChild<QLineEdit *>();
        ASSERT_TRUE(field);
        EXPECT_EQ(field->selectedText(),
                  DateUtil::timeString(*(c.editBegin ? session->begin() : session->end())))
                << "the time is selected, to be typed over";
        EXPECT_TRUE(picker->text().contains(QString::number(day.year())))
                << picker->text().toStdString();
        EXPECT_NEAR(panel->_datePickerView->x() + panel->_datePickerView->timeFieldOffset(),
                    textAt.x(), 1);
        QTest::keyClicks(picker, QString::fromLatin1(c.typed));
        pressKeyInPicker(Qt::Key_Return);
        EXPECT_FALSE(panel->_datePickerView->isShown());
        const Date expected = Date::fromQDateTime(QDateTime(day, c.time));
        EXPECT_EQ(c.editBegin ? session->begin() : session->end(), expected);
        EXPECT_TRUE(saved());
    }
}

// A time is typed whole, as the user writes it, on either clock and in a 12-hour and a 24-hour
// locale alike; the field shows its whole date. What cannot be taken is refused with the reason,
// and the session stays as it was.
TEST_F(TimerPanel, ATypedTimeIsTakenWholeInEveryLocale)
{
    Task *report = makeTask("Report");
    save();
    const QDate day = (now() + -2 * 86400).toLocalQDateTime().date();
    const auto at = [&](int hour, int minute) {
        return Date::fromQDateTime(QDateTime(day, QTime(hour, minute)));
    };
    timer().startSession(report, at(8, 0), false);
    timer().pauseSession(at(22, 0), false);
    Session *session = timer().currentSession();
    const struct
    {
        const char *locale;
        const char *typed;
        QTime begin;
        const char16_t *refusal;
    } cases[] = {
            {"en_US.UTF-8", "20:15", QTime(20, 15), nullptr},
            {"en_US.UTF-8", "8:15 pm", QTime(20, 15), nullptr},
            {"en_US.UTF-8", "8:15p", QTime(20, 15), nullptr},
            {"en_US.UTF-8", "9:05 am", QTime(9, 5), nullptr},
            {"en_GB.UTF-8", "20:15", QTime(20, 15), nullptr},
            {"en_GB.UTF-8", "8:15 pm", QTime(20, 15), nullptr},
            {"en_GB.UTF-8", "23:15", {}, u"The session cannot begin after it ends."},
            {"en_US.UTF-8", "10:75", {}, u"“10:75” is not a date or a time."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " <- " + c.typed);
        tikora::test::ScopedEnvironment locale("LC_ALL", c.locale);
        panel.reset();
        showPanel();
        session->setBegin(at(8, 0));
        save();
        panel->beginEditingBegin();
        LumoDatePicker *picker = panel->_datePickerView->_datePicker();
        ASSERT_TRUE(panel->_datePickerView->isShown());
        EXPECT_GE(picker->width(), picker->fontMetrics().horizontalAdvance(picker->text()))
                << "the date is not cut off: " << picker->text().toStdString();
        QTest::keyClicks(picker, QString::fromUtf8(c.typed));
        EXPECT_EQ(session->begin(), at(8, 0)) << "nothing is taken while typing";
        pressKeyInPicker(Qt::Key_Return);
        EXPECT_EQ(panel->_datePickerView->isShown(), c.refusal != nullptr);
        if (c.refusal) {
            EXPECT_TRUE(picker->refusal().startsWith(QString::fromUtf16(c.refusal)))
                    << picker->refusal().toStdString();
            EXPECT_TRUE(panel->_datePickerView->shakeAnimation().isRunning());
            EXPECT_EQ(session->begin(), at(8, 0));
            pressKeyInPicker(Qt::Key_Escape);
            EXPECT_FALSE(panel->_datePickerView->isShown());
        } else {
            EXPECT_EQ(session->begin(), Date::fromQDateTime(QDateTime(day, c.begin)));
        }
        EXPECT_EQ(session->begin(),
                  c.refusal ? at(8, 0) : Date::fromQDateTime(QDateTime(day, c.begin)));
        EXPECT_EQ(session->end(), at(22, 0));
        EXPECT_TRUE(saved());
    }
}

TEST_F(TimerPanel, ClicksThatCannotEditDoNothing)
{
    Task *report = makeTask("Report");
    save();
    showPanel();
    panel->beginEditingBegin();
    EXPECT_FALSE(panel->_datePickerView->isShown()) << "no session";
    timer().startSession(report, now(), false);
    panel->beginEditingEnd();
    EXPECT_FALSE(panel->_datePickerView->isShown()) << "a running session has no end to edit";
}

TEST_F(TimerPanel, AnEditThatCannotBeSavedIsReported)
{
    Task *report = makeTask("Report");
    save();
    const QString uri = report->objectID().uriRepresentation();
    monitor.reset();
    closeStore();
    storetest::FailingVfs::setDefault(true);
    openStore();
    makeMonitor();
    report = static_cast<Task *>(context().objectForURI(uri));
    ASSERT_TRUE(report);
    timer().startSession(report, now() + -3600, false);
    showPanel();

    storetest::FailingVfs::failWrites = true;
    panel->beginEditingBegin();
    dial(now() + -1800);
    ASSERT_EQ(presented.size(), 1) << "the failed save is shown to the user";
    EXPECT_EQ(timer().currentSession()->begin(), now() + -1800) << "the change is kept";

    EXPECT_FALSE(saved());
    storetest::FailingVfs::failWrites = false;
    pressKeyInPicker(Qt::Key_Return);
    EXPECT_TRUE(saved()) << "saved by the next save";
}
