/*
 * Records path elements in call order and replays them into a QPainterPath on request. Nothing is
 * cached, so each bounds() or cgPath() call walks the whole list again.
 */
#include "ui/BezierPath.h"

void BezierPath::moveTo(QPointF point)
{
    // The two unused slots stay at the origin; cgPath() does not read them.
    m_elements.push_back({ElementType::moveTo, {point, {}, {}}});
}

void BezierPath::lineTo(QPointF point)
{
    m_elements.push_back({ElementType::lineTo, {point, {}, {}}});
}

void BezierPath::curveTo(QPointF end, QPointF control1, QPointF control2)
{
    // Stored in the order cubicTo() takes them, so the end point moves from the first argument to
    // the last slot.
    m_elements.push_back({ElementType::curveTo, {control1, control2, end}});
}

void BezierPath::closePath()
{
    m_elements.push_back({ElementType::closePath, {}});
}

QRectF BezierPath::bounds() const
{
    return cgPath().boundingRect();
}

QPainterPath BezierPath::cgPath() const
{
    QPainterPath path;
    path.setFillRule(m_windingRule == WindingRule::evenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    for (const Element &element : m_elements) {
        const auto &p = element.points;
        switch (element.type) {
        case ElementType::moveTo:
            path.moveTo(p[0]);
            break;
        case ElementType::lineTo:
            path.lineTo(p[0]);
            break;
        case ElementType::curveTo:
            path.cubicTo(p[0], p[1], p[2]);
            break;
        case ElementType::closePath:
            path.closeSubpath();
            break;
        }
    }
    return path;
}
