#pragma once

#include "ui/ClockAnimation.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <utility>
#include <vector>

// The horizontal shake of a whole window that says "no" (the session editor plays it when its
// values cannot be saved): the window swings to its origin minus and plus a share of its width,
// `count` times, and comes back, over `duration` seconds, passing each turning point at equal
// steps of time. Paced by platform::Clock.
//
// Every step is computed from the one origin the shake started at and the last step lands
// exactly on it, so confirmations of earlier moves that the window manager sends late cannot
// make the window drift. Where the window system does not let the application move its windows
// (Wayland), the window's contents shake inside it instead.
//
// A window has at most one shake: a new one ends the one under way first (at its origin). The
// shake belongs to the window and goes away with it.
class WindowShake : public QObject
{
    Q_OBJECT
public:
    enum class Mode {
        automatic, // the window where it can be moved, else its contents
        window,
        contents,
    };

    // Shakes `window` (a top-level widget, shown; in contents mode any widget, whose children
    // shake); nothing for a count below 1 or a window without a native window. Returns the
    // shake under way, or none.
    static WindowShake *shake(QWidget *window, int count, double vigour, double duration,
                              Mode mode = Mode::automatic);
    // The shake under way (or finished) of a window, if any.
    static WindowShake *of(QWidget *window);

    // The horizontal offset from the origin `elapsed` seconds into a shake: the path 0, -d, +d,
    // ... (count times -d and +d), 0, each of its 2 × count + 1 legs in equal time.
    static double offsetAt(double elapsed, int count, double amplitude, double duration);

    bool isRunning() const { return m_animation.isRunning(); }
    Mode mode() const { return m_mode; }
    QPoint origin() const { return m_origin; }
    double amplitude() const { return m_amplitude; }
    // Ends the shake now, at the origin.
    void stop();

private:
    explicit WindowShake(QWidget *window);
    void start(int count, double vigour, double duration, Mode mode);
    void frame();
    void place(double dx);

    QWidget *m_window;
    Mode m_mode = Mode::window;
    QPoint m_origin;
    // The contents and where each stood, in contents mode.
    std::vector<std::pair<QPointer<QWidget>, QPoint>> m_contents;
    int m_count = 0;
    double m_amplitude = 0.0;
    double m_duration = 0.0;
    bool m_active = false;
    // The last shake of the window, whose origin a new one keeps while the window settles.
    bool m_hasShaken = false;
    double m_lastAmplitude = 0.0;
    ClockAnimation m_animation;
};
