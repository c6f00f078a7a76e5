#include "ui/WindowShake.h"

#include "platform/desktop/WindowSystem.h"

#include <QWindow>

#include <cmath>

WindowShake::WindowShake(QWidget *window) : QObject(window), m_window(window)
{
    setObjectName(QStringLiteral("WindowShake"));
}

WindowShake *WindowShake::of(QWidget *window)
{
    return window ? window->findChild<WindowShake *>(QStringLiteral("WindowShake"),
                                                     Qt::FindDirectChildrenOnly)
                  : nullptr;
}

WindowShake *WindowShake::shake(QWidget *window, int count, double vigour, double duration,
                                Mode mode)
{
    if (!window || count < 1)
        return nullptr;
    if (mode == Mode::automatic)
        mode = platform::WindowSystem::canMoveWindows() ? Mode::window : Mode::contents;
    if (mode == Mode::window) {
        window = window->window();
        if (!window->windowHandle())
            return nullptr;
    }
    WindowShake *shake = of(window);
    if (!shake)
        shake = new WindowShake(window);
    shake->start(count, vigour, duration, mode);
    return shake;
}

double WindowShake::offsetAt(double elapsed, int count, double amplitude, double duration)
{
    if (count < 1 || duration <= 0.0 || !(elapsed > 0.0) || elapsed >= duration)
        return 0.0;
    const int legs = 2 * count + 1;
    const double position = elapsed / duration * legs;
    const int leg = std::min(legs - 1, static_cast<int>(std::floor(position)));
    const double within = position - leg;
    // The turning points: 0 first and last, -d at odd ones, +d at even ones between.
    const auto point = [&](int k) {
        if (k <= 0 || k >= legs)
            return 0.0;
        return k % 2 == 1 ? -amplitude : amplitude;
    };
    return point(leg) + (point(leg + 1) - point(leg)) * within;
}

void WindowShake::start(int count, double vigour, double duration, Mode mode)
{
    stop();
    m_mode = mode;
    m_count = count;
    m_duration = duration;
    m_amplitude = m_window->width() * vigour;
    m_contents.clear();
    if (mode == Mode::window) {
        // Right after a shake the window manager may still be confirming its steps, and each
        // late confirmation is taken for the window's place: a window found within the last
        // swing of the last origin is still at that origin.
        const QPoint now = m_window->windowHandle()->position();
        const bool settling = m_hasShaken && now.y() == m_origin.y()
                && std::abs(now.x() - m_origin.x()) <= std::ceil(m_lastAmplitude);
        if (!settling)
            m_origin = now;
        m_hasShaken = true;
        m_lastAmplitude = std::abs(m_amplitude);
    } else {
        for (QWidget *child : m_window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!child->isWindow())
                m_contents.emplace_back(child, child->pos());
        }
    }
    m_active = true;
    m_animation.start(duration, MediaTimingFunction::linear(), [this] { frame(); });
}

void WindowShake::frame()
{
    if (!m_active)
        return;
    if (!m_animation.isRunning()) {
        stop();
        return;
    }
    place(offsetAt(m_animation.progress() * m_duration, m_count, m_amplitude, m_duration));
}

void WindowShake::place(double dx)
{
    const QPoint offset(static_cast<int>(std::lround(dx)), 0);
    if (m_mode == Mode::window) {
        if (QWindow *handle = m_window->windowHandle())
            platform::WindowSystem::moveTo(handle, m_origin + offset);
        return;
    }
    for (const auto &[child, origin] : m_contents)
        if (child)
            child->move(origin + offset);
}

void WindowShake::stop()
{
    m_animation.stop();
    if (!m_active)
        return;
    m_active = false;
    place(0.0);
}
