/*
 * Pictures the large and the small start/pause button in their states, at rest, under the pointer,
 * pressed and halfway through a change. One template builds both kinds and brings them to the
 * chosen state without animation. Entries that need more pass a step that acts on the shown button
 * and then, where an animation is involved, advances the gallery's clock by a fixed amount.
 * Because time comes from that clock, a moment within an animation can be pictured exactly.
 */
#include "Gallery.h"
#include "GallerySupport.h"

#include "model/ColorSet.h"
#include "tasks/CircledStartPauseButton.h"
#include "timerwindow/TimerStartPauseButton.h"

namespace {

using State = StartPauseButtonState;

// The task colour of the pictures: #1E8DE8 with a dimmed background at 0.25.
const ColorSet &taskColors()
{
    // Every button here gets this set, so the colour named in the descriptions holds only as long
    // as id 6 keeps its values.
    return ColorSet::forColorId(6);
}

// Works for any button class that has the methods called here; no common base class is needed, as
// the calls are resolved at compile time.
template<typename Button>
std::unique_ptr<Button> made(QSize size, double cornerRadius, State state)
{
    auto b = std::make_unique<Button>();
    b->resize(size);
    b->setCornerRadius(cornerRadius);
    // Called by hand because no nib loads the button here. It follows the size and radius, so that
    // set-up depending on them sees the final values, and precedes the colours and state.
    b->awakeFromNib();
    b->setColorSet(taskColors());
    b->setState(state);
    // Both updates come after the colour set and the state, since they are what brings the looks
    // in line with them. Passing false goes straight to the end result; with true the picture
    // would catch the start of an animation.
    b->updateColors(false);
    b->updateIcons(false);
    return b;
}

std::unique_ptr<TimerStartPauseButton> timer(State state)
{
    // A radius of 32 is half of the 64 px side, which makes the square a full circle.
    return made<TimerStartPauseButton>({64, 64}, 32.0, state);
}

std::unique_ptr<CircledStartPauseButton> circled(State state)
{
    // Passes no radius, although the pictures expect a circle of radius 14, half of 28; the
    // rounding is thus not taken from this value.
    return made<CircledStartPauseButton>({28, 28}, 0.0, state);
}

// The pointer over it, with the 0.3 s hover animation run to its end.
std::function<void(QWidget &)> hovered()
{
    return [](QWidget &w) {
        // The hover has to come before the clock moves, or there would be no animation under way
        // to advance.
        gallery::hover(w);
        // 0.4 s is a little more than the 0.3 s the animation takes, so it is past its end and not
        // on its last frame.
        Gallery::clock().advance(0.4);
    };
}

const GalleryRegistration startPauseButtonRegistration{
        // --- TimerStartPauseButton -----------------------------------------------------------
        {QStringLiteral("timerwindow"), QStringLiteral("TimerStartPauseButton"),
         QStringLiteral("paused"),
         QStringLiteral("64 × 64, radius 32: #1E8DE8 at 0.25 over the window, the play triangle "
                        "(26 × 32) in #1E8DE8, 5 px right of the centre"),
         [] { return widgetItem(timer(State::paused)); }},
        {QStringLiteral("timerwindow"), QStringLiteral("TimerStartPauseButton"),
         QStringLiteral("running"),
         QStringLiteral("The triangle scaled by 13 fills the circle with #1E8DE8; the pause bars "
                        "in black at 0.65"),
         [] { return widgetItem(timer(State::running)); }},
        {QStringLiteral("timerwindow"), QStringLiteral("TimerStartPauseButton"),
         QStringLiteral("auto-tracking"),
         QStringLiteral("Filled #1E8DE8; the lightning bolt (26 × 38) in black at 0.65"),
         [] { return widgetItem(timer(State::autoTracking)); }},
        {QStringLiteral("timerwindow"), QStringLiteral("TimerStartPauseButton"),
         QStringLiteral("auto-tracking, hover"),
         QStringLiteral("Under the pointer the pause bars show; the bolt swells by 3.5 and stays "
                        "faintly (0.07)"),
         [] { return widgetItem(timer(State::autoTracking), hovered()); }},
        {QStringLiteral("timerwindow"), QStringLiteral("TimerStartPauseButton"),
         QStringLiteral("start countdown"),
         QStringLiteral("The bolt in #1E8DE8 on the dimmed background; no triangle"),
         [] { return widgetItem(timer(State::startCountdown)); }},
        {QStringLiteral("timerwindow"), QStringLiteral("TimerStartPauseButton"),
         QStringLiteral("start countdown, hover"),
         QStringLiteral("The abort glyph: a #1E8DE8 disc 33 across with the cross cut out; the "
                        "swollen bolt faint behind it"),
         [] { return widgetItem(timer(State::startCountdown), hovered()); }},
        {QStringLiteral("timerwindow"), QStringLiteral("TimerStartPauseButton"),
         QStringLiteral("running, pressed"),
         QStringLiteral("Mouse down: the whole button at opacity 0.5"),
         [] { return widgetItem(timer(State::running), [](QWidget &w) { gallery::press(w); }); }},
        {QStringLiteral("timerwindow"), QStringLiteral("TimerStartPauseButton"),
         QStringLiteral("starting, halfway"),
         QStringLiteral("0.15 s into the 0.3 s change from paused to running: the triangle "
                        "growing, the pause bars fading in"),
         [] {
             // Starts from a finished paused button, so that the change below has a settled state
             // to animate from.
             return widgetItem(timer(State::paused), [](QWidget &w) {
                 // The cast holds because the widget passed in is the one this entry has just
                 // made.
                 auto &b = static_cast<TimerStartPauseButton &>(w);
                 // The new state is set first and both updates follow with true, which starts the
                 // animated change; made() uses the same calls with false to skip it.
                 b.setState(State::running);
                 b.updateColors(true);
                 b.updateIcons(true);
                 // Half of 0.3 s. No further advance follows, so the animation stands still at its
                 // midpoint.
                 Gallery::clock().advance(0.15);
             });
         }},
        // --- CircledStartPauseButton ---------------------------------------------------------
        {QStringLiteral("timerwindow"), QStringLiteral("CircledStartPauseButton"),
         QStringLiteral("paused"),
         QStringLiteral("28 × 28, radius 14: the dimmed circle, the play triangle (10 × 12) 1 px "
                        "right of and above the centre"),
         [] { return widgetItem(circled(State::paused)); }},
        {QStringLiteral("timerwindow"), QStringLiteral("CircledStartPauseButton"),
         QStringLiteral("running"),
         QStringLiteral("Filled #1E8DE8 (triangle scaled by 6); pause bars black at 0.65"),
         [] { return widgetItem(circled(State::running)); }},
        {QStringLiteral("timerwindow"), QStringLiteral("CircledStartPauseButton"),
         QStringLiteral("auto-tracking"), QStringLiteral("Filled; the bolt black at 0.65"),
         [] { return widgetItem(circled(State::autoTracking)); }},
        {QStringLiteral("timerwindow"), QStringLiteral("CircledStartPauseButton"),
         QStringLiteral("auto-tracking, hover"),
         QStringLiteral("Under the pointer the pause bars; the bolt gone"),
         [] { return widgetItem(circled(State::autoTracking), hovered()); }},
        {QStringLiteral("timerwindow"), QStringLiteral("CircledStartPauseButton"),
         QStringLiteral("start countdown"),
         QStringLiteral("The bolt in #1E8DE8 on the dimmed circle"),
         [] { return widgetItem(circled(State::startCountdown)); }},
        {QStringLiteral("timerwindow"), QStringLiteral("CircledStartPauseButton"),
         QStringLiteral("start countdown, hover"),
         QStringLiteral("No abort glyph in this button: under the pointer only the dimmed "
                        "circle"),
         [] { return widgetItem(circled(State::startCountdown), hovered()); }},
};

} // namespace
