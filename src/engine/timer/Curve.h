/*
 * Maps a progress t to an eased value through one switch per direction, with curves that run from
 * 0 at t = 0 to 1 at t = 1, up to rounding. The bounce and back shapes are written once, in
 * detail, and the opposite direction mirrors them as 1 - f(1 - t). The symmetric form amounts to
 * the accelerating curve at double speed and half height below t = 0.5, then the decelerating one
 * above it. No state is kept and t is not clamped, so callers hold the range.
 */
#pragma once

#include <cmath>
#include <concepts>
#include <functional>
#include <numbers>

// Easing curves: ten shapes, each accelerating (easeIn), decelerating (easeOut) and symmetric
// (easeInOut), as functions of the progress t from 0 to 1, for float and double.
enum class Curve {
    quadratic,
    cubic,
    quartic,
    quintic,
    sine,
    circular,
    exponential,
    elastic,
    back,
    bounce
};

namespace CurveMath {

template<std::floating_point T>
T easeIn(Curve curve, T t);
template<std::floating_point T>
T easeOut(Curve curve, T t);
template<std::floating_point T>
T easeInOut(Curve curve, T t);

namespace detail {

template<std::floating_point T>
constexpr T pi = std::numbers::pi_v<T>;

template<std::floating_point T>
T pow2(T x)
{
    return std::exp2(x);
}

// The back curve overshoots with sin(t·π) rather than a fixed constant.
template<std::floating_point T>
T backIn(T t)
{
    // At t = 0.5 this gives 0.125 - 0.5 = -0.375: the value dips below 0 before it climbs to 1, so
    // whoever takes the result must accept values outside 0 to 1.
    return t * t * t - t * std::sin(t * pi<T>);
}

template<std::floating_point T>
T bounceOut(T t)
{
    // Four parabolas that meet at height 1 at t = 4/11, 8/11 and 9/10. The first reaches it as 121
    // * (16/121) / 16 = 1, and the second sinks to 0.7 at t = 6/11 in between. A change to one
    // coefficient opens a jump at a seam.
    if (t < T(4) / T(11))
        return (T(121) * t * t) / T(16);
    if (t < T(8) / T(11))
        return (T(363) / T(40) * t * t) - (T(99) / T(10) * t) + T(17) / T(5);
    if (t < T(9) / T(10))
        return (T(4356) / T(361) * t * t) - (T(35442) / T(1805) * t) + T(16061) / T(1805);
    return (T(54) / T(5) * t * t) - (T(513) / T(25) * t) + T(268) / T(25);
}

} // namespace detail

template<std::floating_point T>
T easeIn(Curve curve, T t)
{
    using namespace detail;
    switch (curve) {
    case Curve::quadratic:
        return t * t;
    case Curve::cubic:
        return t * t * t;
    case Curve::quartic:
        return t * t * t * t;
    case Curve::quintic:
        return t * t * t * t * t;
    case Curve::sine:
        return std::sin((t - T(1)) * pi<T> / T(2)) + T(1);
    case Curve::circular:
        // The root needs t * t <= 1; a t slightly past 1, as summed steps can give, yields NaN.
        return T(1) - std::sqrt(T(1) - t * t);
    case Curve::exponential:
        // The power alone would start at 2^-10, about 0.001, so 0 is returned outright.
        return t == T(0) ? T(0) : pow2(T(10) * (t - T(1)));
    case Curve::elastic:
        return std::sin(T(13) * pi<T> / T(2) * t) * pow2(T(10) * (t - T(1)));
    case Curve::back:
        return backIn(t);
    case Curve::bounce:
        return T(1) - bounceOut(T(1) - t);
    }
    return t;
}

template<std::floating_point T>
T easeOut(Curve curve, T t)
{
    using namespace detail;
    switch (curve) {
    case Curve::quadratic:
        return -(t * (t - T(2)));
    case Curve::cubic: {
        const T f = t - T(1);
        return f * f * f + T(1);
    }
    case Curve::quartic: {
        const T f = t - T(1);
        // 1 - t equals -f, so this is 1 - f^4: at t = 0.5, -0.125 * 0.5 + 1 = 0.9375.
        return f * f * f * (T(1) - t) + T(1);
    }
    case Curve::quintic: {
        const T f = t - T(1);
        return f * f * f * f * f + T(1);
    }
    case Curve::sine:
        return std::sin(t * pi<T> / T(2));
    case Curve::circular:
        return std::sqrt((T(2) - t) * t);
    case Curve::exponential:
        return t == T(1) ? T(1) : T(1) - pow2(T(-10) * t);
    case Curve::elastic:
        return std::sin(T(-13) * pi<T> / T(2) * (t + T(1))) * pow2(T(-10) * t) + T(1);
    case Curve::back: {
        const T f = T(1) - t;
        return T(1) - backIn(f);
    }
    case Curve::bounce:
        return bounceOut(t);
    }
    return t;
}

template<std::floating_point T>
T easeInOut(Curve curve, T t)
{
    using namespace detail;
    const T half = T(1) / T(2);
    switch (curve) {
    case Curve::quadratic:
        // The symmetric quadratic is used nowhere; it is the usual in-out parabola pair.
        return t < half ? T(2) * t * t : (T(-2) * t * t) + (T(4) * t) - T(1);
    case Curve::cubic: {
        if (t < half)
            return T(4) * t * t * t;
        const T f = T(2) * t - T(2);
        return half * f * f * f + T(1);
    }
    case Curve::quartic: {
        if (t < half)
            return T(8) * t * t * t * t;
        const T f = t - T(1);
        return T(-8) * f * f * f * f + T(1);
    }
    case Curve::quintic: {
        if (t < half)
            return T(16) * t * t * t * t * t;
        const T f = T(2) * t - T(2);
        return half * f * f * f * f * f + T(1);
    }
    case Curve::sine:
        return half * (T(1) - std::cos(t * pi<T>));
    case Curve::circular:
        if (t < half)
            return half * (T(1) - std::sqrt(T(1) - T(4) * t * t));
        return half * (std::sqrt(-(T(2) * t - T(3)) * (T(2) * t - T(1))) + T(1));
    case Curve::exponential:
        // Without this the ends would come out as about 0.0005 and 0.9995.
        if (t == T(0) || t == T(1))
            return t;
        if (t < half)
            return half * pow2(T(20) * t - T(10));
        return T(-1) / T(2) * pow2(T(-20) * t + T(10)) + T(1);
    case Curve::elastic:
        if (t < half)
            return half * std::sin(T(13) * pi<T> / T(2) * (T(2) * t))
                    * pow2(T(10) * ((T(2) * t) - T(1)));
        return half
                * (std::sin(T(-13) * pi<T> / T(2) * ((T(2) * t - T(1)) + T(1)))
                           * pow2(T(-10) * (T(2) * t - T(1)))
                   + T(2));
    case Curve::back: {
        if (t < half) {
            const T f = T(2) * t;
            return half * backIn(f);
        }
        // f runs back from 1 to 0 over the second half. At t = 0.75 it is 0.5, backIn gives
        // -0.375, and the result is 0.5 * 1.375 + 0.5 = 1.1875, above 1.
        const T f = T(1) - (T(2) * t - T(1));
        return half * (T(1) - backIn(f)) + half;
    }
    case Curve::bounce:
        if (t < half)
            return half * easeIn(Curve::bounce, T(2) * t);
        return half * bounceOut(T(2) * t - T(1)) + half;
    }
    // Reached only for a value that names no enumerator; the progress then passes through
    // unchanged.
    return t;
}

} // namespace CurveMath
