// What the user types into the application's fields, typed as the user does: xdotool on the
// display of the application delegate launched in this process, so every key comes from the X
// server (a ":" as Shift and then the colon, each with its release) and takes the way a real key
// takes through Qt, on Xvfb with openbox. Each kind of field the user types into is here once:
// times and dates, the rate, a name, notes and a shortcut.
#include "InAppFixture.h"

#include "platform/desktop/XClient.h"
#include "platform/desktop/XServer.h"

#include "app/AppDelegate.h"
#include "app/ShortcutsPrefsViewController.h"
#include "app/WindowController.h"
#include "engine/reports/ReportScope.h"
#include "engine/reports/ReportScopeType.h"
#include "engine/timer/WDTimer.h"
#include "model/CoreDataManager.h"
#include "model/Session.h"
#include "model/Task.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/KeyboardShortcut.h"
#include "platform/desktop/ShortcutRecorder.h"
#include "platform/store/Context.h"
#include "reports/ReportsWindowController.h"
#include "sessions/SessionEditViewController.h"
#include "support/TestEnvironment.h"
#include "tasks/HourlyRateChangeOptionsViewController.h"
#include "tasks/TaskEditViewController.h"
#include "timerwindow/AllTaskListViewController.h"
#include "timerwindow/TimerViewController.h"
#include "timerwindow/TimerWindowController.h"
#include "ui/BorderedTimeLabelButton.h"
#include "ui/CalendarDatePickerViewController.h"
#include "ui/DateRangePickerViewController.h"
#include "ui/DateTimeField.h"
#include "ui/InlineDatePickerView.h"
#include "ui/LumoContainerButton.h"
#include "ui/LumoDatePicker.h"
#include "ui/Popover.h"
#include "ui/TabViewController.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;
using namespace tikora::test;
using platform::Date;

namespace {

const QDate typingDay(2026, 12, 16);

Date typedAt(QDate day, int hour, int minute)
{
    return Date::fromQDateTime(QDateTime(day, QTime(hour, minute)));
}

// What the user sees of a date field's text: the room its line edit draws in (inside its
// margins and the two pixels it keeps on either side) against the text in the line edit's font.
// A text wider than that room is scrolled and loses its last characters.
struct TextRoom
{
    double room = 0;
    double text = 0;
};

TextRoom textRoom(const QDateTimeEdit &field)
{
    const QLineEdit *edit = field.findChild<QLineEdit *>();
    if (!edit)
        return {};
    const QRect contents = edit->contentsRect().marginsRemoved(edit->textMargins());
    return {double(contents.width() - 4),
            QFontMetricsF(edit->font()).horizontalAdvance(edit->text())};
}

class TypedInputOnDisplay : public InAppFixture
{
protected:
    // The rest of the test runs in a child on an X server with openbox, at `scale` times the
    // size: true there, false here (where the child's outcome has been checked).
    bool runOnDisplay(int scale = 1)
    {
        std::unique_ptr<ScopedEnvironment> scaled;
        if (scale != 1 && !XServer::isChild())
            scaled = std::make_unique<ScopedEnvironment>("QT_SCALE_FACTOR",
                                                         QByteArray::number(scale));
        if (XServer::runCurrentTestInChild(
                    {.windowManager = true, .width = 1280 * scale, .height = 800 * scale}))
            return false;
        x = std::make_unique<XClient>(qEnvironmentVariable("DISPLAY"));
        EXPECT_TRUE(x->isConnected());
        return x->isConnected();
    }

    Task *makeTask(const char *name)
    {
        auto *task = context().insert<Task>();
        task->setName(QString::fromUtf8(name));
        delegate->coreDataManager()->saveChanges();
        return task;
    }

    Session *addSession(Task *task, Date begin, Date end)
    {
        auto *session = context().insert<Session>();
        session->setBegin(begin);
        session->setEnd(end);
        session->setOriginalEnd(end);
        session->setConfirmedDuration(end - begin);
        session->setTask(task);
        delegate->coreDataManager()->saveChanges();
        return session;
    }

    bool saved() { return !context().hasChanges(); }
    std::size_t sessionCount() { return context().fetch(Session::fetchRequest()).size(); }

