#pragma once

#include <QPainterPath>
#include <QRectF>

#include <cstdint>
#include <initializer_list>

// A set of rectangle corners to round. The raw values name the corners as the original's
// y-up view coordinates did: minY is the lower edge there, so 1 and 4 are the lower corners and
// 2 and 8 the upper ones; 3 is the left pair, 12 the right pair, 5 the lower pair, 15 all four.
// Any raw value is accepted; bits above 8 are kept and ignored by the path.
class Corners
{
public:
    using RawValue = std::int64_t;

    static const Corners minXMinY; // 1: lower left
    static const Corners minXMaxY; // 2: upper left
    static const Corners maxXMinY; // 4: lower right
    static const Corners maxXMaxY; // 8: upper right
    static const Corners all;      // 15

    constexpr Corners() = default;
    constexpr explicit Corners(RawValue rawValue) : m_raw(rawValue) { }
    constexpr Corners(std::initializer_list<Corners> members)
    {
        for (Corners c : members)
            m_raw |= c.m_raw;
    }

    constexpr RawValue rawValue() const { return m_raw; }
    constexpr bool isEmpty() const { return m_raw == 0; }
    constexpr bool contains(Corners member) const { return (m_raw & member.m_raw) == member.m_raw; }
    constexpr bool isSubset(Corners other) const { return (m_raw & ~other.m_raw) == 0; }
    constexpr bool isSuperset(Corners other) const { return other.isSubset(*this); }
    constexpr bool isDisjoint(Corners other) const { return (m_raw & other.m_raw) == 0; }

    constexpr Corners unite(Corners other) const { return Corners(m_raw | other.m_raw); }
    constexpr Corners intersect(Corners other) const { return Corners(m_raw & other.m_raw); }
    constexpr Corners symmetricDifference(Corners other) const
    {
        return Corners(m_raw ^ other.m_raw);
    }
    constexpr Corners subtract(Corners other) const { return Corners(m_raw & ~other.m_raw); }
    constexpr void insert(Corners member) { m_raw |= member.m_raw; }
    constexpr void remove(Corners member) { m_raw &= ~member.m_raw; }

    constexpr Corners operator|(Corners other) const { return unite(other); }
    constexpr Corners operator&(Corners other) const { return intersect(other); }
    constexpr Corners operator^(Corners other) const { return symmetricDifference(other); }
    constexpr Corners operator-(Corners other) const { return subtract(other); }
    constexpr bool operator==(const Corners &) const = default;

private:
    RawValue m_raw = 0;
};

inline constexpr Corners Corners::minXMinY{1};
inline constexpr Corners Corners::minXMaxY{2};
inline constexpr Corners Corners::maxXMinY{4};
inline constexpr Corners Corners::maxXMaxY{8};
inline constexpr Corners Corners::all{15};

// Which way y grows in the coordinates a path is built for.
enum class YAxis {
    down, // Qt widgets and images: the rectangle's top() is its upper edge
    up    // the original's view coordinates: the rectangle's y() is its lower edge
};

// The outline of `rect` with the corners in `corners` rounded by `radius`. Each rounded corner
// is one cubic segment with its control points on the two edges 0.44 × radius from the corner.
// The outline starts at the lower right corner and runs through the upper right, upper left and
// lower left (counter-clockwise on screen), then closes. The radius is used as given, even when
// it exceeds half a side.
//
// The corner names keep their on-screen meaning in either coordinate system: with YAxis::down
// (the default, for painting widgets) Corners::minXMinY is the lower left corner of the widget.
QPainterPath roundedRectWithCorners(const QRectF &rect, Corners corners, double radius,
                                    YAxis yAxis = YAxis::down);
