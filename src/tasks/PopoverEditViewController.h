#pragma once

#include "tasks/ManagedObjectEditViewController.h"
#include "ui/Popover.h"
#include "ui/PopoverDelegate.h"

#include <QPointer>

#include <map>

// An edit form shown in a popover. Closing the popover decides: Escape (reason cancelled)
// cancels; a click outside (dismissedOutside) saves an edited object and cancels a new one; any
// other close saves. A save that fails keeps the popover open with the edits. Return in a text
// field of the form saves and closes when the values are valid, and shows what is wrong when
// not. While the popover is being shown its text fields take no focus, so that none is
// selected before the form appears.
class PopoverEditViewController : public ManagedObjectEditViewController, public PopoverDelegate
{
    Q_OBJECT
public:
    // The popover must be given; the form becomes its delegate and its content.
    PopoverEditViewController(std::optional<platform::store::ObjectID> managedObjectId,
                              const QString &entityName, Popover *popover,
                              QWidget *parent = nullptr);
    ~PopoverEditViewController() override;

    Popover *popover() const { return m_popover; }
    bool popoverIsDetachable() const { return m_popoverIsDetachable; }
    void setPopoverIsDetachable(bool detachable) { m_popoverIsDetachable = detachable; }
    PopoverDelegate *popoverDelegate() const { return m_popoverDelegate; }
    void setPopoverDelegate(PopoverDelegate *delegate) { m_popoverDelegate = delegate; }

    void blockTextFieldFocus();
    void allowTextFieldFocus();

    // PopoverDelegate
    void popoverWillShow(Popover *popover) override;
    void popoverDidShow(Popover *popover) override;
    bool popoverShouldClose(Popover *popover, std::optional<int> closeReason) override;
    void popoverWillClose(Popover *popover, std::optional<int> closeReason) override;
    void popoverDidClose(Popover *popover) override;
    bool popoverShouldDetach(Popover *popover) override;

    // Editing of a field of the form ended; `byReturn` when Return ended it.
    void controlTextDidEndEditing(bool byReturn);

protected:
    // Escape's close of the popover.
    void closeAsCancelled() override;
    void viewDidLoad() override;
    virtual void viewDidAppear();
    // Makes Return in `field` (a line edit of the form) end editing and close through
    // controlTextDidEndEditing().
    void watchReturn(class QLineEdit *field);
    // The same for a text area of the form, where Shift+Return starts a new line.
    void watchReturn(class QPlainTextEdit *field);

private:
    QPointer<Popover> m_popover;
    bool m_popoverIsDetachable = false;
    PopoverDelegate *m_popoverDelegate = nullptr;
    std::map<QWidget *, Qt::FocusPolicy> m_blockedFields;
};
