#pragma once

#include "platform/Clock.h"

#include <QColor>
#include <QWidget>

// The spinning progress indicator in the application's colour (the secondary label colour):
// twelve spokes around the centre, the brightest one stepping on by one every twelfth of a
// second while it spins, paced by platform::Clock. When stopped it shows all spokes dim, or
// nothing when displayedWhenStopped is off.
class LumoProgressIndicator : public QWidget
{
    Q_OBJECT
public:
    static constexpr int spokeCount = 12;
    static constexpr double stepInterval = 1.0 / 12.0;

    explicit LumoProgressIndicator(QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    bool isDisplayedWhenStopped() const { return m_displayedWhenStopped; }
    void setDisplayedWhenStopped(bool displayed);

    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return m_animating; }
    // The spoke that is brightest now.
    int step() const { return m_step; }

    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    bool m_displayedWhenStopped = true;
    bool m_animating = false;
    int m_step = 0;
    platform::Timer m_timer;
};
