#pragma once

#include "autotracking/ATPromptWindow.h"
#include "engine/autotracking/ATIntentPrompt.h"
#include "ui/ElidingLabel.h"
#include "ui/LayoutConstraint.h"

#include <QObject>
#include <QPointer>

class CircledStartPauseButton;
class LumoDarkButton;
class QLabel;

// The small floating window that asks, before auto-tracking acts on its own, whether to start
// tracking a matched task or to pause the running auto-tracked session. It names the task and its
// folder and says since when the situation holds; the answers are the action ("Start Timer" or
// "Pause Timer"), cancel and the task's rules (which counts as cancel). While it is up it runs
// modally above every other window and the status item is disabled.
class ATIntentWindowController : public QObject, public ATIntentPrompt
{
    Q_OBJECT
public:
    explicit ATIntentWindowController(QObject *parent = nullptr);
    ~ATIntentWindowController() override;

    // The window, built on first use.
    ATPromptWindow *window();
    bool isWindowLoaded() const { return m_window != nullptr; }
    bool isModal() const
    {
        const ATPromptWindow *shown = m_window.data();
        return shown && shown->isRunningModal();
    }

    ElidingLabel *_taskNameLabel = nullptr;
    ElidingLabel *_folderNameLabel = nullptr;
    QLabel *_titleLabel = nullptr;
    CircledStartPauseButton *_startPauseButton = nullptr;
    LumoDarkButton *_rulesButton = nullptr;
    LumoDarkButton *_actionButton = nullptr;
    LumoDarkButton *_cancelButton = nullptr;
    LayoutConstraint _taskVerticalCenter{0.0};

    void setTask(Task *task) override;
    void setType(IntentType type) override;
    void updateTexts() override;
    void showWindow() override;
    void close() override;

    virtual void updateTaskView();
    virtual void performAction();
    virtual void handleCancel();
    virtual void handleShowRules();

private:
    void windowDidLoad();
    void layoutWindow();

    QPointer<ATPromptWindow> m_window;
};
