#pragma once

#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace tikora::test {

// Mouse and key events sent straight to a widget, as the window system would deliver them.
inline void sendMouse(QWidget &widget, QEvent::Type type, QPointF pos,
                      Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons held
            = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, pos, widget.mapToGlobal(pos),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

inline void press(QWidget &widget, QPointF pos)
{
    sendMouse(widget, QEvent::MouseButtonPress, pos);
}

inline void release(QWidget &widget, QPointF pos)
{
    sendMouse(widget, QEvent::MouseButtonRelease, pos);
}

// A move with the left button held (the widget that got the press keeps getting the moves).
inline void drag(QWidget &widget, QPointF pos)
{
    sendMouse(widget, QEvent::MouseMove, pos);
}

inline void click(QWidget &widget, QPointF pos)
{
    press(widget, pos);
    release(widget, pos);
}

inline void enter(QWidget &widget, QPointF pos)
{
    QEnterEvent event(pos, pos, widget.mapToGlobal(pos));
    QApplication::sendEvent(&widget, &event);
}

inline void leave(QWidget &widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(&widget, &event);
}

inline void key(QWidget &widget, QEvent::Type type, int key)
{
    QKeyEvent event(type, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

} // namespace tikora::test
