#pragma once

#include "engine/sessions/SessionDayParts.h"
#include "tasks/ReportRepresentationViewController.h"

#include "model/Session.h"
#include "platform/ObservationToken.h"
#include "ui/Popover.h"

#include <QModelIndexList>
#include <QPointer>
#include <QPushButton>

#include <cstdint>
#include <optional>
#include <vector>

class QMenu;
class QAction;
class SessionListModel;
class SessionOutlineView;

// The list representation of the reports window: the sessions of one scope grouped by calendar
// day, newest day first, a header row per day with its time and money and a row per day part.
//
// Loading: the scope's sessions are read on the main thread (a snapshot), cut into day parts and
// grouped by day on a worker thread, and the result is swapped in on the main thread. Every save
// that touches a session or a task loads the list anew; the selected rows whose sessions are
// still there stay selected and the list keeps its scroll position. A load that a newer one (or
// a new scope) superseded is dropped when it comes back.
class SessionListViewController : public ReportRepresentationViewController
{
    Q_OBJECT
public:
    explicit SessionListViewController(ReportScopePtr scope, QWidget *parent = nullptr);
    ~SessionListViewController() override;

    SessionOutlineView *_sessionsListView() const { return m_outline; }
    // The rows' context menu; the billing commands add their items after the list's own.
    QMenu *_sessionsCellMenu() const { return m_menu; }
    SessionListModel *model() const { return m_model; }
    // The day groups shown, newest day first; empty while loading.
    const std::vector<SessionDayGroup> &_prepareDataController() const;

    // Starts a load of the scope's sessions.
    void reloadSessions();
    // The rows a command acts on: the clicked row alone when it lies outside the selection,
    // else the selected rows; day rows are left out.
    QModelIndexList targetRows() const;
    // The distinct sessions of the selected rows, in row order: a session selected in two of its
    // day parts counts once.
    std::vector<Session *> selectedSessions() const;
    // Asks to delete the sessions of `rows` (each once) and deletes them when the user agrees.
    void confirmDeleteSessions(const QModelIndexList &rows);
    // Deletes the sessions and saves; the timer lets go of its current session when it is one of
    // them (it does not pause it: nothing is rounded, dropped or announced as paused). A save
    // that fails is reported.
    void deleteSessions(const std::vector<Session *> &sessions);
    // Opens the session editor on the row's session, beside the row (the focus in the notes when
    // asked); nothing for a day row.
    void editSession(const QModelIndex &row, bool focusOnNotes = false);
    // The new-session button: a new session of the current hour when the period holds now, else
    // from 09:00 to 10:00 on the period's first day; the user picks the task.
    void presentNewSession(QWidget *sender);
    // A new session of the clicked row's task, from its begin to an hour after its end (after
    // now while it runs).
    void addSessionToCurrentNode();
    // A new session at 09:00 of a day row's day, beside its add button, which stays shown while
    // the editor is open.
    void addSessionForSection(const QModelIndex &dayRow, const QRect &button);
    // The editor the list opened last, while it is open.
    Popover *lastOpenedPopover() const { return m_lastOpenedPopover; }
    QPushButton *newSessionButton() const { return m_newSessionButton; }
    QWidget *representationCustomView() override;

    // 135 px for the times of a 24-hour clock, 180 px for a 12-hour one.
    void updateFirstColumnWidth();

    int numberOfEntries() const override;
    void updateNoEntriesView() override;
    void updateLoadingState() override;

signals:
    // After every change of the selection, and after a load changed what is selected.
    void selectedSessionsChanged(const std::vector<Session *> &sessions);
    // Each time a load's result is shown.
    void sessionsLoaded();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Restore
    {
        std::vector<std::pair<const Session *, platform::Date>> selection;
        int scroll = 0;
    };

    void applyLoad(std::uint64_t generation, std::vector<SessionDayGroup> groups);
    void configureOutline();
    void scheduleReload();
    void showContextMenu(const QPoint &pos);
    void updateMenu();
    bool handleKey(QKeyEvent *event);
    void refreshRunningRows();
    void closeLastPopover();
    void remember(Popover *popover);

    SessionOutlineView *m_outline = nullptr;
    SessionListModel *m_model = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_editAction = nullptr;
    QAction *m_deleteAction = nullptr;
    QAction *m_addForTaskAction = nullptr;
    QPointer<QPushButton> m_newSessionButton;
    QPointer<Popover> m_lastOpenedPopover;
    std::uint64_t m_lastLoad = 0;
    bool m_reloadScheduled = false;
    std::optional<Restore> m_restore;
    std::vector<Session *> m_lastSelection;
    platform::ObservationToken m_saves;
    platform::ObservationToken m_batchDeletes;
    platform::ObservationToken m_ticks;
};
