#pragma once

#include <QPainterPath>
#include <QWidget>

// The background of the timer window's content: the window background of the dark look with
// square top corners (the window hangs from the panel) and the bottom corners rounded.
//
// The shape is also the window's own where nothing can show through a window's transparent
// parts (no compositing manager): updateMask() then cuts the window to it.
class TimerWindowBackgroundView : public QWidget
{
    Q_OBJECT
public:
    static constexpr double cornerRadius = 6.0;

    explicit TimerWindowBackgroundView(QWidget *parent = nullptr);

    // The outline of `rect` with its two bottom corners rounded by cornerRadius.
    static QPainterPath outline(const QRectF &rect);
    // Applies the outline to the window: as its mask when the window is not translucent;
    // a translucent window shows the painted outline with smooth corners.
    virtual void updateMask();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
};
