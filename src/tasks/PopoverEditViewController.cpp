/*
 * Ties a form's editing to the calls its popover makes on it. The text fields lose their focus
 * policy in viewDidLoad() and get it back in viewDidAppear(), which runs once the popover has
 * shown. Closing is decided in popoverShouldClose(), which cancels or saves; Return in a watched
 * field only validates and asks the popover to close, leaving the save to that decision. The
 * form's own PopoverDelegate is told of showing and closing after the form has done its part, and
 * has no say in whether the popover closes or detaches.
 */
#include "tasks/PopoverEditViewController.h"

#include "ui/Popover.h"
#include "ui/PopoverCloseReason.h"

#include <QAbstractSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

namespace {
bool isTextField(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget)
            || qobject_cast<const QPlainTextEdit *>(widget)
            || qobject_cast<const QAbstractSpinBox *>(widget);
}

// Return (without Shift) in a text area runs the action instead of starting a new line.
class ReturnInTextArea : public QObject
{
public:
    // The filter is a child of the area it watches, so the two are destroyed together.
    ReturnInTextArea(QObject *area, std::function<void()> action)
        : QObject(area), m_action(std::move(action))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            if (enter && !(key->modifiers() & Qt::ShiftModifier)) {
                m_action();
                // Consumes the key, so the area inserts no line break; with Shift held, the event
                // goes on to the area.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};
} // namespace

PopoverEditViewController::PopoverEditViewController(
        std::optional<platform::store::ObjectID> managedObjectId, const QString &entityName,
        Popover *popover, QWidget *parent)
    : ManagedObjectEditViewController(managedObjectId, entityName, parent), m_popover(popover)
{
    if (!popover) {
        std::fputs("An edit popover's form was made without its popover\n", stderr);
        std::abort();
    }
    popover->setDelegate(this);
}

PopoverEditViewController::~PopoverEditViewController()
{
    // The QPointer is null once the popover is destroyed, and the comparison leaves alone a
    // delegate that has since replaced this form.
    if (Popover *popover = m_popover; popover && popover->delegate() == this)
        popover->setDelegate(nullptr);
}

void PopoverEditViewController::viewDidLoad()
{
    blockTextFieldFocus();
}

void PopoverEditViewController::viewDidAppear()
{
    allowTextFieldFocus();
}

void PopoverEditViewController::blockTextFieldFocus()
{
    // The search is recursive, so the line edit inside a spin box or an editable combo box is
    // blocked too.
    for (QWidget *child : findChildren<QWidget *>()) {
        if (!isTextField(child) || m_blockedFields.count(child))
            continue;
        // Fields already in the map are skipped above. Storing one twice would record NoFocus as
        // its policy, and allowTextFieldFocus() could then not bring back the real one.
        m_blockedFields.emplace(child, child->focusPolicy());
        child->setFocusPolicy(Qt::NoFocus);
        // A changed policy does not take away focus the field already has.
        if (child->hasFocus())
            child->clearFocus();
    }
}

void PopoverEditViewController::allowTextFieldFocus()
{
    for (const auto &[field, policy] : m_blockedFields) {
        // The map holds plain pointers, so a field is looked up among the present children before
        // it is used; one deleted meanwhile is passed over.
        if (findChildren<QWidget *>().contains(field))
            field->setFocusPolicy(policy);
    }
    m_blockedFields.clear();
}

void PopoverEditViewController::watchReturn(QLineEdit *field)
{
    // Qt emits returnPressed only when the text satisfies the field's validator and input mask, so
    // other text does not get as far as validateValues().
    connect(field, &QLineEdit::returnPressed, this, [this] { controlTextDidEndEditing(true); });
}

void PopoverEditViewController::watchReturn(QPlainTextEdit *field)
{
    field->installEventFilter(
            new ReturnInTextArea(field, [this] { controlTextDidEndEditing(true); }));
}

void PopoverEditViewController::popoverWillShow(Popover *popover)
{
    loadView();
    if (m_popoverDelegate)
        m_popoverDelegate->popoverWillShow(popover);
}

void PopoverEditViewController::popoverDidShow(Popover *popover)
{
    viewDidAppear();
    if (m_popoverDelegate)
        m_popoverDelegate->popoverDidShow(popover);
}

bool PopoverEditViewController::popoverShouldClose(Popover *, std::optional<int> closeReason)
{
    // The decision is taken here rather than once the popover is already closing, so that a
    // save that cannot happen keeps the popover, and the edits, where they are.
    const bool discard = closeReason == int(PopoverCloseReason::cancelled)
            || (closeReason == int(PopoverCloseReason::dismissedOutside)
                && mode() == EditMode::newObject);
    // A close without a reason is not a discard: an empty optional equals neither value, so it
    // goes on to save().
    if (discard) {
        cancel();
        return true;
    }
    return save();
}

void PopoverEditViewController::popoverWillClose(Popover *popover, std::optional<int> closeReason)
{
    if (m_popoverDelegate)
        m_popoverDelegate->popoverWillClose(popover, closeReason);
}

void PopoverEditViewController::popoverDidClose(Popover *popover)
{
    if (m_popoverDelegate)
        m_popoverDelegate->popoverDidClose(popover);
}

bool PopoverEditViewController::popoverShouldDetach(Popover *)
{
    return m_popoverIsDetachable;
}

void PopoverEditViewController::closeAsCancelled()
{
    // The popover asks this form (which cancels) and tells its delegates, as on Escape.
    if (Popover *popover = m_popover;
        popover && popover->performClose(int(PopoverCloseReason::cancelled)))
        return;
    // Reached when the popover is gone or did not close.
    ManagedObjectEditViewController::closeAsCancelled();
}

void PopoverEditViewController::controlTextDidEndEditing(bool byReturn)
{
    if (!byReturn)
        return;
    // Editing ends before validation, so the checks run on the form as the finished edit left it.
    endEditing();
    if (!validateValues()) {
        showInvalidValues();
        return;
    }
    if (m_popover)
        m_popover->performClose();
}
