/*
 * Checks the tray item's view on its own, without a controller, timer or bus: layout, highlight,
 * clicks, fades and the icon it paints. The fixture fills in texts and options the way a
 * controller would, then reads frames, opacities, delegate calls or single pixels. Fades run on a
 * manual clock, so a test stops halfway through one by advancing it. Icon tests set the button's
 * state and colours directly and compare the painted pixels with colours worked out from the same
 * palette.
 */
#include "FakeAutoTracking.h"
#include "ui/MouseSupport.h"
#include "ui/RenderSupport.h"

#include "model/ColorSet.h"
#include "platform/Clock.h"
#include "timerwindow/BlacklistedMatchesIndicator.h"
#include "timerwindow/StatusBarDurationLabel.h"
#include "timerwindow/StatusBarProgressBar.h"
#include "timerwindow/StatusBarStartPauseButton.h"
#include "timerwindow/StatusBarView.h"
#include "timerwindow/StatusBarViewBackground.h"
#include "ui/Palette.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>

using namespace tikora::test;
using State = StartPauseButtonState;

namespace {

// Keeps the calls in the order they came, so one comparison shows both which were made and that
// there were no others.
class RecordingDelegate : public StatusBarItemViewDelegate
{
public:
    void statusBarItemDidToggleStartPause() override { calls << QStringLiteral("toggle"); }
    void statusBarItemDidClick() override { calls << QStringLiteral("click"); }
    void statusBarItemDidAbortCountdown() override { calls << QStringLiteral("abort"); }
    QStringList calls;
};

// The view as its controller sets it up: texts, then the label options, then the look.
class StatusBarViewTest : public ::testing::Test
{
protected:
    // The width is set last because requiredItemWidth() depends on the texts and on which labels
    // are shown. All three texts are set even when a label stays hidden, so hiding has something
    // to hide.
    void configure(bool dark, bool seconds, bool total)
    {
        view.setDarkMode(dark);
        view.currentDurationLabel()->setText(QStringLiteral("01:07"));
        view.currentDurationSecondsLabel()->setText(QStringLiteral("42"));
        view.totalDurationLabel()->setText(QStringLiteral("03:15"));
        view.setCurrentDurationShowSeconds(seconds);
        view.setTotalDurationLabelVisible(total);
        view.setItemWidth(view.requiredItemWidth());
    }

    // Passing false applies colours and icons at once, so the pixels can be read without advancing
    // the clock.
    void showState(State state, const ColorSet &colors)
    {
        view.startPauseButton()->setColorSet(colors);
        view.startPauseButton()->setState(state);
        view.startPauseButton()->updateColors(false);
        view.startPauseButton()->updateIcons(false);
    }

