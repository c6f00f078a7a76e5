/*
 * Builds a fixed-size form with a notes field and a Done button, and shows it in a popover of its
 * own. The constructor hands the base class only the session's object ID, and session() gives back
 * the object that typing changes. Loading fills the field from that object, and from then on each
 * text change is written to it at once. Done ends the editing and closes the popover, whose close
 * callback schedules its deletion.
 */
#include "sessions/SessionNotesEditViewController.h"

#include "model/Session.h"
#include "ui/Popover.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace {
constexpr int notesEditMargin = 12;
constexpr int notesEditHeight = 72;
} // namespace

// `session` must not be null, since its ID is read at once; presentPopover checks this first.
SessionNotesEditViewController::SessionNotesEditViewController(Session *session, Popover *popover,
                                                               QWidget *parent)
    : PopoverEditViewController(session->objectID(), QStringLiteral("Session"), popover, parent),
      m_notesField(new QPlainTextEdit(this)), m_doneButton(new QPushButton(tr("Done"), this))
{
    m_notesField->setPlaceholderText(tr("Notes"));
    m_notesField->setTabChangesFocus(true);
    // Return closes the form; Shift+Return starts a new line.
    watchReturn(m_notesField);
    m_doneButton->setDefault(false);
    m_doneButton->setAutoDefault(false);
    // The field writes straight into the session's copy: there is nothing to validate.
    connect(m_notesField, &QPlainTextEdit::textChanged, this, [this] {
        if (Session *s = this->session())
            s->setNotes(m_notesField->toPlainText());
    });
    connect(m_doneButton, &QPushButton::clicked, this, [this] { done(); });

    setFixedWidth(formWidth);
    m_notesField->setGeometry(notesEditMargin, notesEditMargin, formWidth - 2 * notesEditMargin, notesEditHeight);
    // The button takes its final size before its width is used to align it with the field's right
    // edge. Its top is at 12 + 72 + 10 = 94.
    m_doneButton->adjustSize();
    const int buttonTop = notesEditMargin + notesEditHeight + 10;
    m_doneButton->move(formWidth - notesEditMargin - m_doneButton->width(), buttonTop);
    setFixedHeight(buttonTop + m_doneButton->sizeHint().height() + notesEditMargin);
}

Popover *
SessionNotesEditViewController::presentPopover(Session *session, QWidget *view, Qt::Edge edge,
                                               ManagedObjectEditViewControllerDelegate *delegate,
                                               PopoverDelegate *popoverDelegate, QRect rect)
{
    if (!session)
        return nullptr;
    auto *popover = new Popover(view ? view->window() : nullptr);
    auto *editor = new SessionNotesEditViewController(session, popover);
    editor->setDelegate(delegate);
    editor->setPopoverDelegate(popoverDelegate);
    popover->setContentViewController(editor);
    // Without a view an empty rect stays empty.
    if (rect.isEmpty() && view)
        rect = view->rect();
    popover->show(rect, view, edge);
    return popover;
}

Session *SessionNotesEditViewController::session() const
{
    return static_cast<Session *>(managedObject());
}

void SessionNotesEditViewController::viewDidLoad()
{
    PopoverEditViewController::viewDidLoad();
    m_notesField->setReadOnly(false);
    // Filling the field would otherwise emit textChanged and write the notes just read back into
    // the session.
    const QSignalBlocker quiet(m_notesField);
    if (const Session *s = session())
        m_notesField->setPlainText(s->notes());
    // Whoever types goes on after what is there.
    m_notesField->moveCursor(QTextCursor::End);
}

void SessionNotesEditViewController::viewDidAppear()
{
    PopoverEditViewController::viewDidAppear();
    const Popover *p = popover();
    QWidget *below = p && p->positioningView() ? p->positioningView()->window() : nullptr;
    m_prevFirstResponder = below ? below->focusWidget() : nullptr;
    const Session *s = session();
    // Only an empty note, or a missing session, puts the focus in the field here.
    if (!s || s->notes().isEmpty())
        m_notesField->setFocus(Qt::OtherFocusReason);
}

void SessionNotesEditViewController::done()
{
    // The pointer is null if that widget was destroyed in the meantime.
    if (QWidget *previous = m_prevFirstResponder)
        previous->setFocus(Qt::OtherFocusReason);
    endEditing();
    if (Popover *p = popover())
        p->performClose();
}

void SessionNotesEditViewController::popoverDidClose(Popover *popover)
{
    // Deletion is deferred to the event loop, so callers still working with the popover can return
    // first.
    PopoverEditViewController::popoverDidClose(popover);
    if (popover)
        popover->deleteLater();
}

