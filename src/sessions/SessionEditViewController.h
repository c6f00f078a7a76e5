#pragma once

#include "model/FlatNodeStuctureItem.h"
#include "platform/Date.h"
#include "tasks/PopoverEditViewController.h"
#include "ui/NameComboBox.h"

#include <QRect>

#include <optional>
#include <vector>

class LumoDatePicker;
class ManagedObjectEditViewControllerDelegate;
class Node;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class Session;
class SessionEditValues;
class Task;

// The popover form that changes a session (its task, begin, end and notes) or creates one by
// hand. It works on a copy in a child context and saves when its popover closes (a click outside
// saves an edit and drops a new session; Escape drops either), through
// DataProvider::updateSession with only the values that changed.
//
// The values are refused, with a shake of the popover and a line that says why, without a task,
// with an end before the begin, with a begin moved into the future, and when the text last
// typed into a picker could not be read (the picker shows its value again). The pickers keep begin
// ≤ end: moving one past the other moves the other along. While the session runs its end is the
// timer's: the end picker is disabled and the end never written.
//
// Billing: a new session, or a session moved to another task, takes the rate of its task (or the
// nearest folder above it with a rate of its own) and becomes not billed; a billable task
// without any rate leaves rate and state alone. Any other change (times, notes) keeps the
// session's billing state and the rate it was tracked at.
class SessionEditViewController : public PopoverEditViewController
{
    Q_OBJECT
public:
    static constexpr int formWidth = 320;
    // Task names longer than this are cut in the popup and end in "...".
    static constexpr int taskNameLimit = 25;
    // The room under the notes: without, and with, the Create button of a new session.
    static constexpr double editModeBottom = 30.0;
    static constexpr double newModeBottom = 59.0;

    // Edits `session`; without one, a new session (now to now, no task).
    SessionEditViewController(Session *session, Popover *popover, QWidget *parent = nullptr);
    // A new session from `begin` to `end`, of `task` when one is given.
    SessionEditViewController(Task *task, platform::Date begin, platform::Date end,
                              Popover *popover, QWidget *parent = nullptr);
    ~SessionEditViewController() override;

    // --- Opening the editor ---------------------------------------------------------------
    // Each makes a popover (a child of `view`'s window that deletes itself once closed), puts a
    // new editor in it, shows it beside `rect` of `view` (the whole view when `rect` is empty)
    // on `edge`, and returns it. Callers keep it and close it before they open another.
    //
    // With a session: that session's editor. Else a new session: from `begin` to `end` (the
    // begin when no end is given), or now to now without a begin; of `task` when given.
    static Popover *presentPopover(Session *session, Task *task,
                                   std::optional<platform::Date> begin,
                                   std::optional<platform::Date> end, QWidget *view, Qt::Edge edge,
                                   ManagedObjectEditViewControllerDelegate *delegate = nullptr,
                                   PopoverDelegate *popoverDelegate = nullptr, QRect rect = {},
                                   bool focusOnNotes = false);
    // The editor of `session`; with `focusOnNotes` the notes field takes the keyboard.
    static Popover *presentEditor(Session *session, QWidget *view, QRect rect = {},
                                  Qt::Edge edge = Qt::LeftEdge, bool focusOnNotes = false,
                                  ManagedObjectEditViewControllerDelegate *delegate = nullptr,
                                  PopoverDelegate *popoverDelegate = nullptr);
    // A new session of `task` (none: the user picks one) from `begin` to `end` (now to now
    // when absent; the begin when only the end is absent).
    static Popover *presentNewSession(Task *task, std::optional<platform::Date> begin,
                                      std::optional<platform::Date> end, QWidget *view,
                                      QRect rect = {}, Qt::Edge edge = Qt::RightEdge,
                                      PopoverDelegate *popoverDelegate = nullptr);
    // A new session on the day of `day`, beginning and ending at 09:00 of that day.
    static Popover *presentNewSessionOnDay(platform::Date day, QWidget *view, QRect rect = {},
                                           Qt::Edge edge = Qt::RightEdge,
                                           PopoverDelegate *popoverDelegate = nullptr);
    // 09:00:00 of the local day of `day`.
    static platform::Date nineOClockOf(platform::Date day);
    // The popup's title of a node name: 26 characters or more are cut to 25 and "…" (see
    // ElidingLabel::listTitle).
    static QString popupTitle(const QString &name);

    // --- The form -------------------------------------------------------------------------
    Session *session() const;
    SessionEditValues *values();
    bool focusOnNotes() const { return m_focusOnNotes; }
    void setFocusOnNotes(bool focus) { m_focusOnNotes = focus; }

    QLabel *titleLabel() const { return m_titleLabel; }
    QComboBox *taskPopupButton() const { return m_taskPopupButton; }
    LumoDatePicker *beginDatePicker() const { return m_beginDatePicker; }
    LumoDatePicker *endDatePicker() const { return m_endDatePicker; }
    QLabel *durationLabel() const { return m_durationLabel; }
    QPlainTextEdit *notesField() const { return m_notesField; }
    QWidget *bottomContainer() const { return m_bottomContainer; }
    QPushButton *createButton() const { return m_createButton; }
    QLabel *invalidValuesLabel() const { return m_invalidLabel; }
    double bottom() const { return m_bottom; }
    // The rows of the task popup, filled on first use.
    const std::vector<FlatNodeStuctureItem> &flatNodeStructure() const
    {
        return m_flatNodeStructure;
    }

    // Why the values cannot be saved; empty when they can.
    QString invalidReason();
    bool validateValues() override;
    void showInvalidValues() override;
    bool save() override;

    // The rate a task without one of its own takes: that of the nearest folder above it that
    // has one; none when no folder has.
    virtual std::optional<float> inheritedHourlyRate(const Node *node) const;
    // After the user changed a picker: the other date follows so that begin ≤ end.
    virtual void adjustDatesAfterPickerChange(LumoDatePicker *picker);
    virtual void selectTaskFromPopup(int index);
    // Create: ends editing and closes when there is a task, else shakes.
    virtual void createOrClose();
    virtual void reloadTaskPopup();

    // PopoverDelegate
    void popoverDidClose(Popover *popover) override;

protected:
    void makeValuesObject() override;
    std::optional<platform::ErrorReport> applyValues() override;
    void viewDidLoad() override;
    void viewDidAppear() override;

private:
    void buildForm();
    void layoutForm();
    void showValues();
    void updateCreateButton();
    // Whether the edited session is the one the timer is running.
    bool isRunningSession() const;
    void shake();

    bool m_focusOnNotes = false;
    QLabel *m_titleLabel;
    QLabel *m_taskLabel;
    NameComboBox *m_taskPopupButton;
    QLabel *m_beginLabel;
    LumoDatePicker *m_beginDatePicker;
    QLabel *m_endLabel;
    LumoDatePicker *m_endDatePicker;
    QLabel *m_durationTitle;
    QLabel *m_durationLabel;
    QPlainTextEdit *m_notesField;
    QLabel *m_invalidLabel;
    QWidget *m_bottomContainer;
    QPushButton *m_createButton;
    double m_bottom = editModeBottom;
    std::vector<FlatNodeStuctureItem> m_flatNodeStructure;
    bool m_popupFilled = false;
    // Why the text last typed into a picker was refused, until the next value or the next
    // refusal shown: closing then keeps the form open instead of saving what the picker shows.
    QString m_typedRefusal;
};
