#pragma once

#include "ui/ClockAnimation.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

// Turns a group of ordinary child widgets (labels, icons) into one clickable area: a rounded
// background that changes colour when the pointer is over it and while it is pressed, an action
// that runs on the press (not the release), and extra widgets shown only while the pointer is
// over it (the timer panel's double caret).
//
// The owner adds the children, sets the properties, then calls awakeFromNib(); setting a
// property shows nothing by itself. Every background change animates over animationDuration
// from the colour last set (not from the colour shown mid-way), as a layer's basic animation
// does. A disabled control keeps the background it has and ignores the pointer.
class LumoContainerButton : public QWidget
{
    Q_OBJECT
    // Set by name, as interface descriptions do.
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(QColor highlightedBackgroundColor READ highlightedBackgroundColor WRITE
                       setHighlightedBackgroundColor)
    Q_PROPERTY(QColor hoveredBackgroundColor READ hoveredBackgroundColor WRITE
                       setHoveredBackgroundColor)
    Q_PROPERTY(double backgroundCornerRadius READ backgroundCornerRadius WRITE
                       setBackgroundCornerRadius)
    Q_PROPERTY(double animationDuration READ animationDuration WRITE setAnimationDuration)
public:
    explicit LumoContainerButton(QWidget *parent = nullptr);

    const std::function<void()> &onClick() const { return m_onClick; }
    void setOnClick(std::function<void()> onClick) { m_onClick = std::move(onClick); }
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color) { m_backgroundColor = color; }
    QColor highlightedBackgroundColor() const { return m_highlightedBackgroundColor; }
    void setHighlightedBackgroundColor(const QColor &c) { m_highlightedBackgroundColor = c; }
    QColor hoveredBackgroundColor() const { return m_hoveredBackgroundColor; }
    void setHoveredBackgroundColor(const QColor &color) { m_hoveredBackgroundColor = color; }
    double backgroundCornerRadius() const { return m_backgroundCornerRadius; }
    void setBackgroundCornerRadius(double radius) { m_backgroundCornerRadius = radius; }
    double animationDuration() const { return m_animationDuration; }
    void setAnimationDuration(double seconds) { m_animationDuration = seconds; }
    QList<QPointer<QWidget>> hoverViews() const { return m_hoverViews; }
    void setHoverViews(const QList<QWidget *> &views);

    // Set-up once the owner has built it: the background and corner radius, hover views hidden.
    void awakeFromNib();
    virtual void setup();
    // Animates the background from the colour last set to `color`; also used by the owner to
    // reset the look once its action is over.
    virtual void animateBackgroundColor(const QColor &color);

    // The background as drawn now, and the colour last set (where an animation is going).
    QColor layerBackgroundColor() const;
    QColor layerTargetColor() const { return m_layerColor; }
    bool isAnimating() const { return m_animation.isRunning(); }
    double layerCornerRadius() const { return m_layerCornerRadius; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void showHoverViews(bool show);

    std::function<void()> m_onClick;
    QColor m_backgroundColor = Qt::white;
    QColor m_highlightedBackgroundColor;
    QColor m_hoveredBackgroundColor;
    double m_backgroundCornerRadius = 4.0;
    double m_animationDuration = 0.1;
    QList<QPointer<QWidget>> m_hoverViews;

    // The layer: its colour (the model value), the colour an animation starts from, and the
    // corner radius set up.
    QColor m_layerColor = Qt::transparent;
    QColor m_fromColor = Qt::transparent;
    double m_layerCornerRadius = 0.0;
    ClockAnimation m_animation;
};
