#pragma once

// The pacing of an animation: a cubic Bézier from (0, 0) to (1, 1) through two control points,
// mapping the share of elapsed time to the share of the change shown.
class MediaTimingFunction
{
public:
    constexpr MediaTimingFunction(double x1, double y1, double x2, double y2)
        : m_x1(x1), m_y1(y1), m_x2(x2), m_y2(y2)
    { }

    static constexpr MediaTimingFunction linear() { return {0.0, 0.0, 1.0, 1.0}; }
    static constexpr MediaTimingFunction easeInEaseOut() { return {0.42, 0.0, 0.58, 1.0}; }
    // The pacing of animations that name none (a gentle ease-in-ease-out).
    static constexpr MediaTimingFunction defaultTiming() { return {0.25, 0.1, 0.25, 1.0}; }

    // The shown share at the elapsed share t (clamped to 0 to 1).
    double valueAt(double t) const;

private:
    double m_x1, m_y1, m_x2, m_y2;
};
