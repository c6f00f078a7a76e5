#pragma once

#include "tasks/PopoverEditViewController.h"

#include <QPointer>
#include <QRect>

class ManagedObjectEditViewControllerDelegate;
class QPlainTextEdit;
class QPushButton;
class Session;

// The small popover form that edits only the notes of one session (the timer panel's notes
// button). It writes into the session's copy in its child context; closing the popover saves
// (Done, Return, a click outside), Escape throws the edit away. A save that fails is shown and
// keeps the popover open with the text.
class SessionNotesEditViewController : public PopoverEditViewController
{
    Q_OBJECT
public:
    static constexpr int formWidth = 280;

    SessionNotesEditViewController(Session *session, Popover *popover, QWidget *parent = nullptr);

    // Makes a popover (a child of `view`'s window that deletes itself once closed) with the
    // notes of `session`, shows it beside `rect` of `view` (the whole view when empty) on
    // `edge` and returns it; none without a session.
    static Popover *presentPopover(Session *session, QWidget *view, Qt::Edge edge,
                                   ManagedObjectEditViewControllerDelegate *delegate = nullptr,
                                   PopoverDelegate *popoverDelegate = nullptr, QRect rect = {});

    Session *session() const;
    QPlainTextEdit *notesField() const { return m_notesField; }
    QPushButton *doneButton() const { return m_doneButton; }

    // Done: the focus goes back where it was in the window below, the field hands over its
    // text, the popover closes (and saves).
    virtual void done();

    // PopoverDelegate
    void popoverDidClose(Popover *popover) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear() override;

private:
    QPlainTextEdit *m_notesField;
    QPushButton *m_doneButton;
    QPointer<QWidget> m_prevFirstResponder;
};
