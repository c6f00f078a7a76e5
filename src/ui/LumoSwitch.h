#pragma once

#include "platform/WeakRef.h"
#include "ui/AnimatedValues.h"
#include "ui/LumoSwitchDelegate.h"

#include <QAbstractButton>
#include <QColor>
#include <QPointer>

#include <optional>

class OverflowOverlay;

// The interaction under way on a switch.
enum class LumoSwitchState { none = 0, mouseDown = 1, inThreshold = 2, dragging = 3 };

// The on/off switch: a capsule track (grey off, green on) with a round light handle that the
// user clicks to toggle or drags from one end to the other. It tells its delegate after every
// change of its value, by the user or by code.
//
// A click, or a press that moves less than the drag threshold (3 px) sideways, toggles. A drag
// moves the handle with the pointer: reaching an end sets the value at once, while the button is
// still down; let go between the ends, the handle runs to the nearer end and the value follows.
// Handle moves from code and at the end of an interaction animate over 0.3 s (paced by
// platform::Clock); while the user holds the handle, it is drawn flat and setOn() is refused.
//
// The switch is drawn with the geometry of the frame it is made with (38 × 22 by default), and
// keeps that size. The handle's shadow reaches below the track: inside a parent it is drawn
// whole, over the switch's edges.
//
// Keyboard: the space bar toggles (as does the accessibility press action).
class LumoSwitch : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr double animationDuration = 0.3;

    explicit LumoSwitch(QWidget *parent = nullptr);
    LumoSwitch(const QRect &frame, QWidget *parent = nullptr);
    ~LumoSwitch() override;

    LumoSwitchDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(LumoSwitchDelegate *delegate) { m_delegate = delegate; }

    bool on() const { return m_on; }
    // Sets the value and moves the handle to the matching end, with or without animation; the
    // delegate hears of it when the value changes. Ignored while the user presses or drags.
    virtual void setOn(bool on, bool animated);

    LumoSwitchState interactionState() const { return m_state; }
    double dragThreshold() const { return m_dragThreshold; }
    // Where the handle stands (0 at the left, off end; 1 at the right, on end), and where it is
    // shown in the middle of an animation.
    double handlePosition() const { return m_handlePosition; }
    double shownHandlePosition() const { return m_shown.value(0); }
    // The handle as shown, in widget coordinates, and how much of the green track shows.
    QRectF handleFrame() const;
    double activeTrackOpacity() const { return m_shown.value(0); }
    // Whether the handle shows its flat, pressed look.
    bool showsPressedHandle() const { return m_flatHandle; }

    QSize sizeHint() const override;

protected:
    virtual void setup();
    virtual void setupLayers();
    virtual void updateHandleColors();
    virtual void layoutHandle(bool animated);

    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override;
    void checkStateSet() override;

private:
    void changeValue(bool on);
    void paintHandle(QPainter &painter) const;
    double handleTravel() const;

    platform::WeakRef<LumoSwitchDelegate> m_delegate;
    bool m_on = false;
    LumoSwitchState m_state = LumoSwitchState::none;
    double m_handlePosition = 0.0;
    std::optional<QPointF> m_dragStartPoint;
    double m_dragStartPosition = 0.0;

    // The layers, as set up from the frame at creation.
    QRectF m_trackRect;
    double m_trackRadius = 0.0;
    QRectF m_handleRect; // at the off end
    bool m_flatHandle = false;

    QColor m_activeColor;
    QColor m_inactiveColor;
    QColor m_handleTopColor;
    QColor m_handleBottomColor;
    QColor m_borderColor;
    double m_dragThreshold = 3.0;

    AnimatedValues m_shown; // the handle position as shown
    QPointer<OverflowOverlay> m_overflow;
};