    // Declared before the view, so the clock exists when the view is built and outlives it.
    platform::ManualClock clock;
    StatusBarView view;
    // Not connected by the fixture; a test that wants to see clicks assigns it to the view.
    RecordingDelegate delegate;
};

TEST_F(StatusBarViewTest, ButtonFrameAndShapeFollowTheLook)
{
    struct Case
    {
        bool dark;
        QRect frame;
        double radius;
        QPointF offset;
    };
    // The dark frame is one point larger on each side than the light one: 16 by 14 at (6, 4)
    // becomes 18 by 16 at (5, 3).
    for (const Case &c : {Case{false, QRect(6, 4, 16, 14), 1.0, QPointF(0, 0)},
                          Case{true, QRect(5, 3, 18, 16), 1.8, QPointF(0.5, 0)}}) {
        view.setDarkMode(c.dark);
        const StatusBarStartPauseButton *button = view.startPauseButton();
        EXPECT_EQ(button->geometry(), c.frame) << "dark " << c.dark;
        EXPECT_DOUBLE_EQ(button->cornerRadius(), c.radius);
        EXPECT_EQ(button->startButtonOffset(), c.offset);
        EXPECT_EQ(button->cornerPositions(), Corners(3)) << "rounded at its left end only";
        EXPECT_FLOAT_EQ(button->darkIconOpacity(), c.dark ? 0.9f : 0.7f);
    }
}

TEST_F(StatusBarViewTest, LabelsFollowOneAnotherAndSetTheItemWidth)
{
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // The right edge of the button's frame: 6 + 16 in the light look, 5 + 18 in the dark one.
        const double buttonEnd = dark ? 23.0 : 22.0;

        configure(dark, false, false);
        const QRectF current = view.currentDurationLabel()->frame();
        EXPECT_DOUBLE_EQ(current.left(), buttonEnd + 3.0);
        EXPECT_TRUE(view.currentDurationSecondsLabel()->isHidden());
        EXPECT_TRUE(view.currentDurationColonLabel()->isHidden());
        EXPECT_TRUE(view.totalDurationLabel()->isHidden());
        // The item ends 8 points after its last visible label, whichever that is; the cases below
        // repeat this for the seconds and for the total.
        EXPECT_DOUBLE_EQ(view.requiredItemWidth(), current.right() + 8.0);
        const double narrow = view.requiredItemWidth();

        configure(dark, true, false);
        const QRectF seconds = view.currentDurationSecondsLabel()->frame();
        const QRectF colon = view.currentDurationColonLabel()->frame();
        EXPECT_FALSE(view.currentDurationSecondsLabel()->isHidden());
        EXPECT_DOUBLE_EQ(seconds.left(), view.currentDurationLabel()->frame().right() + 0.5);
        // The colon starts 4 points before the seconds, inside the space at the end of the
        // minutes, so it adds nothing to the width.
        EXPECT_DOUBLE_EQ(colon.left(), seconds.left() - 4.0);
        EXPECT_DOUBLE_EQ(view.requiredItemWidth(), seconds.right() + 8.0);
        EXPECT_GT(view.requiredItemWidth(), narrow);

        configure(dark, true, true);
        const QRectF total = view.totalDurationLabel()->frame();
        // 4 points after the seconds' frame less 2.5: their 2-point inset and the half point
        // they stand off the minutes.
        EXPECT_DOUBLE_EQ(total.left(), seconds.right() - 2.5 + 4.0);
        EXPECT_DOUBLE_EQ(view.requiredItemWidth(), total.right() + 8.0);

        // Without seconds the total moves up to the minutes: 2 points after their frame, which is
        // the 4-point gap less a 2-point inset.
        configure(dark, false, true);
        EXPECT_DOUBLE_EQ(view.totalDurationLabel()->frame().left(),
                         view.currentDurationLabel()->frame().right() - 2.0 + 4.0);

        // The countdown bar runs from just after the button to the margin.
        const QRect bar = view.progressBar()->geometry();
        EXPECT_EQ(bar.left(), int(buttonEnd) + 1);
        // In the light look, an item 100 points wide has a bar of 100 - 22 - 3 - 5 = 70 points,
        // from 23 up to 93.
        EXPECT_EQ(bar.width(), view.width() - int(buttonEnd) - 3 - 5);
    }
}

TEST_F(StatusBarViewTest, SecondsReadDimmerUnlessHighlightedAndOnlyWhileEnabled)
{
    configure(true, true, false);
    EXPECT_DOUBLE_EQ(view.currentDurationSecondsLabel()->alphaValue(), 0.5);
    EXPECT_DOUBLE_EQ(view.currentDurationColonLabel()->alphaValue(), 0.5);
    EXPECT_DOUBLE_EQ(view.currentDurationLabel()->alphaValue(), 1.0);

    // On the highlight the seconds and their colon go to full opacity and the text takes the
    // colour for selected controls.
    view.setHighlighted(true);
    EXPECT_DOUBLE_EQ(view.currentDurationSecondsLabel()->alphaValue(), 1.0);
    EXPECT_TRUE(view.backgroundView()->isHighlighted());
    EXPECT_EQ(view.currentDurationLabel()->textColor(), Palette::alternateSelectedControlColor());

    // Disabled, the look stays as it was.
    view.setEnabled(false);
    // Refused while disabled: background and seconds keep their highlighted look although the call
    // asks for the opposite.
    view.setHighlighted(false);
    EXPECT_TRUE(view.backgroundView()->isHighlighted());
    EXPECT_DOUBLE_EQ(view.currentDurationSecondsLabel()->alphaValue(), 1.0);
    view.setEnabled(true);
    // Asked for again once the view is enabled, and now it takes effect.
    view.setHighlighted(false);
    EXPECT_FALSE(view.backgroundView()->isHighlighted());
    EXPECT_EQ(view.currentDurationLabel()->textColor(), Palette::paletteLabel());
}

