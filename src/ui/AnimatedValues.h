#pragma once

#include "ui/ClockAnimation.h"
#include "ui/MediaTimingFunction.h"

#include <QColor>

#include <functional>
#include <vector>

// A few numbers a control shows, changed at once or over an animation, as layer properties are
// inside a transaction: a new target animates from what is shown at that moment, so a change in
// the middle of another turns smoothly. Paced by platform::Clock.
class AnimatedValues
{
public:
    // `onFrame` runs at every frame of an animation and after every change: the owner repaints.
    explicit AnimatedValues(std::size_t count, std::function<void()> onFrame = {});

    std::size_t size() const { return m_to.size(); }
    // What is shown now.
    double value(std::size_t index) const;
    // Where the values are going (or stand).
    double target(std::size_t index) const { return m_to.at(index); }
    bool isAnimating() const { return m_animation.isRunning(); }

    // Sets every value: animated over `duration` with `timing`, or at once.
    void setTargets(const std::vector<double> &targets, bool animated, double duration = 0.3,
                    MediaTimingFunction timing = MediaTimingFunction::defaultTiming());

    // Colours as four values each (red, green, blue, alpha from 0 to 1), from `first` on.
    static void putColor(std::vector<double> &values, std::size_t first, const QColor &color);
    QColor color(std::size_t first) const;

private:
    std::vector<double> m_from;
    std::vector<double> m_to;
    ClockAnimation m_animation;
    std::function<void()> m_onFrame;
};
