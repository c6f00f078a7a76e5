#pragma once

#include <QCoreApplication>
#include <QString>

#include <functional>
#include <optional>

class QObject;

// One CSV import, restore or backup at a time. Each of them reads or replaces the whole data
// set, and the long ones keep handling events while they run (a progress window, a worker
// thread), so that a tray-menu command, a D-Bus call or a timer could otherwise start a second
// one over the first one's rows, store or file.
//
// Whoever starts one takes a guard with begin() and keeps it until the work is over: saved,
// failed or cancelled. Meanwhile begin() refuses the others, telling the user which one runs
// (a message that does not wait for an answer, so the running work goes on); work that only has
// to wait, such as the quit's save or the hourly automatic backup, goes to whenIdle(). The
// backup a running import or restore writes of the present data is part of that work and takes
// no guard of its own.
//
// Main thread only.
class ExchangeGuard
{
    Q_DECLARE_TR_FUNCTIONS(ExchangeGuard)
public:
    enum class Activity { csvImport, restore, backup };

    // An empty guard: nothing marked as running.
    ExchangeGuard() = default;
    ExchangeGuard(ExchangeGuard &&other) noexcept;
    ExchangeGuard &operator=(ExchangeGuard &&other) noexcept;
    ExchangeGuard(const ExchangeGuard &) = delete;
    ExchangeGuard &operator=(const ExchangeGuard &) = delete;
    // Ends the activity; what whenIdle() queued meanwhile then runs, from the event loop.
    ~ExchangeGuard();

    // Whether this guard marks its activity as running.
    explicit operator bool() const { return m_activity.has_value(); }
    // Ends the activity before the guard goes.
    void release();

    // Marks `activity` as running. When another one runs, says so in a message over `parent`
    // (or on its own) and answers an empty guard.
    [[nodiscard]] static ExchangeGuard begin(Activity activity, QObject *parent = nullptr);
    // The same without the message, for work that is merely skipped or retried later.
    [[nodiscard]] static ExchangeGuard tryBegin(Activity activity);

    // The program is ending: from now on nothing begins; begin() and tryBegin() answer empty
    // guards, without a message. What runs goes on to its end, unless it can still stop without
    // a trace: then its stop (setStop) is called. (False again: for a program that makes its
    // application anew, the tests.) Returns whether it was ending before.
    static bool setEnding(bool ending);
    // How the running activity stops while it has changed nothing yet (a restore checking or
    // reading its file), so that the end of the program does not wait for it; none once it
    // writes. Called at once when the program is already ending. Dropped with the guard.
    static void setStop(std::function<void()> stop);

    // The activity that runs now, if any.
    static std::optional<Activity> running();
    // Whether one runs; when it does, the user is told as begin() tells (for commands that ask
    // the user something first, such as a file panel, before they take the guard). Also true,
    // without a word, once the program is ending: the command asks nothing that the end would
    // wait for.
    static bool tellIfRunning(QObject *parent = nullptr);
    // Runs `action` at once when nothing runs, else once the running activity ends (in the order
    // asked; an action that starts another activity makes the rest wait for that one in turn).
    static void whenIdle(std::function<void()> action);

    // "A CSV import is running" and the like, the title of the refusal.
    static QString runningText(Activity activity);
    // The refusal's informative text.
    static QString waitText();

private:
    explicit ExchangeGuard(Activity activity);

    std::optional<Activity> m_activity;
};
