/*
 * Shows a ProgressImage and keeps it matched to the widget. Property changes go to the image and
 * then through redraw(), which updates its size and pixel ratio, renders it and schedules a
 * repaint; paintEvent() draws the stored result. The accessors match the size first, so a caller
 * never gets an outdated one.
 */
#include "ui/ProgressImageView.h"

#include <QEvent>
#include <QPainter>

ProgressImageView::ProgressImageView(QWidget *parent)
    : QWidget(parent), m_image(ProgressImage::defaultType, QSizeF(size()))
{ }

ProgressImage *ProgressImageView::progressImage()
{
    followSize();
    return &m_image;
}

const ProgressImage *ProgressImageView::progressImage() const
{
    followSize();
    return &m_image;
}

void ProgressImageView::followSize() const
{
    // setSize() renders, so the comparison saves a render on each query of an unchanged size.
    if (m_image.size() != QSizeF(size()))
        m_image.setSize(QSizeF(size()));
}

void ProgressImageView::redraw()
{
    followSize();
    // Read each time, because the ratio can change when the window moves to another screen.
    m_image.setDevicePixelRatio(devicePixelRatioF());
    m_image.render();
    update();
}

void ProgressImageView::setType(ProgressImage::ProgressType type)
{
    m_image.setType(type);
    redraw();
}

void ProgressImageView::setProgress(std::optional<double> progress)
{
    if (progress)
        m_image.setProgress(*progress); // clamps to 0 to 1
    if (progress)
        redraw();
    else
        update();
}

void ProgressImageView::setShowPercentage(bool show)
{
    m_image.setShowPercentage(show);
    redraw();
}

void ProgressImageView::setTypeVal(int value)
{
    m_typeVal = value;
    // A value such as 4 is remembered but leaves the image's type alone.
    if (value >= 0 && value <= 3)
        setType(ProgressImage::ProgressType(value));
}

void ProgressImageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    redraw();
}

void ProgressImageView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A new look (palette or style): the same progress drawn in the matching colours.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange
        || event->type() == QEvent::ThemeChange) {
        m_image.setProgress(m_image.progress());
        redraw();
    }
}

void ProgressImageView::paintEvent(QPaintEvent *)
{
    followSize();
    // A view without width or height has a null image.
    if (m_image.image().isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QRectF(QPointF(0, 0), m_image.size()), m_image.image());
}
