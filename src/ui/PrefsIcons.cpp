/*
 * Paints small symbols from vector shapes, chosen by name. image() prepares a transparent square,
 * scales the painter so that glyph coordinates fit any pixel size, and hands it to one drawing
 * function; symbol() repeats this for several sizes and gathers the results into one icon. The
 * drawing functions set their own pens and brushes but rely on the scaling and antialiasing
 * already being in place.
 */
#include "ui/PrefsIcons.h"

#include "ui/Palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <cmath>
#include <numbers>

namespace {

// Each glyph is drawn on a 24 × 24 grid.
constexpr double grid = 24.0;

// Builds one outline from a disc, eight teeth and a hole, then fills it once, so that overlapping
// parts don't show as darker patches in a translucent colour.
void drawGear(QPainter &painter, const QColor &color)
{
    QPainterPath gear;
    gear.addEllipse(QPointF(12, 12), 7.2, 7.2);
    for (int i = 0; i < 8; ++i) {
        QPainterPath tooth;
        // The tooth stands at twelve o'clock, centred on x = 12. It reaches down to y = 6.8, past
        // the disc's top at 4.8, so the union leaves no gap.
        tooth.addRoundedRect(QRectF(10.2, 1.8, 3.6, 5.0), 1.0, 1.0);
        // The last call applies first: the grid's middle moves to the origin, the tooth turns
        // there, and the middle moves back. With i = 2 the angle is 90° and the tooth points
        // right.
        gear = gear.united(
                QTransform().translate(12, 12).rotate(45.0 * i).translate(-12, -12).map(tooth));
    }
    QPainterPath hole;
    hole.addEllipse(QPointF(12, 12), 3.2, 3.2);
    painter.fillPath(gear.subtracted(hole), color);
}

void drawTimer(QPainter &painter, const QColor &color)
{
    painter.setPen(QPen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(12, 13), 8.5, 8.5);
    painter.drawLine(QPointF(12, 13), QPointF(12, 8));
    painter.drawLine(QPointF(12, 13), QPointF(15.5, 15));
    painter.drawLine(QPointF(10, 2.5), QPointF(14, 2.5)); // the crown
}

void drawCommand(QPainter &painter, const QColor &color)
{
    // A square whose sides run on into a loop at each corner.
    const double a = 3.2; // half the inner square
    const double r = 3.4; // loop radius
    QPainterPath path;
    for (const int sx : {-1, 1}) {
        for (const int sy : {-1, 1}) {
            // At a + r = 6.6 from the middle, each circle touches the extended lines of two sides.
            // For sx = sy = 1 the centre is (18.6, 18.6) and the circle's box starts at 15.2,
            // which is also the square's right and lower edge.
            const QPointF centre(12 + sx * (a + r), 12 + sy * (a + r));
            const QRectF box(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
            // The loop leaves the vertical side and returns to the horizontal one: 270° of
            // the circle, leaving out the quarter that faces the square.
            const double start = sx > 0 ? (sy > 0 ? 180 : 270) : (sy > 0 ? 90 : 0);
            // Without this move, arcTo would join the loop to the previous one with a straight
            // line.
            path.arcMoveTo(box, start);
            path.arcTo(box, start, 270);
        }
    }
    path.addRect(QRectF(12 - a, 12 - a, 2 * a, 2 * a));
    painter.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    // The sides between the square's corners and the loops.
    for (const int sx : {-1, 1}) {
        for (const int sy : {-1, 1}) {
            const QPointF corner(12 + sx * a, 12 + sy * a);
            // For the lower right corner (15.2, 15.2) the two lines end at (18.6, 15.2) and (15.2,
            // 18.6), exactly the end points of that loop's arc.
            painter.drawLine(corner, corner + QPointF(sx * r, 0));
            painter.drawLine(corner, corner + QPointF(0, sy * r));
        }
    }
}

void drawBellBadge(QPainter &painter, const QColor &color)
{
    QPainterPath bell;
    bell.moveTo(3.5, 18);
    // The outline runs along the base and back over the dome. Its curves mirror each other about x
    // = 12, so a change to one side needs its counterpart: 18 pairs with 6, 15.5 with 8.5.
    bell.lineTo(20.5, 18);
    bell.cubicTo(18.5, 16, 18, 14.5, 18, 11);
    bell.cubicTo(18, 7, 15.5, 4.5, 12, 4.5);
    bell.cubicTo(8.5, 4.5, 6, 7, 6, 11);
    bell.cubicTo(6, 14.5, 5.5, 16, 3.5, 18);
    bell.closeSubpath();
    painter.fillPath(bell, color);
    QPainterPath clapper;
    clapper.addEllipse(QPointF(12, 20), 2.3, 2.0);
    painter.fillPath(clapper, color);
    // The badge, cut free of the bell.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    // Clear erases whatever the brush covers, whatever its colour. The erased disc has radius 5
    // and the badge 3.4, which leaves a transparent ring 1.6 wide. The bell must therefore be
    // drawn before this step, and the mode set back before the badge.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QPointF(18.5, 5), 5.0, 5.0);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setBrush(Palette::paletteOrangeFF7601());
    painter.drawEllipse(QPointF(18.5, 5), 3.4, 3.4);
}

void drawSquareOnSquare(QPainter &painter, const QColor &color)
{
    // Two rounded squares, the front one over the back one's lower right corner.
    painter.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    QPainterPath back;
    back.addRoundedRect(QRectF(3.5, 3.5, 12, 12), 2.5, 2.5);
    QPainterPath front;
    front.addRoundedRect(QRectF(8.5, 8.5, 12, 12), 2.5, 2.5);
    QPainterPath frontArea;
    // The front square grown by 1.5 on every side. Half the 1.8 pen takes 0.9 of that, so a gap of
    // 0.6 stays between the front outline and the cut ends of the back one.
    frontArea.addRoundedRect(QRectF(7.0, 7.0, 15, 15), 3.5, 3.5);
    painter.save();
    QPainterPath everywhere;
    everywhere.addRect(QRectF(0, 0, grid, grid));
    painter.setClipPath(everywhere.subtracted(frontArea));
    painter.drawPath(back);
    // The clip has to go before the front square is drawn, since it excludes the whole area where
    // that square lies.
    painter.restore();
    painter.drawPath(front);
}

void drawClockArrowCirclepath(QPainter &painter, const QColor &color)
{
    // A clock whose rim is an arrow turning back: most of a circle, open at the upper left,
    // with the arrow head at its start.
    painter.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const QRectF rim(3.5, 3.5, 17, 17);
    QPainterPath arc;
    arc.arcMoveTo(rim, 150);
    // Angles run counter-clockwise from three o'clock. The arc starts at 150°, passes the left,
    // bottom and right, and ends at 450°, which is twelve o'clock; the 60° between 90° and 150°
    // stay open.
    arc.arcTo(rim, 150, 300);
    painter.drawPath(arc);
    QPainterPath head;
    // The arc's first point, about (4.6, 7.8). Placing the head relative to it keeps the two
    // joined if the rim changes.
    const QPointF tip = arc.pointAtPercent(0);
    head.moveTo(tip + QPointF(-3.2, -1.2));
    head.lineTo(tip + QPointF(0.6, 1.6));
    head.lineTo(tip + QPointF(1.6, -3.0));
    painter.drawPath(head);
    painter.drawLine(QPointF(12, 12), QPointF(12, 7.5));
    painter.drawLine(QPointF(12, 12), QPointF(15, 14));
}

void drawWandAndRays(QPainter &painter, const QColor &color)
{
    // A wand from the lower left towards the upper right, and rays around its tip.
    painter.setPen(QPen(color, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(QPointF(4, 20), QPointF(14.5, 9.5));
    painter.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF tip(17, 7);
    // With y pointing down, negative angles point up: the rays go up, upper right, right, lower
    // right and, at 225°, upper left. The lower left stays free for the wand.
    for (const double angle : {-90.0, -45.0, 0.0, 45.0, 180.0 + 45.0}) {
        const double radians = angle * std::numbers::pi / 180.0;
        const QPointF direction(std::cos(radians), std::sin(radians));
        painter.drawLine(tip + direction * 3.2, tip + direction * 5.6);
    }
}

} // namespace

QImage PrefsIcons::image(const QString &name, int size, const QColor &color)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be cleared before anything is painted.
    image.fill(Qt::transparent);
    const QColor ink = color.isValid() ? color : Palette::labelColor();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Pen widths scale along with the coordinates: at 48 pixels the factor is 2, and a 1.8 stroke
    // becomes 3.6 pixels wide.
    painter.scale(size / grid, size / grid);
    if (name == QStringLiteral("gearshape"))
        drawGear(painter, ink);
    else if (name == QStringLiteral("timer"))
        drawTimer(painter, ink);
    else if (name == QStringLiteral("command"))
        drawCommand(painter, ink);
    else if (name == QStringLiteral("bell.badge"))
        drawBellBadge(painter, ink);
    else if (name == QStringLiteral("square.on.square"))
        drawSquareOnSquare(painter, ink);
    else if (name == QStringLiteral("clock.arrow.circlepath"))
        drawClockArrowCirclepath(painter, ink);
    else if (name == QStringLiteral("wand.and.rays"))
        drawWandAndRays(painter, ink);
    else
        return QImage();
    return image;
}

QIcon PrefsIcons::symbol(const QString &name, const QColor &color)
{
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64}) {
        const QImage picture = image(name, size, color);
        // An unknown name already fails at the first size, so the caller gets an empty icon and
        // not a partly filled one.
        if (picture.isNull())
            return QIcon();
        icon.addPixmap(QPixmap::fromImage(picture));
    }
    return icon;
}