    // xdotool on this display, as a keyboard types: every character a key press of its own,
    // with Shift held for those that need it.
    static bool xdotool(const QStringList &arguments)
    {
        QProcess process;
        process.start(u"xdotool"_s, arguments);
        return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit
                && process.exitCode() == 0;
    }
    static bool type(const QString &text)
    {
        return xdotool({u"type"_s, u"--delay"_s, u"30"_s, u"--"_s, text});
    }
    static bool press(const QString &keys)
    {
        return xdotool({u"key"_s, u"--delay"_s, u"30"_s, keys});
    }

    // A click in the middle of `widget` (or at `at` in it), in the display's pixels, once Qt
    // maps the widget's window to where the X server has it. Qt maps a window through the
    // place it last heard of (at 2x through its platform window's, which may lag behind the
    // window's own geometry): a new window that was just moved maps for a moment to where it
    // stood before, and a click at a place read then lands beside the window.
    void click(QWidget *widget, std::optional<QPoint> at = std::nullopt)
    {
        const double scale = widget->devicePixelRatioF();
        const auto onDisplay = [scale](QPoint global) {
            return QPoint(int(std::lround(global.x() * scale)),
                          int(std::lround(global.y() * scale)));
        };
        QWidget *window = widget->window();
        EXPECT_TRUE(waitUntil([&] {
            return onDisplay(window->mapToGlobal(QPoint(0, 0)))
                    == x->geometry(xcb_window_t(window->winId())).topLeft();
        })) << "Qt maps the window elsewhere than the X server has it";
        const QPoint global = widget->mapToGlobal(at.value_or(widget->rect().center()));
        const QPoint point = onDisplay(global);
        x->click(point.x(), point.y());
    }

    // The window of `widget` shows, is mapped and has the keyboard (a popover has it as the
    // popup on top, its window stays the active one).
    static bool active(QWidget *widget)
    {
        QWidget *window = widget->window();
        return window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed()
                && (QApplication::activeWindow() == window
                    || QApplication::activePopupWidget() == window);
    }

    // Clicks `field` and waits until it has the keyboard.
    bool focusByClick(QWidget *field)
    {
        click(field);
        return waitUntil([&] { return field->hasFocus(); });
    }

