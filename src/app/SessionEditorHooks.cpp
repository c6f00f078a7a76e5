/*
 * Hands the timer window two functions that open the session editors, so that the window's
 * controller is given them from outside.
 */
#include "app/SessionEditorHooks.h"

#include "platform/Date.h"
#include "sessions/SessionEditViewController.h"
#include "sessions/SessionNotesEditViewController.h"
#include "timerwindow/TimerWindowController.h"

void installSessionEditors(TimerWindowController &controller)
{
    TimerWindowController::SessionEditors editors;
    editors.newSession = [](Task *task, QWidget *cell) -> Popover * {
        // The clock is read once for both start and end, so the new session has a length of
        // exactly zero.
        const platform::Date now = platform::Date::now();
        return SessionEditViewController::presentNewSession(task, now, now, cell, {},
                                                            Qt::RightEdge);
    };
    editors.notes = [](Session &session, QWidget *anchor) -> QWidget * {
        return SessionNotesEditViewController::presentPopover(&session, anchor, Qt::BottomEdge);
    };
    controller.setSessionEditors(std::move(editors));
}
