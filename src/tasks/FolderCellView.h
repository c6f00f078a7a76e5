#pragma once

#include "platform/ObservationToken.h"
#include "platform/WeakRef.h"
#include "tasks/FolderCellViewDelegate.h"
#include "tasks/TaskListOutlineCellView.h"
#include "ui/NSTextFieldRespondableDelegate.h"

#include <QPointer>

#include <vector>

class Folder;
class LumoInlineEditingLabel;
class WDDurationView;

// The row of a folder in the task lists, 33 px high: the folder icon in the folder's colour,
// the folder's name in capitals (10 px bold) and its duration, with the seconds while a task
// inside it runs. The row follows the folder's "effectiveDuration", "hasRunningSession",
// "colorId" and "name" from setFolder() until the next folder or until it goes away.
//
// Renaming in place starts from the stored name, not the capitals shown; Return or leaving the
// field renames the folder and tells the delegate (the list saves); Escape keeps the old name;
// an empty name (or one of blanks only) is refused and the delegate hears nothing. A Jira-linked
// folder's name field is disabled.
class FolderCellView : public TaskListOutlineCellView, public NSTextFieldRespondableDelegate
{
    Q_OBJECT
public:
    static inline const QString identifierName = QStringLiteral("FolderCell");
    static constexpr int rowHeight = 33;

    explicit FolderCellView(QWidget *parent = nullptr);
    ~FolderCellView() override;

    FolderCellViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(FolderCellViewDelegate *delegate) { m_delegate = delegate; }
    Folder *folder() const { return m_folder; }
    // Moves the observations to `folder` and refreshes the row without animation.
    void setFolder(Folder *folder);
    // Whether the folder's row is collapsed; set by the lists, not read by the row.
    bool isCollapsed() const { return m_isCollapsed; }
    void setIsCollapsed(bool collapsed) { m_isCollapsed = collapsed; }

    WDDurationView *_durationView() const { return m_durationView; }
    LumoInlineEditingLabel *nameField() const;

    virtual void updateIcon();
    virtual void updateName();
    virtual void commitNameEdit();
    // The seconds shown or hidden by the folder's running state, animated (the lists call it
    // when they refresh a folder row's expanded state).
    void animateRunningState();

    void textFieldBecomeFirstResponderWithTextField(NSTextFieldRespondable *textField) override;

protected:
    void layout() override;

private:
    void showSeconds(bool running, bool animated);
    void observeFolder();
    void nameEditingEnded();
    void positionSubviews();

    platform::WeakRef<FolderCellViewDelegate> m_delegate;
    Folder *m_folder = nullptr;
    bool m_isCollapsed = true;
    WDDurationView *m_durationView = nullptr;
    std::vector<platform::ObservationToken> m_observations;
};