    platform::ManualClock clock{typedAt(typingDay, 23, 30)};
    std::unique_ptr<XClient> x;
};

// One typed text and the time it stands for on the typing day; no time: refused.
struct TypedTime
{
    const char *typed;
    int hour = -1;
    int minute = 0;
};

// The timer panel's begin and end, typed over on the display as a user does, in a 12-hour and a
// 24-hour locale, at 1x and 2x: the field shows its whole text, each typed value is the one the
// session keeps and saves, and the running session runs on through every edit of its begin.
class TimerPanelTyping : public TypedInputOnDisplay,
                         public ::testing::WithParamInterface<std::tuple<const char *, int>>
{
};

TEST_P(TimerPanelTyping, TypedBeginsAndEndsAreTheSessionsTimes)
{
    const auto [locale, scale] = GetParam();
    if (!runOnDisplay(scale))
        return;
    ScopedEnvironment language("LC_ALL", locale);
    launch();
    const bool british = QByteArray(locale).startsWith("en_GB");
    Task *task = makeTask("Report");
    WDTimer &timer = WDTimer::shared();
    timer.startSession(task, typedAt(typingDay, 8, 0), false);
    Session *session = timer.currentSession();
    ASSERT_NE(session, nullptr);

    TimerWindowController &controller = *delegate->popupController();
    controller.showWindow();
    TimerViewController &panel = *controller._timerViewController;
    ASSERT_TRUE(waitUntil([&] { return active(panel._beginLabel); }));
    InlineDatePickerView &inlinePicker = *panel._datePickerView;
    LumoDatePicker &field = *inlinePicker._datePicker();

    const TypedTime typed[] = {{"10:30", 10, 30},
                               {"20:15", 20, 15},
                               {"8:15 pm", 20, 15},
                               {british ? "16/12/2026 9:05" : "12/16/2026 9:05", 9, 5},
                               {"10:75"}};
    const auto edit = [&](BorderedTimeLabelButton *label, const TypedTime &c, bool begin) {
        SCOPED_TRACE(std::string(begin ? "begin <- " : "end <- ") + c.typed);
        session->setBegin(typedAt(typingDay, 8, 0));
        if (!begin)
            session->setEnd(typedAt(typingDay, 23, 0));
        delegate->coreDataManager()->saveChanges();
        const Date before = begin ? *session->begin() : *session->end();
        ASSERT_TRUE(waitUntil([&] { return label->isVisible() && label->isEnabled(); }));
        click(label);
        ASSERT_TRUE(waitUntil([&] { return inlinePicker.isShown() && field.hasFocus(); }));
        const TextRoom shown = textRoom(field);
        EXPECT_GE(shown.room, std::ceil(shown.text))
                << "the field cuts its text: " << field.text().toStdString();
        ASSERT_TRUE(type(QString::fromUtf8(c.typed)));
        ASSERT_TRUE(press(u"Return"_s));
        if (c.hour < 0) {
            ASSERT_TRUE(waitUntil([&] { return !field.refusal().isEmpty(); }));
            EXPECT_TRUE(inlinePicker.isShown());
            ASSERT_TRUE(press(u"Escape"_s));
            ASSERT_TRUE(waitUntil([&] { return !inlinePicker.isShown(); }));
            EXPECT_EQ(begin ? *session->begin() : *session->end(), before);
        } else {
            const Date expected = typedAt(typingDay, c.hour, c.minute);
            EXPECT_TRUE(waitUntil([&] {
                return (begin ? session->begin() : session->end()) == expected
                        && !inlinePicker.isShown();
            })) << (begin ? *session->begin() : *session->end()).secondsSince1970();
        }
        EXPECT_TRUE(saved());
        EXPECT_EQ(timer.currentSession(), session);
        EXPECT_EQ(sessionCount(), 1u);
    };
    for (const TypedTime &c : typed) {
        edit(panel._beginLabel, c, true);
        EXPECT_TRUE(timer.isRunning()) << "the running session goes on";
    }
    timer.pauseSession(typedAt(typingDay, 23, 0), false);
    for (const TypedTime &c : typed)
        edit(panel._endLabel, c, false);
    EXPECT_EQ(*session->begin(), typedAt(typingDay, 8, 0));
}

INSTANTIATE_TEST_SUITE_P(LocalesAndScales, TimerPanelTyping,
                         ::testing::Values(std::make_tuple("en_US.UTF-8", 1),
                                           std::make_tuple("en_GB.UTF-8", 2)));

// A session of its own through "New Session", begin and end typed with a session running on
// another task: the editor creates the session as typed, with the notes typed, and the running
// session goes on.
TEST_F(TypedInputOnDisplay, TheSessionEditorTakesTypedBeginsEndsAndNotes)
{
    if (!runOnDisplay())
        return;
    ScopedEnvironment language("LC_ALL", "en_US.UTF-8");
    launch();
    Task *running = makeTask("Running");
    Task *task = makeTask("Client work");
    WDTimer &timer = WDTimer::shared();
    timer.startSession(running, typedAt(typingDay, 22, 0), false);
    Session *current = timer.currentSession();
    TimerWindowController &controller = *delegate->popupController();
    controller.showWindow();
    AllTaskListViewController &all = *controller._allTaskListViewController;
    ASSERT_TRUE(waitUntil([&] { return active(controller._timerViewController); }));

    const struct
    {
        const char *begin;
        const char *end;
        const char *notes;
        Date expectedBegin;
        Date expectedEnd;
    } cases[] = {
            {"10:30", "8:15 pm", "Call with Ana: the offer", typedAt(typingDay, 10, 30),
             typedAt(typingDay, 20, 15)},
            {"12/16/2026 9:05", "20:15", "Review", typedAt(typingDay, 9, 5),
             typedAt(typingDay, 20, 15)},
    };
    std::size_t made = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.begin) + " - " + c.end);
        all.selectNode(task);
        all.menuNeedsUpdate();
        QAction *newSession = all.menuAction(u"newSession:"_s);
        ASSERT_NE(newSession, nullptr);
        newSession->trigger();
        Popover *opened = all.lastOpenedPopover();
        ASSERT_TRUE(opened);
        QPointer<Popover> popover = opened;
        auto *editor = qobject_cast<SessionEditViewController *>(opened->contentViewController());
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(waitUntil([&] { return !popover || active(popover); }));
        ASSERT_TRUE(popover) << "the editor went away";

        ASSERT_TRUE(focusByClick(editor->beginDatePicker()));
        ASSERT_TRUE(type(QString::fromUtf8(c.begin)));
        ASSERT_TRUE(press(u"Tab"_s));
        ASSERT_TRUE(focusByClick(editor->endDatePicker()));
        ASSERT_TRUE(type(QString::fromUtf8(c.end)));
        ASSERT_TRUE(press(u"Tab"_s));
        ASSERT_TRUE(focusByClick(editor->notesField()));
        ASSERT_TRUE(type(QString::fromUtf8(c.notes)));
        ASSERT_TRUE(waitUntil([&] {
            return editor->notesField()->toPlainText() == QString::fromUtf8(c.notes);
        })) << editor->notesField()->toPlainText().toStdString();
        EXPECT_EQ(editor->beginDatePicker()->dateValue(), c.expectedBegin)
                << editor->beginDatePicker()->text().toStdString();
        EXPECT_EQ(editor->endDatePicker()->dateValue(), c.expectedEnd)
                << editor->endDatePicker()->text().toStdString();
        click(editor->createButton());
        ASSERT_TRUE(waitUntil([&] { return sessionCount() == made + 1; }));
        ++made;

        Session *createdSession = nullptr;
        for (Session *s : context().fetch(Session::fetchRequest()))
            if (s->task() == task && s->notes() == QString::fromUtf8(c.notes))
                createdSession = s;
        ASSERT_NE(createdSession, nullptr);
        EXPECT_EQ(createdSession->begin(), c.expectedBegin);
        EXPECT_EQ(createdSession->end(), c.expectedEnd);
        EXPECT_TRUE(saved());
        EXPECT_TRUE(timer.isRunning());
        EXPECT_EQ(timer.currentSession(), current);
        ASSERT_TRUE(waitUntil([&] {
            const Popover *open = popover;
            return !open || !open->isVisible();
        }));
        // The list takes the new session in before the next editor opens (its reload closes
        // the editor it has open).
        waitUntil([&] { return !popover; }, std::chrono::seconds(2));
    }
}