TEST_F(StatusBarViewTest, ClicksReachTheDelegateOnlyWhileEnabled)
{
    configure(true, true, false);
    view.delegate = &delegate;
    FakeAutoTracking autoTracking;
    view.setAutoTracking(&autoTracking);

    // Ten points from the right edge is well clear of the button, so this counts as a click on the
    // item itself.
    click(view, QPointF(view.width() - 10, 11));
    view._onPlayPauseClick();
    EXPECT_EQ(delegate.calls, (QStringList{QStringLiteral("click"), QStringLiteral("toggle")}));

    // The button pressed in its countdown state aborts the countdown.
    autoTracking.setCountdown(ATCountdownState::toStart, nullptr, 0.3f);
    // Makes the view work out the button's state again. With no session running and a countdown
    // active, that is startCountdown.
    view.setSessionRunning(false);
    EXPECT_EQ(view.startPauseButton()->state(), State::startCountdown);
    delegate.calls.clear();
    // The point is in the button's own coordinates, the middle of its 18 by 16 frame in the dark
    // look.
    press(*view.startPauseButton(), QPointF(9, 8));
    release(*view.startPauseButton(), QPointF(9, 8));
    EXPECT_EQ(delegate.calls, QStringList{QStringLiteral("abort")});

    // While a prompt is up the item and its button do nothing.
    delegate.calls.clear();
    // The view and its button each have their own enabled flag, and both are turned off here.
    view.setEnabled(false);
    view.startPauseButton()->setEnabled(false);
    click(view, QPointF(view.width() - 10, 11));
    press(*view.startPauseButton(), QPointF(9, 8));
    EXPECT_TRUE(delegate.calls.isEmpty());
}

TEST_F(StatusBarViewTest, TheDotFadesOutThenHidesAndShowsBeforeFadingIn)
{
    view.setBlacklistedMatchedIndicatorVisible(true, false);
    BlacklistedMatchesIndicator *dot = view.blacklistedMatchedIndicator();
    EXPECT_FALSE(dot->isHidden());
    EXPECT_DOUBLE_EQ(dot->alphaValue(), 1.0);

    // Hiding with a fade must leave the dot shown until the fade is over. It is still partly
    // visible after 0.15 seconds and hidden after 0.35.
    view.setBlacklistedMatchedIndicatorVisible(false, true);
    clock.advance(0.15);
    EXPECT_FALSE(dot->isHidden()) << "still fading";
    EXPECT_GT(dot->alphaValue(), 0.0);
    clock.advance(0.2);
    EXPECT_TRUE(dot->isHidden());

    view.setBlacklistedMatchedIndicatorVisible(true, true);
    EXPECT_FALSE(dot->isHidden()) << "shown before the fade starts";
    // The opposite order applies here: the dot is unhidden straight away but begins nearly
    // transparent, as a fade on a hidden widget would not be seen.
    EXPECT_LT(dot->alphaValue(), 0.5);
    clock.advance(0.35);
    EXPECT_DOUBLE_EQ(dot->alphaValue(), 1.0);
}

TEST_F(StatusBarViewTest, TheCountdownBarFadesOverHalfASecond)
{
    view.setProgressBarVisible(true, true);
    clock.advance(0.25);
    EXPECT_GT(view.progressBarAlpha(), 0.0);
    EXPECT_LT(view.progressBarAlpha(), 1.0);
    // 0.55 seconds in all, so the half-second fade is complete. Hiding without a fade then drops
    // the opacity to 0 with no time passing.
    clock.advance(0.3);
    EXPECT_DOUBLE_EQ(view.progressBarAlpha(), 1.0);
    view.setProgressBarVisible(false, false);
    EXPECT_DOUBLE_EQ(view.progressBarAlpha(), 0.0);
}

// --- The tray icon ----------------------------------------------------------------------------

// The icon over a dark panel, at 44 px (two points a pixel).
QImage iconOf(const StatusBarView &view, const QString &text = QString())
{
    QImage icon = view.itemIcon(44, text);
    // Painting onto an opaque background turns half-transparent pixels into plain colours that can
    // be compared with a result of over().
    QImage panel(icon.size(), QImage::Format_ARGB32_Premultiplied);
    panel.fill(Qt::black);
    QPainter painter(&panel);
    painter.drawImage(0, 0, icon);
    return panel;
}

