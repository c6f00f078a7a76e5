/*
 * Draws small sample glyphs and sends hand-made input events to widgets, so that an entry can show
 * a pressed, dragged, hovered or keyboard-focused state without a real pointer or keyboard. The
 * events go out through sendEvent, which delivers them before it returns, so the effect of one
 * helper is in place when the next one runs. A press lasts until release() is called on the same
 * widget.
 */
#pragma once

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

// Small helpers for gallery entries: sample images and the pointer states.
namespace gallery {

// A play triangle, a pause sign or a list glyph in opaque white on transparency: image
// entries show them as silhouettes in their tint colour.
enum class Glyph { play, pause, list, chart, caret, bolt };

// Coordinates are fractions of `size`, so a glyph keeps its proportions at any size: at 16 the
// play triangle spans x from 4 to 13.6.
inline QImage glyph(Glyph kind, int size = 16)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it is cleared before anything is painted.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Without a pen the shapes keep exactly their given bounds; an outline would widen them.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    const double s = size;
    switch (kind) {
    case Glyph::play: {
        QPainterPath path;
        path.moveTo(s * 0.25, s * 0.15);
        path.lineTo(s * 0.85, s * 0.5);
        path.lineTo(s * 0.25, s * 0.85);
        path.closeSubpath();
        painter.drawPath(path);
        break;
    }
    case Glyph::pause:
        painter.drawRect(QRectF(s * 0.22, s * 0.15, s * 0.2, s * 0.7));
        painter.drawRect(QRectF(s * 0.58, s * 0.15, s * 0.2, s * 0.7));
        break;
    case Glyph::list:
        // Tops at 0.2, 0.45 and 0.7 of the size: at 16 the bars start at 3.2, 7.2 and 11.2, each
        // 1.92 high.
        for (int i = 0; i < 3; ++i)
            painter.drawRect(QRectF(s * 0.15, s * (0.2 + 0.25 * i), s * 0.7, s * 0.12));
        break;
    case Glyph::caret: {
        QPainterPath path;
        path.moveTo(s * 0.1, s * 0.3);
        path.lineTo(s * 0.9, s * 0.3);
        path.lineTo(s * 0.5, s * 0.75);
        path.closeSubpath();
        painter.drawPath(path);
        break;
    }
    case Glyph::bolt: {
        QPainterPath path;
        path.moveTo(s * 0.6, s * 0.05);
        path.lineTo(s * 0.2, s * 0.55);
        path.lineTo(s * 0.48, s * 0.55);
        path.lineTo(s * 0.38, s * 0.95);
        path.lineTo(s * 0.8, s * 0.42);
        path.lineTo(s * 0.52, s * 0.42);
        path.closeSubpath();
        painter.drawPath(path);
        break;
    }
    case Glyph::chart:
        painter.drawRect(QRectF(s * 0.15, s * 0.5, s * 0.18, s * 0.35));
        painter.drawRect(QRectF(s * 0.41, s * 0.2, s * 0.18, s * 0.65));
        painter.drawRect(QRectF(s * 0.67, s * 0.4, s * 0.18, s * 0.45));
        break;
    }
    return image;
}

inline void pressAt(QWidget &widget, QPointF pos)
{
    QMouseEvent event(QEvent::MouseButtonPress, pos, widget.mapToGlobal(pos), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

inline void press(QWidget &widget)
{
    pressAt(widget, QRectF(widget.rect()).center());
}

inline void release(QWidget &widget)
{
    const QPointF pos = QRectF(widget.rect()).center();
    // The held buttons are the state after the event, so none is given here, while the button that
    // changed is still the left one.
    QMouseEvent event(QEvent::MouseButtonRelease, pos, widget.mapToGlobal(pos), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// A move with the left button held.
inline void dragTo(QWidget &widget, QPointF pos)
{
    // A move changes no button, so the left one appears only among those held.
    QMouseEvent event(QEvent::MouseMove, pos, widget.mapToGlobal(pos), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

inline void hover(QWidget &widget)
{
    const QPointF pos = QRectF(widget.rect()).center();
    QEnterEvent event(pos, pos, widget.mapToGlobal(pos));
    QApplication::sendEvent(&widget, &event);
}

// The Tab key pressed in a window: focus moves by keyboard, and shows as such.
inline void tab(QWidget &window)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(&window, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(&window, &release);
}

} // namespace gallery
