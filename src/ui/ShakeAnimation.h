#pragma once

#include "ui/ClockAnimation.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

// A horizontal shake that says "no" (a refused date, a refused entry): the widget swings between
// its place minus and plus a share of its width, `count` times there and back, over `duration`
// seconds, linearly, then stands where it stood. Paced by platform::Clock.
class ShakeAnimation
{
public:
    // Starts the shake from where the widget stands now; a shake under way ends first. `vigour`
    // is the share of the widget's width it swings to either side.
    void shake(QWidget *widget, int count, double vigour, double duration);
    bool isRunning() const { return m_animation.isRunning(); }

    // The horizontal offset from the widget's place `elapsed` seconds into a shake: each half
    // swing of duration / (2 × count) runs from -amplitude to +amplitude or back; 0 once over.
    static double offsetAt(double elapsed, int count, double amplitude, double duration);

private:
    void frame();
    void finish();

    ClockAnimation m_animation;
    QPointer<QWidget> m_widget;
    QPoint m_origin;
    int m_count = 0;
    double m_amplitude = 0.0;
    double m_duration = 0.0;
};