// The reports window's day picker and its range's fields take a typed day; a time typed into
// them is refused with its reason and changes nothing.
TEST_F(TypedInputOnDisplay, TheReportsDayAndRangeFieldsTakeTypedDays)
{
    if (!runOnDisplay())
        return;
    ScopedEnvironment language("LC_ALL", "en_US.UTF-8");
    launch();
    WDTimer &timer = WDTimer::shared();
    timer.startSession(makeTask("Running"), typedAt(typingDay, 22, 0), false);
    delegate->openReportsWindow();
    ReportsWindowController &reports = *delegate->reportsWindowController();

    const struct
    {
        ReportScopeType scope;
        const char *typed;
        // The field: the day picker's, the range's first or second.
        int field;
        // The report's first and last day once typed; none: refused.
        std::optional<QDate> from;
        std::optional<QDate> to;
    } cases[] = {
            {ReportScopeType::daily, "10:30", 0, {}, {}},
            {ReportScopeType::daily, "12/16/2026 9:05", 0, {}, {}},
            {ReportScopeType::daily, "12/14/2026", 0, QDate(2026, 12, 14), QDate(2026, 12, 14)},
            {ReportScopeType::custom, "8:15 pm", 1, {}, {}},
            {ReportScopeType::custom, "12/1/2026", 1, QDate(2026, 12, 1), QDate(2026, 12, 16)},
            {ReportScopeType::custom, "12/10/2026", 2, QDate(2026, 12, 1), QDate(2026, 12, 10)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " in field " + std::to_string(c.field));
        if (reports.scope()->type() != c.scope) {
            if (c.scope == ReportScopeType::custom)
                reports.applyScope(ReportScope::range(typedAt(typingDay.addDays(-6), 0, 0),
                                                      typedAt(typingDay, 0, 0)));
            else
                reports.gotoScopeType(c.scope);
        }
        ASSERT_TRUE(waitUntil([&] { return active(reports.timeRangeButton()); }));
        const Date from = reports.scope()->from();
        const Date to = reports.scope()->to();
        click(reports.timeRangeButton());
        ASSERT_TRUE(waitUntil([&] {
            return reports.timeRangePopover() && reports.timeRangePopover()->isVisible();
        }));
        QWidget *content = reports.timeRangePopover()->contentViewController();
        DateTimeField *field = nullptr;
        if (auto *day = qobject_cast<CalendarDatePickerViewController *>(content))
            field = day->_textPicker();
        else if (auto *range = qobject_cast<DateRangePickerViewController *>(content))
            field = c.field == 1 ? range->fromPicker() : range->toPicker();
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(waitUntil([&] { return active(field); }));
        ASSERT_TRUE(focusByClick(field));
        ASSERT_TRUE(type(QString::fromUtf8(c.typed)));
        ASSERT_TRUE(press(u"Return"_s));
        if (!c.from) {
            EXPECT_TRUE(waitUntil([&] { return !field->refusal().isEmpty(); }));
            EXPECT_EQ(reports.scope()->from(), from);
            EXPECT_EQ(reports.scope()->to(), to);
        } else {
            const auto day = [](Date date) { return date.toLocalQDateTime().date(); };
            EXPECT_TRUE(waitUntil([&] {
                return day(reports.scope()->from()) == *c.from
                        && day(reports.scope()->to()) == *c.to;
            })) << day(reports.scope()->from()).toString(Qt::ISODate).toStdString()
                << " - " << day(reports.scope()->to()).toString(Qt::ISODate).toStdString();
        }
        EXPECT_TRUE(timer.isRunning());
        if (Popover *shown = reports.timeRangePopover())
            shown->close();
        ASSERT_TRUE(waitUntil([&] {
            return !reports.timeRangePopover() || !reports.timeRangePopover()->isVisible();
        }));
    }
}

