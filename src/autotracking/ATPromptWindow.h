#pragma once

#include <QDialog>

#include <functional>

// The floating window of an auto-tracking prompt: frameless, dark and rounded, above other
// windows, moved by dragging its background. Closing it by the window system (Escape, the
// window manager) counts as the prompt's cancel.
class ATPromptWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ATPromptWindow(QWidget *parent = nullptr);
    ~ATPromptWindow() override;

    // Shows the window in a modal run, which returns when endModal() ends it; the status item
    // takes no clicks meanwhile. Nothing happens while a run is going on already.
    void runModal();
    // Ends the modal run (or hides the window when it shows outside one) and gives the status
    // item its clicks back.
    void endModal();
    bool isRunningModal() const { return m_runningModal; }

    // Run when the window is asked to close other than by the prompt itself.
    std::function<void()> onCancel;
    // Run on Return or Enter that no control inside took.
    std::function<void()> onReturn;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void reject() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    static void setStatusBarItemEnabled(bool enabled);

    QPoint m_dragOffset;
    bool m_runningModal = false;
    bool m_dragging = false;
};
