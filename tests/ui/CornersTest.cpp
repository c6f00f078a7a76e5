#include "ui/Corners.h"

#include <gtest/gtest.h>

namespace {

// The path's elements as (type, x, y), with the point of a curve's control data.
struct Element
{
    QPainterPath::ElementType type;
    double x, y;
};

std::vector<Element> elements(const QPainterPath &path)
{
    std::vector<Element> out;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        out.push_back({e.type, e.x, e.y});
    }
    return out;
}

void expectPoint(const Element &e, QPainterPath::ElementType type, double x, double y)
{
    EXPECT_EQ(e.type, type);
    EXPECT_NEAR(e.x, x, 1e-9);
    EXPECT_NEAR(e.y, y, 1e-9);
}

} // namespace

TEST(Corners, SetOperations)
{
    const Corners left = Corners::minXMinY | Corners::minXMaxY;
    EXPECT_EQ(left.rawValue(), 3);
    EXPECT_EQ((Corners{Corners::maxXMinY, Corners::maxXMaxY}).rawValue(), 12);
    EXPECT_EQ(Corners::all.subtract(left).rawValue(), 12);
    EXPECT_EQ((left ^ Corners(5)).rawValue(), 6);
    EXPECT_TRUE(left.isSubset(Corners::all));
    EXPECT_TRUE(Corners::all.isSuperset(left));
    EXPECT_TRUE(left.isDisjoint(Corners(12)));
    Corners c;
    c.insert(Corners::maxXMaxY);
    c.remove(Corners::maxXMaxY);
    EXPECT_TRUE(c.isEmpty());
    // Bits above 8 are kept, and ignored by the path.
    EXPECT_EQ(Corners(15 | 64).rawValue(), 79);
    EXPECT_EQ(roundedRectWithCorners({0, 0, 100, 40}, Corners(15 | 64), 10),
              roundedRectWithCorners({0, 0, 100, 40}, Corners::all, 10));
}

TEST(Corners, AllFourInYUpCoordinatesStartAtTheLowerRight)
{
    using T = QPainterPath::ElementType;
    const auto e = elements(roundedRectWithCorners({0, 0, 100, 40}, Corners::all, 10, YAxis::up));
    ASSERT_GE(e.size(), 4u);
    expectPoint(e[0], T::MoveToElement, 90, 0);
    expectPoint(e[1], T::CurveToElement, 95.6, 0); // control points 0.44 × r from the corner
    expectPoint(e[2], T::CurveToDataElement, 100, 4.4);
    expectPoint(e[3], T::CurveToDataElement, 100, 10);
    // Then up the right edge, over the top and down the left, four curves in all.
    expectPoint(e[4], T::LineToElement, 100, 30);
    expectPoint(e[7], T::CurveToDataElement, 90, 40);
    expectPoint(e[8], T::LineToElement, 10, 40);
    expectPoint(e[11], T::CurveToDataElement, 0, 30);
    expectPoint(e[12], T::LineToElement, 0, 10);
    expectPoint(e[15], T::CurveToDataElement, 10, 0);
}

TEST(Corners, WidgetCoordinatesKeepTheCornersWhereTheyAreOnScreen)
{
    using T = QPainterPath::ElementType;
    // In y-down coordinates the lower edge is at y = 40: the same outline, mirrored.
    const auto e = elements(roundedRectWithCorners({0, 0, 100, 40}, Corners::all, 10));
    expectPoint(e[0], T::MoveToElement, 90, 40);
    expectPoint(e[1], T::CurveToElement, 95.6, 40);
    expectPoint(e[2], T::CurveToDataElement, 100, 35.6);
    expectPoint(e[3], T::CurveToDataElement, 100, 30);

    // The two lower corners (5) round the bottom of a widget; the top stays square.
    const QPainterPath lower = roundedRectWithCorners({0, 0, 100, 40}, Corners(5), 10);
    EXPECT_TRUE(lower.contains(QPointF(0.5, 0.5)));
    EXPECT_FALSE(lower.contains(QPointF(0.5, 39.5)));
    EXPECT_FALSE(lower.contains(QPointF(99.5, 39.5)));
}

TEST(Corners, SquareAndPartlyRoundedOutlines)
{
    using T = QPainterPath::ElementType;
    // No corners: move, three lines, and the closing line back to the start.
    const auto square = elements(roundedRectWithCorners({0, 0, 100, 40}, Corners(), 10, YAxis::up));
    ASSERT_EQ(square.size(), 5u);
    expectPoint(square[0], T::MoveToElement, 100, 0);
    expectPoint(square[1], T::LineToElement, 100, 40);
    expectPoint(square[2], T::LineToElement, 0, 40);
    expectPoint(square[3], T::LineToElement, 0, 0);
    expectPoint(square[4], T::LineToElement, 100, 0);
    // Radius 0 rounds nothing visible whatever the corners.
    EXPECT_EQ(roundedRectWithCorners({0, 0, 100, 40}, Corners::all, 0).boundingRect(),
              QRectF(0, 0, 100, 40));

    const QPainterPath left = roundedRectWithCorners({0, 0, 100, 40}, Corners(3), 10);
    EXPECT_FALSE(left.contains(QPointF(0.5, 0.5)));
    EXPECT_FALSE(left.contains(QPointF(0.5, 39.5)));
    EXPECT_TRUE(left.contains(QPointF(99.5, 0.5)));
    EXPECT_TRUE(left.contains(QPointF(99.5, 39.5)));

    // A radius beyond half the height overlaps, without complaint.
    const QPainterPath huge = roundedRectWithCorners({0, 0, 100, 40}, Corners::all, 60);
    EXPECT_EQ(huge.elementCount(), 17);
}