// A task edited by typing: its name, its rate, and in the question that follows, the day since
// when its sessions take the rate. Only the sessions from that day on are stamped.
TEST_F(TypedInputOnDisplay, ATypedNameRateAndSinceAreTheTasks)
{
    if (!runOnDisplay())
        return;
    ScopedEnvironment language("LC_ALL", "en_US.UTF-8");
    launch();
    Task *task = makeTask("Design");
    Session *earlier = addSession(task, typedAt(QDate(2026, 12, 13), 9, 0),
                                  typedAt(QDate(2026, 12, 13), 10, 0));
    Session *later = addSession(task, typedAt(QDate(2026, 12, 15), 9, 0),
                                typedAt(QDate(2026, 12, 15), 10, 0));
    WDTimer &timer = WDTimer::shared();
    timer.startSession(makeTask("Running"), typedAt(typingDay, 22, 0), false);
    TimerWindowController &controller = *delegate->popupController();
    controller.showWindow();
    AllTaskListViewController &all = *controller._allTaskListViewController;
    ASSERT_TRUE(waitUntil([&] { return active(controller._timerViewController); }));
    ASSERT_TRUE(waitUntil([&] { return all.indexOf(task).isValid(); }));

    all.editNode(all.indexOf(task));
    Popover *opened = all.lastOpenedPopover();
    ASSERT_TRUE(opened);
    QPointer<Popover> popover = opened;
    auto *editor = qobject_cast<TaskEditViewController *>(opened->contentViewController());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(waitUntil([&] { return active(editor->nameField()); }));
    ASSERT_TRUE(focusByClick(editor->nameField()));
    ASSERT_TRUE(press(u"ctrl+a"_s));
    ASSERT_TRUE(type(u"Design review: phase 2"_s));
    QRadioButton *billable = editor->billingRadio(NodeEditViewContoller::billableTag);
    click(billable, QPoint(8, billable->height() / 2));
    ASSERT_TRUE(waitUntil([&] {
        clock.advance(0.1); // the rate's row slides in on the application's clock
        return editor->rateField()->isVisible() && editor->rateField()->height() > 0;
    }));
    ASSERT_TRUE(focusByClick(editor->rateField()));
    ASSERT_TRUE(press(u"ctrl+a"_s));
    ASSERT_TRUE(type(u"50.00"_s));
    ASSERT_TRUE(waitUntil([&] { return editor->rateField()->text() == u"50.00"_s; }))
            << editor->rateField()->text().toStdString();

    // The question runs modally inside Done's click: it is answered from a timer of its loop,
    // step by step as the user would, each step once the one before has shown its effect.
    int step = 0;
    QPointer<QMessageBox> question;
    HourlyRateChangeOptionsViewController *options = nullptr;
    QTimer driver;
    QElapsedTimer waiting;
    waiting.start();
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (waiting.elapsed() > 30000 && step < 4) {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                box->reject();
            step = 5;
            return;
        }
        switch (step) {
        case 0:
            question = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // Where the window manager put it, as the application knows it: clicks go there.
            if (!question || !active(question)
                || x->geometry(xcb_window_t(question->winId())).topLeft()
                        != question->mapToGlobal(QPoint(0, 0)))
                return;
            options = question->findChild<HourlyRateChangeOptionsViewController *>();
            if (!options)
                return;
            // On its round mark: the button takes clicks on the mark and its text only.
            click(options->applyToSessionsSince(),
                  QPoint(8, options->applyToSessionsSince()->height() / 2));
            step = 1;
            return;
        case 1:
            if (!options->datePicker()->isEnabled())
                return;
            click(options->datePicker());
            step = 2;
            return;
        case 2:
            if (!options->datePicker()->hasFocus())
                return;
            step = 3;
            type(u"12/14/2026 9:05"_s);
            return;
        case 3:
            if (options->datePicker()->findChild<QLineEdit *>()->text() != u"12/14/2026 9:05"_s)
                return;
            for (QAbstractButton *button : question->buttons())
                if (button->text() == u"OK"_s)
                    click(button);
            step = 4;
            return;
        default:
            return;
        }
    });
    driver.start(50);
    click(editor->doneButton());
    EXPECT_TRUE(waitUntil([&] { return step == 4 && !QApplication::activeModalWidget(); },
                          std::chrono::seconds(40)))
            << "step " << step;
    driver.stop();
    ASSERT_TRUE(waitUntil([&] {
        const Popover *open = popover;
        return !open || !open->isVisible();
    }));
    EXPECT_EQ(task->name(), u"Design review: phase 2"_s);
    EXPECT_TRUE(task->isBillable());
    EXPECT_EQ(task->hourlyRate(), 50.0f);
    EXPECT_EQ(later->hourlyRate(), std::optional<float>(50.0f)) << "since the typed day";
    EXPECT_EQ(earlier->hourlyRate(), std::nullopt) << "before the typed day";
    EXPECT_TRUE(saved());
    EXPECT_TRUE(timer.isRunning());
}

