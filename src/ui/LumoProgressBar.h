#pragma once

#include "ui/ClockAnimation.h"

#include <QColor>
#include <QWidget>

#include <optional>

// A thin horizontal bar over a background, growing from the left edge in proportion to a
// progress value. The owner sets the progress and then asks the bar to show it, animated or not.
class LumoProgressBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr double animationDuration = 0.3;

    explicit LumoProgressBar(QWidget *parent = nullptr);

    // The share of the width the bar covers, expected in 0 to 1 (owners clamp). Setting it
    // shows nothing until updateProgress() or the next resize.
    float progress() const { return m_progress; }
    void setProgress(float progress) { m_progress = progress; }

    std::optional<QColor> backgroundColor() const { return m_backgroundColor; }
    // None paints the background clear.
    void setBackgroundColor(std::optional<QColor> color);
    std::optional<QColor> barColor() const { return m_barColor; }
    // None paints the bar in the system blue.
    void setBarColor(std::optional<QColor> color);

    // Moves the bar to width × progress: over 0.3 s (paced by platform::Clock) when animated,
    // at once otherwise. It draws again only when the bar's edge moves to another device pixel:
    // a countdown that asks every second for a move of a fraction of a pixel costs no repaint,
    // and a move of one pixel of the interface (two device pixels at a scale of 2), which has
    // next to nothing between its ends to show, one repaint and no animation.
    virtual void updateProgress(bool animated);

    // The bar as it is shown at this moment (mid-animation included).
    QRectF barRect() const;
    // barRect() as painted: its right edge on the nearest device pixel.
    QRectF paintedBarRect() const;
    bool isAnimating() const { return m_animation.isRunning(); }

protected:
    virtual void setupLayers();
    // Background over the whole view, the bar at its share of the new width without animation.
    virtual void layoutLayers();

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    double targetWidth() const;
    // A width in whole device pixels of this view.
    int devicePixels(double width) const;
    // Asks for a repaint when the bar's edge now falls on another pixel than it was painted on.
    void updateIfMoved();

    float m_progress = 0.0f;
    std::optional<QColor> m_backgroundColor;
    std::optional<QColor> m_barColor;
    double m_barWidth = 0.0; // where the bar rests (and where an animation ends)
    double m_fromWidth = 0.0;
    ClockAnimation m_animation;
    int m_paintedPixels = -1; // the bar's width as last painted, in device pixels
};
