#pragma once

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>

class QPainter;

// What a control draws beyond its own bounds: a badge over its corner, a shadow under its knob.
// Qt clips every widget to its rectangle, so the overflow is painted by this overlay instead: a
// sibling of the control (a child of the control's parent), laid over the control grown by the
// margins, stacked above its siblings and let through by the mouse and the keyboard.
//
// The overlay follows the control's place, size, visibility and parent. It repaints along with
// the control: where it lies over the control Qt repaints it with the control; the ring outside
// the control it repaints itself whenever the control paints. A control without a parent (a
// window of its own) has no room around it: then the overlay stays hidden (isActive() is false)
// and the control draws the overflowing parts itself, clipped.
class OverflowOverlay : public QWidget
{
    Q_OBJECT
public:
    // Paints the overflowing parts; the painter's coordinates are the control's.
    using PaintFunction = std::function<void(QPainter &)>;

    OverflowOverlay(QWidget *control, QMargins margins, PaintFunction paint);

    QWidget *control() const { return m_control; }
    QMargins margins() const { return m_margins; }
    // Whether the overlay is in the control's parent and paints the overflow.
    bool isActive() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();
    QRegion overflowRegion() const;

    QPointer<QWidget> m_control;
    QMargins m_margins;
    PaintFunction m_paint;
};
