#include "ui/WindowBackgroundView.h"

#include "ui/Palette.h"

#include <QPainter>

WindowBackgroundView::WindowBackgroundView(QWidget *parent) : BackgroundColoredView(parent) { }

void WindowBackgroundView::paintEvent(QPaintEvent *)
{
    // The material covers the view's own colour, as the effect view over its layer did; the
    // border stays on top.
    QPainter painter(this);
    paintBackground(painter, Palette::windowBackgroundColor());
}