// The preferences' shortcut recorder, clicked and given a chord on the display, records it and
// keeps it.
TEST_F(TypedInputOnDisplay, TheShortcutRecorderTakesAChordPressedOnTheDisplay)
{
    if (!runOnDisplay())
        return;
    launch();
    delegate->openPreferencesWindow();
    TabViewController *tabs = delegate->windowController()->tabViewController();
    ShortcutsPrefsViewController *pane = nullptr;
    int index = 0;
    for (const TabViewItem &item : tabs->tabViewItems()) {
        if ((pane = qobject_cast<ShortcutsPrefsViewController *>(item.viewController.data())))
            break;
        ++index;
    }
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(waitUntil([&] { return active(tabs->tabButton(index)); }));
    click(tabs->tabButton(index));
    ASSERT_TRUE(waitUntil([&] {
        clock.advance(0.1); // the panes change over on the application's clock
        return tabs->visiblePane() == pane && pane->isVisible();
    }));
    platform::ShortcutRecorder *recorder = pane->startPauseRecorder();
    click(recorder);
    ASSERT_TRUE(waitUntil([&] { return recorder->isRecording(); }));
    ASSERT_TRUE(press(u"ctrl+alt+y"_s));
    const platform::KeyboardShortcut chord(Qt::Key_Y, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(waitUntil([&] { return recorder->shortcut() == chord; }))
            << recorder->shortcut().toString().toStdString();
    EXPECT_FALSE(recorder->isRecording());
}

} // namespace
