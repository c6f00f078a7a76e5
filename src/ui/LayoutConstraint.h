#pragma once

#include "ui/AnimatedValues.h"

#include <functional>

// One number of a view's layout that its owner places its subviews by (a distance, a width, an
// offset), and whether it takes part: views name the rules they lay out by, and other code
// changes their constants or switches between alternatives. A change tells the owner, who lays
// out again; an animated change does so at every frame.
class LayoutConstraint
{
public:
    explicit LayoutConstraint(double constant = 0.0, bool active = true);
    LayoutConstraint(const LayoutConstraint &) = delete;
    LayoutConstraint &operator=(const LayoutConstraint &) = delete;

    // The owner's relayout, run after every change and every frame of an animated one.
    void setOnChange(std::function<void()> onChange);

    // The constant as laid out now (mid-animation: the current step).
    double constant() const { return m_constant.value(0); }
    // Where the constant is going.
    double targetConstant() const { return m_constant.target(0); }
    // Sets the constant at once.
    void setConstant(double constant);
    // Sets it through the animator: animated with the current AnimationContext's duration and
    // pacing, from the value shown now.
    void animateConstant(double constant);
    bool isAnimating() const { return m_constant.isAnimating(); }

    bool isActive() const { return m_active; }
    void setActive(bool active);

private:
    void changed();

    AnimatedValues m_constant;
    bool m_active;
    std::function<void()> m_onChange;
};
