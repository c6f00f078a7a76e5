#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <array>
#include <vector>

// A path as a list of elements (move, line, cubic curve, close) with a winding rule: the form in
// which the controls' glyphs are written down, point by point. cgPath() turns it into the
// QPainterPath that painting uses.
class BezierPath
{
public:
    enum class ElementType { moveTo, lineTo, curveTo, closePath };
    enum class WindingRule { nonZero, evenOdd };

    // The points an element carries: move and line one (the point), a curve three (control
    // point 1, control point 2, end point), a close none.
    struct Element
    {
        ElementType type;
        std::array<QPointF, 3> points;
    };

    void moveTo(QPointF point);
    void lineTo(QPointF point);
    // A cubic curve given as glyph tables write it: the end point first, then the control points.
    void curveTo(QPointF end, QPointF control1, QPointF control2);
    void closePath();

    WindingRule windingRule() const { return m_windingRule; }
    void setWindingRule(WindingRule rule) { m_windingRule = rule; }

    const std::vector<Element> &elements() const { return m_elements; }
    bool isEmpty() const { return m_elements.empty(); }
    // The tight bounds of what the path encloses (curves at their extremes, not their control
    // points).
    QRectF bounds() const;

    // The same path as a QPainterPath, element by element in order and with no transform; its
    // fill rule follows the winding rule.
    QPainterPath cgPath() const;

private:
    std::vector<Element> m_elements;
    WindingRule m_windingRule = WindingRule::nonZero;
};
