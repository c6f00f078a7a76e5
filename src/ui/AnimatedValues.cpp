/*
 * Blends a row of numbers from m_from to m_to by the progress of one shared clock animation. A new
 * target first freezes what is shown into m_from, then starts the clock or jumps at once. Either
 * way m_onFrame tells the owner to read the values again.
 */
#include "ui/AnimatedValues.h"

#include <algorithm>

AnimatedValues::AnimatedValues(std::size_t count, std::function<void()> onFrame)
    : m_from(count, 0.0), m_to(count, 0.0), m_onFrame(std::move(onFrame))
{ }

double AnimatedValues::value(std::size_t index) const
{
    if (!m_animation.isRunning())
        return m_to.at(index);
    const double p = m_animation.progress();
    return m_from.at(index) + (m_to.at(index) - m_from.at(index)) * p;
}

void AnimatedValues::setTargets(const std::vector<double> &targets, bool animated, double duration,
                                MediaTimingFunction timing)
{
    // Read before m_from and m_to change, since value() blends them: halfway from 0 to 10, the
    // shown 5 becomes the new start.
    std::vector<double> shown(m_to.size());
    for (std::size_t i = 0; i < shown.size(); ++i)
        shown[i] = value(i);
    m_from = std::move(shown);
    m_to = targets;
    // The count stays that of the constructor: missing targets become 0, extra ones are dropped.
    m_to.resize(m_from.size(), 0.0);
    if (animated && m_from != m_to) {
        m_animation.start(duration, timing, m_onFrame);
        return;
    }
    m_animation.stop();
    if (m_onFrame)
        m_onFrame();
}

void AnimatedValues::putColor(std::vector<double> &values, std::size_t first, const QColor &color)
{
    // An invalid colour is stored as four zeros.
    const QColor rgb = color.isValid() ? color.toRgb() : QColor(Qt::transparent);
    values.at(first) = rgb.redF();
    values.at(first + 1) = rgb.greenF();
    values.at(first + 2) = rgb.blueF();
    values.at(first + 3) = rgb.alphaF();
}

QColor AnimatedValues::color(std::size_t first) const
{
    const auto component
            = [this](std::size_t i) { return static_cast<float>(std::clamp(value(i), 0.0, 1.0)); };
    return QColor::fromRgbF(component(first), component(first + 1), component(first + 2),
                            component(first + 3));
}
