/*
 * Holds one animatable number and an active flag, and funnels changes of either into one owner
 * callback.
 */
#include "ui/LayoutConstraint.h"

#include "ui/AnimationContext.h"

LayoutConstraint::LayoutConstraint(double constant, bool active)
    : m_constant(1, [this] { changed(); }), m_active(active)
{
    // No callback can be set yet, so the initial value notifies nobody.
    m_constant.setTargets({constant}, false);
}

void LayoutConstraint::setOnChange(std::function<void()> onChange)
{
    m_onChange = std::move(onChange);
}

void LayoutConstraint::setConstant(double constant)
{
    m_constant.setTargets({constant}, false);
}

void LayoutConstraint::animateConstant(double constant)
{
    // Duration and pacing are read at this call, so the context must be current before it.
    const AnimationContext &context = AnimationContext::current();
    m_constant.setTargets({constant}, true, context.duration, context.timingFunction);
}

void LayoutConstraint::setActive(bool active)
{
    // Setting the same state again causes no relayout.
    if (m_active == active)
        return;
    m_active = active;
    changed();
}

void LayoutConstraint::changed()
{
    if (m_onChange)
        m_onChange();
}
