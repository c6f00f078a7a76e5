#pragma once

#include <QObject>

class QWindow;

namespace platform {

// Whether the application shows in the taskbar and the window switcher. Regular: its
// windows are listed there like any application's. Accessory: it lives in the tray, and its
// windows are tool windows that the taskbar and switcher skip. The policy holds for the
// normal windows and dialogs that exist and for every one shown later; windows of other
// kinds (tool windows, popups, tooltips) keep what they were made with.
class ActivationPolicy : public QObject
{
    Q_OBJECT

public:
    enum class Policy { Regular, Accessory };
    Q_ENUM(Policy)

    explicit ActivationPolicy(Policy initial = Policy::Regular, QObject *parent = nullptr);
    ~ActivationPolicy() override;

    Policy policy() const { return m_policy; }
    // False where the window system has no taskbar hints to give (not X11); the policy is
    // still kept, and applies should the windows move to a window system that has them.
    bool setPolicy(Policy policy);

    // Brings the application forward: its most recently active visible window, or else its
    // first visible normal window, is raised and asked to take the focus.
    void activate();

    static bool isSupported();
    // Whether the policy governs `window`: a top-level normal window or dialog.
    static bool governs(const QWindow *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply(QWindow *window) const;

    Policy m_policy;
};

} // namespace platform
