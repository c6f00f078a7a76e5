#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

// A control's target and action, as the original's controls had them: the action goes out only
// when both are set, with the control as sender; a control with an action and no target sends
// nothing (there is no chain of responders to fall back on). The target is held weakly: once it
// is destroyed, nothing is sent.
class TargetAction
{
public:
    using Action = std::function<void(QObject *sender)>;

    QObject *target() const { return m_target; }
    void setTarget(QObject *target) { m_target = target; }
    const Action &action() const { return m_action; }
    void setAction(Action action) { m_action = std::move(action); }
    // Both at once, the common case: `button->setTargetAction(this, [this](QObject *) {...})`.
    void setTargetAction(QObject *target, Action action)
    {
        m_target = target;
        m_action = std::move(action);
    }

    // Sends the action with `sender` when both target and action are set; true when sent.
    bool sendAction(QObject *sender) const
    {
        if (!m_target || !m_action)
            return false;
        m_action(sender);
        return true;
    }

private:
    QPointer<QObject> m_target;
    Action m_action;
};