TEST_F(StatusBarViewTest, IconShowsTheButtonInTheTaskColour)
{
    const ColorSet &colors = ColorSet::forColorId(6); // #1E8DE8
    view.setDarkMode(true);
    // The icon is drawn in the dark-mode version of the task's colour, so the raw base colour
    // would not do for the comparison.
    const QColor shown = Palette::adjustedForDarkMode(colors.baseColor, true);

    showState(State::running, colors);
    QImage icon = view.itemIcon(44);
    EXPECT_EQ(icon.size(), QSize(44, 44));
    // Filled with the colour; the pause bars dark in the middle.
    EXPECT_TRUE(sameColor(iconOf(view).pixelColor(6, 22), shown, 3));
    // Read from the icon itself and not from iconOf(), where a transparent corner would show as
    // the black behind it.
    EXPECT_TRUE(sameColor(icon.pixelColor(0, 0), Qt::transparent)) << "rounded corner";
    // A region is searched because the exact pixels of the bars do not matter; it is centred near
    // the middle of the 44-pixel icon.
    EXPECT_TRUE(containsColor(iconOf(view), QRect(15, 14, 14, 16),
                              over(Palette::withAlpha(Qt::black, 0.9), shown), 4));

    showState(State::paused, colors);
    const QImage paused = iconOf(view);
    // The dimmed background at the edge, the triangle in the colour at the centre.
    EXPECT_TRUE(sameColor(paused.pixelColor(4, 22),
                          over(Palette::withAlpha(shown, colors.dimmedColorAlpha), Qt::black), 3));
    EXPECT_TRUE(containsColor(paused, QRect(16, 16, 12, 12), shown, 3));
}

TEST_F(StatusBarViewTest, IconCarriesTheCountdownBarAndTheDot)
{
    const ColorSet &colors = ColorSet::forColorId(0); // #FF0050
    view.setDarkMode(true);
    showState(State::startCountdown, colors);
    view.progressBar()->setBarColor(colors.baseColor);
    view.progressBar()->setProgress(0.25f);
    // Shown without a fade, since a bar still fading in would not have its full colour.
    view.setProgressBarVisible(true, false);

    const QImage icon = iconOf(view);
    // The bar covers rows 38 to 43, and row 42 lies inside it, away from its upper edge.
    const int barRow = 42; // the bar is the bottom 3 points: 6 pixels
    int filled = 0;
    for (int x = 0; x < icon.width(); ++x)
        filled += sameColor(icon.pixelColor(x, barRow), colors.baseColor, 3) ? 1 : 0;
    // 44 × 0.25 is 11 pixels; one either way allows for a blended pixel at the end of the bar.
    EXPECT_NEAR(filled, 11, 1) << "a quarter of 44 pixels";
    EXPECT_FALSE(containsColor(icon, QRect(0, 0, 44, 4), Qt::white, 10)) << "no dot yet";

    view.setBlacklistedMatchedIndicatorVisible(true, false);
    const QImage dotted = iconOf(view);
    // The dot's white centre at the top right, ringed in dark grey.
    EXPECT_TRUE(sameColor(dotted.pixelColor(36, 8), Qt::white, 10));

    view.setProgressBarVisible(false, false);
    // Column 2 lay within the 11 filled pixels, so losing the colour there shows that the bar is
    // gone.
    const QImage plain = iconOf(view);
    EXPECT_FALSE(sameColor(plain.pixelColor(2, barRow), colors.baseColor, 3));
}

TEST_F(StatusBarViewTest, IconReadsHoursAndMinutesInTheGlyphsColours)
{
    const ColorSet &colors = ColorSet::forColorId(6);
    view.setDarkMode(true);
    const QColor shown = Palette::adjustedForDarkMode(colors.baseColor, true);

    showState(State::running, colors);
    const QImage running = iconOf(view, QStringLiteral("1:07"));
    // Dark ink on the full colour; the middle row crosses the digits.
    EXPECT_TRUE(sameColor(running.pixelColor(2, 22), shown, 3));
    EXPECT_TRUE(containsColor(running, QRect(4, 14, 36, 16),
                              over(Palette::withAlpha(Qt::black, 0.9), shown), 6));

    showState(State::paused, colors);
    const QImage paused = iconOf(view, QStringLiteral("1:07"));
    // Paused swaps the colours: the digits take the task's colour and the background is dimmed, so
    // the pixel at the left edge no longer has the full colour.
    EXPECT_TRUE(containsColor(paused, QRect(4, 14, 36, 16), shown, 6));
    EXPECT_FALSE(sameColor(paused.pixelColor(2, 22), shown, 3));
}

TEST_F(StatusBarViewTest, LabelLineAndItsGuide)
{
    configure(true, true, true);
    EXPECT_EQ(view.labelText(), QStringLiteral("01:07:42 · 03:15"));
    // The guide has the label's shape with a zero for every digit, so it changes when parts come
    // or go but not as the time runs.
    EXPECT_EQ(view.labelGuide(), QStringLiteral("00:00:00 · 00:00"));
    configure(true, false, false);
    // The seconds and the total still have their texts, 42 and 03:15, but hidden labels stay out
    // of the line along with their separators.
    EXPECT_EQ(view.labelText(), QStringLiteral("01:07"));
}

} // namespace
