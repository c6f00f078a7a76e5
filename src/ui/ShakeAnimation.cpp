/*
 * Swings a widget about its resting place: each tick of the animation calls frame(), which turns
 * progress into a pixel offset through offsetAt(). finish() puts the widget back, both at the end
 * and before a new shake.
 */
#include "ui/ShakeAnimation.h"

#include <cmath>

void ShakeAnimation::shake(QWidget *widget, int count, double vigour, double duration)
{
    // Must precede reading pos(): in mid-swing the displaced place would be recorded as the
    // origin.
    finish();
    if (!widget || count <= 0 || duration <= 0.0)
        return;
    m_widget = widget;
    m_origin = widget->pos();
    m_count = count;
    m_amplitude = widget->width() * vigour;
    m_duration = duration;
    m_animation.start(duration, MediaTimingFunction::linear(), [this] { frame(); });
}

double ShakeAnimation::offsetAt(double elapsed, int count, double amplitude, double duration)
{
    if (count <= 0 || duration <= 0.0 || elapsed < 0.0 || elapsed >= duration)
        return 0.0;
    // With count 2, duration 0.4 and amplitude 10, half is 0.1; at 0.125 s the index is 1 and the
    // phase 0.25, giving 10 - 5 = 5.
    const double half = duration / (2.0 * count);
    const double swings = elapsed / half;
    const double index = std::floor(swings);
    const double phase = swings - index;
    const bool outward = std::fmod(index, 2.0) == 0.0;
    return outward ? -amplitude + 2.0 * amplitude * phase : amplitude - 2.0 * amplitude * phase;
}

void ShakeAnimation::frame()
{
    if (!m_widget)
        return;
    if (!m_animation.isRunning()) {
        finish();
        return;
    }
    const double elapsed = m_animation.progress() * m_duration;
    const double dx = offsetAt(elapsed, m_count, m_amplitude, m_duration);
    m_widget->move(m_origin + QPoint(static_cast<int>(std::lround(dx)), 0));
}

void ShakeAnimation::finish()
{
    m_animation.stop();
    if (m_widget)
        m_widget->move(m_origin);
    m_widget = nullptr;
}
