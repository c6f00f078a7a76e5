#include "platform/desktop/ActivationPolicy.h"

#include "platform/desktop/WindowSystem.h"

#include <QGuiApplication>
#include <QWindow>

namespace platform {

ActivationPolicy::ActivationPolicy(Policy initial, QObject *parent)
    : QObject(parent), m_policy(initial)
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
    setPolicy(initial);
}

ActivationPolicy::~ActivationPolicy() = default;

bool ActivationPolicy::isSupported()
{
    return WindowSystem::isX11();
}

bool ActivationPolicy::governs(const QWindow *window)
{
    if (!window || window->parent())
        return false;
    const Qt::WindowType type = window->type();
    return type == Qt::Window || type == Qt::Dialog;
}

bool ActivationPolicy::setPolicy(Policy policy)
{
    m_policy = policy;
    if (!isSupported())
        return false;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        // Windows without a native window yet get the hint when they are shown.
        if (governs(window) && window->handle())
            apply(window);
    }
    return true;
}

void ActivationPolicy::apply(QWindow *window) const
{
    WindowSystem::setSkipTaskbar(window, m_policy == Policy::Accessory);
}

void ActivationPolicy::activate()
{
    QWindow *target = QGuiApplication::focusWindow();
    if (!target || !target->isVisible()) {
        target = nullptr;
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            if (governs(window) && window->isVisible()) {
                target = window;
                break;
            }
        }
    }
    if (!target)
        return;
    target->raise();
    target->requestActivate();
}

bool ActivationPolicy::eventFilter(QObject *watched, QEvent *event)
{
    // Show comes after the native window exists and before it is mapped: the hint is in
    // place when the window manager first sees the window.
    if (event->type() == QEvent::Show && watched->isWindowType()) {
        auto *window = static_cast<QWindow *>(watched);
        if (governs(window) && isSupported())
            apply(window);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace platform
