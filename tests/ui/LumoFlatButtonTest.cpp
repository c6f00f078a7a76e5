/*
 * Checks a flat button by rendering it and comparing pixels, and by sending it events and counting
 * the actions that come out. The helpers at the top supply a button already on show, a plain image
 * to tint and a probe that notes the state at the time of each action. The tests run from colours
 * per state, through clicks, keys, hover and layout, to borders, timed flashes and the badge.
 * Pixel positions are picked to miss the title, the image or the border, so changing a size,
 * spacing or border width means working them out again.
 */
#include "MouseSupport.h"
#include "RenderSupport.h"

#include "platform/Clock.h"
#include "ui/LumoFlatButton.h"
#include "ui/Palette.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace tikora::test;
using State = LumoFlatButton::StateValue;

namespace {

// The four lie far apart, so a pixel compared with a small tolerance can match just one of them.
const QColor red(200, 30, 30);
const QColor green(30, 180, 60);
const QColor blue(40, 70, 220);
const QColor yellow(230, 210, 20);

// A square silhouette: opaque everywhere, so its core shows the tint exactly.
QImage solidImage(int size = 16)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// Sizes the button before showing it, so a test starts with a laid-out widget. Tests that need a
// layout after setting the image resize it once more.
struct ShownButton
{
    explicit ShownButton(QSize size = {100, 30})
    {
        button.resize(size);
        button.show();
    }
    LumoFlatButton button;
};

// Counts the actions a button sends and records its state at each.
struct ActionProbe : QObject
{
    // The action keeps references to both the probe and the button. The tests declare the probe
    // after the button, so the probe goes first and, being the target as well, takes the action
    // out of use with it.
    void attach(LumoFlatButton &button)
    {
        button.setTargetAction(this, [this, &button](QObject *sender) {
            ++count;
            lastSender = sender;
            stateSeen = button.state();
        });
    }
    int count = 0;
    QObject *lastSender = nullptr;
    // Starts at a value that no test expects to see, so an action that never came cannot pass for
    // a right state.
    State stateSeen = State::mixed;
};

} // namespace

TEST(LumoFlatButton, EachStateShowsItsColoursInBothBackgroundModes)
{
    // One row of the table: how to bring the button into a state, and the four colours it must
    // then show.
    struct StateCase
    {
        const char *name;
        bool pressed;
        bool selected;
        QColor background, border, title, image;
    };
    // Each state gets its own colour per element, so a pixel tells which column was used.
    const StateCase states[] = {
            {"normal", false, false, red, green, blue, yellow},
            {"pressed", true, false, green, blue, yellow, red},
            {"selected", false, true, blue, yellow, red, green},
            {"selected and pressed", true, true, yellow, red, green, blue},
    };
    for (const bool roundedMode : {true, false}) {
        for (const StateCase &s : states) {
            SCOPED_TRACE(std::string(s.name) + (roundedMode ? ", rounded" : ", outline"));
            ShownButton shown({120, 40});
            LumoFlatButton &b = shown.button;
            // Rounding the left corners alone switches the button from the rounded layer to a
            // drawn outline; with the default corners it stays rounded.
            if (!roundedMode)
                b.setCornerPositions(Corners::minXMinY | Corners::minXMaxY);
            b.setCornerRadius(6);
            b.setBorderWidth(2);
            b.setTitle(QStringLiteral("MMM"));
            b.setImagePosition(LumoFlatButton::ImagePosition::imageLeft);
            b.setImage(solidImage());
            b.setInnerSpacing(4);
            b.resize(121, 40); // the image is placed by the next size change
            b.setBackgroundColor(red), b.setBorderColor(green), b.setTitleColor(blue),
                    b.setImageColor(yellow);
            b.setBackgroundPressedColor(green), b.setBorderPressedColor(blue),
                    b.setTitlePressedColor(yellow), b.setImagePressedColor(red);
            b.setBackgroundSelectedColor(blue), b.setBorderSelectedColor(yellow),
                    b.setTitleSelectedColor(red), b.setImageSelectedColor(green);
            b.setBackgroundSelectedPressedColor(yellow), b.setBorderSelectedPressedColor(red),
                    b.setTitleSelectedPressedColor(green), b.setImageSelectedPressedColor(blue);
            // The state is set before the press, and the press is not released, so the picture is
            // taken with the button held and the state unchanged.
            b.setState(s.selected ? State::on : State::off);
            if (s.pressed)
                press(b, {60, 20});

            const QImage image = render(b);
            // With a border 2 wide, row 4 is inside it and still above the title, and row 0 below
            // is in the border itself.
            EXPECT_TRUE(sameColor(image.pixelColor(60, 4), s.background)) << "background";
            EXPECT_TRUE(sameColor(image.pixelColor(60, 0), s.border)) << "border";
            const QRect imageCore = b.imageFrame().toRect().adjusted(4, 4, -4, -4);
            EXPECT_TRUE(sameColor(image.pixelColor(imageCore.center()), s.image)) << "image";
            // Letter edges are smoothed, so no fixed pixel is sure to hold the full title colour;
            // the whole title area is searched instead.
            EXPECT_TRUE(containsColor(image, b.titleFrame().toRect(), s.title)) << "title";
        }
    }
}

TEST(LumoFlatButton, UnsetColoursShowGreyNoBorderNoImageAndLabelText)
{
    ShownButton shown;
    LumoFlatButton &b = shown.button;
    b.setTitle(QStringLiteral("MMM"));
    b.setImagePosition(LumoFlatButton::ImagePosition::imageLeft);
    b.setImage(solidImage());
    b.resize(100, 31);
    const QColor grey = Palette::grayColor();
    // The label colour is laid over the grey first, because any transparency in it would change
    // what the pixel shows.
    const QColor label = over(Palette::labelColor(), grey);

    for (const bool pressed : {false, true}) {
        SCOPED_TRACE(pressed ? "pressed" : "normal");
        if (pressed)
            press(b, {50, 15});
        const QImage image = render(b);
        EXPECT_TRUE(sameColor(image.pixelColor(0, 0), grey)); // no border
        // The image has its place in the layout, but without a tint colour the background shows
        // through where it would be.
        EXPECT_TRUE(sameColor(image.pixelColor(b.imageFrame().toRect().center()), grey));
        EXPECT_TRUE(containsColor(image, b.titleFrame().toRect(), label));
    }

    // No fallback to the normal colour: only backgroundColor set turns grey while pressed.
    LumoFlatButton only;
    only.resize(60, 20);
    only.show();
    only.setBackgroundColor(red);
    EXPECT_TRUE(sameColor(render(only).pixelColor(30, 10), red));
    // The pressed colour was never set, so the press must show the default grey and not the red.
    press(only, {30, 10});
    EXPECT_TRUE(sameColor(render(only).pixelColor(30, 10), grey));
}

TEST(LumoFlatButton, ToggleFlipsBeforeTheActionIsSent)
{
    ShownButton shown;
    ActionProbe probe;
    probe.attach(shown.button);

    // A button that is not momentary flips its state on each click: off to on, on to off. The
    // probe reads the state inside the action, which proves that the flip comes first.
    shown.button.setMomentary(false);
    click(shown.button, {50, 15});
    EXPECT_EQ(probe.count, 1);
    EXPECT_EQ(probe.stateSeen, State::on);
    EXPECT_EQ(probe.lastSender, &shown.button);
    click(shown.button, {50, 15});
    EXPECT_EQ(probe.stateSeen, State::off);
    shown.button.setState(State::mixed); // anything but on becomes on
    click(shown.button, {50, 15});
    EXPECT_EQ(probe.stateSeen, State::on);

    shown.button.setMomentary(true);
    click(shown.button, {50, 15});
    EXPECT_EQ(probe.stateSeen, State::on) << "a momentary button keeps its state";
    // Three toggling clicks and one momentary click make four; keeping the state does not hold
    // back the action.
    EXPECT_EQ(probe.count, 4);
}

TEST(LumoFlatButton, ActionGoesOutOnlyWithBothTargetAndAction)
{
    ShownButton shown;
    LumoFlatButton &b = shown.button;
    int sent = 0;
    // Captures the counter and nothing of the target, so it could still run once the target is
    // gone. An unchanged count therefore shows that the button itself holds the action back.
    const auto count = [&sent](QObject *) { ++sent; };

    b.setAction(count); // no target: nothing, and no fallback receiver
    click(b, {50, 15});
    EXPECT_EQ(sent, 0);

    auto target = std::make_unique<QObject>();
    // The button gets a plain pointer; the test keeps ownership, so that it can destroy the target
    // further down.
    b.setTarget(target.get());
    b.setAction(nullptr); // a target without an action
    click(b, {50, 15});
    EXPECT_EQ(sent, 0);

    b.setAction(count);
    click(b, {50, 15});
    EXPECT_EQ(sent, 1);
    // Only the release sends.
    press(b, {50, 15});
    EXPECT_EQ(sent, 1);
    release(b, {50, 15});
    EXPECT_EQ(sent, 2);

    target.reset(); // a target that went away gets nothing
    click(b, {50, 15});
    EXPECT_EQ(sent, 2);
}

TEST(LumoFlatButton, KeyboardAndAccessibilityClickLikeTheMouse)
{
    ShownButton shown;
    LumoFlatButton &b = shown.button;
    b.setTitle(QStringLiteral("Export"));
    b.setBackgroundColor(red);
    b.setBackgroundPressedColor(green);
    ActionProbe probe;
    probe.attach(b);
    // Each click also says clicked(), once, whichever way it came.
    int clickedSignals = 0;
    QObject::connect(&b, &QAbstractButton::clicked, [&] { ++clickedSignals; });
    click(b, {50, 15});
    EXPECT_EQ(probe.count, 1);
    EXPECT_EQ(clickedSignals, 1) << "the mouse";
    // Both counters go back to zero, so the keyboard's share is counted alone: one click from
    // Space and one from Return.
    probe.count = 0;
    clickedSignals = 0;

    EXPECT_TRUE(b.focusPolicy() & Qt::TabFocus);
    // Space works like a mouse button, showing the press on key down and sending on key up. Return
    // sends on key down.
    key(b, QEvent::KeyPress, Qt::Key_Space);
    EXPECT_TRUE(sameColor(render(b).pixelColor(2, 2), green)) << "space shows the press";
    EXPECT_EQ(probe.count, 0);
    key(b, QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_EQ(probe.count, 1);
    key(b, QEvent::KeyPress, Qt::Key_Return);
    EXPECT_EQ(probe.count, 2);
    EXPECT_EQ(clickedSignals, 2) << "the keyboard";

    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&b);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Export"));
    // Without this the click would leave the state at off, and neither the probe nor the checked
    // flag would have a change to report.
    b.setMomentary(false);
    b.click(); // what the accessibility press action does
    EXPECT_EQ(probe.count, 3);
    EXPECT_EQ(probe.stateSeen, State::on);
    EXPECT_TRUE(accessible->state().checked);
}

TEST(LumoFlatButton, LeavingWhilePressedCancelsTheClick)
{
    ShownButton shown;
    LumoFlatButton &b = shown.button;
    b.setBackgroundColor(red);
    b.setBackgroundPressedColor(green);
    ActionProbe probe;
    probe.attach(b);

    enter(b, {50, 15});
    press(b, {50, 15});
    // The button is 100 wide, so x = 150 is outside it.
    drag(b, {150, 15}); // out of the button with the mouse button held
    EXPECT_TRUE(sameColor(render(b).pixelColor(50, 15), red)) << "the normal colour is back";
    drag(b, {50, 15}); // coming back does not press it again
    release(b, {50, 15});
    EXPECT_EQ(probe.count, 0);

    // The same cancel by the other route: a leave event during the press, without a drag before
    // it.
    press(b, {50, 15});
    leave(b);
    release(b, {150, 15});
    EXPECT_EQ(probe.count, 0);
}

TEST(LumoFlatButton, HoverColoursFollowThePointerButNotWhilePressed)
{
    ShownButton shown;
    LumoFlatButton &b = shown.button;
    b.setBackgroundColor(red);
    b.setBackgroundHoverColor(blue);
    b.setBackgroundPressedColor(green);
    b.setTitle(QStringLiteral("MMM"));
    b.setTitleColor(yellow);
    b.setTitleHoverColor(green);

    enter(b, {50, 15});
    QImage image = render(b);
    EXPECT_TRUE(sameColor(image.pixelColor(2, 2), blue));
    EXPECT_TRUE(containsColor(image, b.titleFrame().toRect(), green));
    // The pointer is still over the button, so hover and press both apply here, and the pressed
    // colour must win.
    press(b, {50, 15});
    EXPECT_TRUE(sameColor(render(b).pixelColor(2, 2), green));
    release(b, {50, 15});
    leave(b);
    image = render(b);
    EXPECT_TRUE(sameColor(image.pixelColor(2, 2), red));
    EXPECT_TRUE(containsColor(image, b.titleFrame().toRect(), yellow));
}

TEST(LumoFlatButton, DisabledButtonsLetClicksThroughAndCreatedDisabledAreHalfOpaque)
{
    QWidget window;
    window.resize(200, 100);
    // The window is the parent and deletes the button, so the test does not.
    auto *b = new LumoFlatButton(&window);
    b->setGeometry(10, 10, 100, 30);
    window.show();
    // The point is in window coordinates; the button covers x from 10 to 109 and y from 10 to 39.
    EXPECT_EQ(window.childAt(50, 20), b);
    b->setEnabled(false);
    // childAt passes over widgets that are transparent to the mouse, so a null result means that
    // events go to the window.
    EXPECT_EQ(window.childAt(50, 20), nullptr) << "the click reaches the window behind";
    b->setBackgroundColor(red);
    EXPECT_TRUE(sameColor(render(*b).pixelColor(50, 15), red)) << "disabled later: still opaque";

    QWidget disabledWindow;
    // Must come before the button is made: a child of a disabled parent is disabled from the
    // start, and that is the case under test.
    disabledWindow.setEnabled(false);
    // Declared after its parent, so it is destroyed first and leaves the parent's list of
    // children. In the other order the parent would try to delete an object on the stack.
    LumoFlatButton created(&disabledWindow);
    created.resize(60, 20);
    created.setBackgroundColor(red);
    disabledWindow.show();
    // Half of (200, 30, 30) over black gives about (100, 15, 15).
    EXPECT_TRUE(sameColor(render(created).pixelColor(30, 10),
                          over(Palette::withAlpha(red, 0.5), Qt::black)));
}

TEST(LumoFlatButton, ImageAndTitleSitWhereTheLayoutPutsThem)
{
    ShownButton shown;
    LumoFlatButton &b = shown.button;
    b.setTitle(QStringLiteral("Start"));
    b.setImagePosition(LumoFlatButton::ImagePosition::imageLeft);
    b.setImage(solidImage(16));
    b.setInnerSpacing(4);
    // Measuring with the button's own font keeps the expected frames right whichever font the
    // machine supplies.
    const QFontMetricsF metrics(b.font());
    const double tw = metrics.horizontalAdvance(QStringLiteral("Start"));
    const double th = metrics.height();

    // 100 × 30, image 16 × 16 left of the title, spacing 4, no padding.
    EXPECT_EQ(b.imageFrame(),
              QRectF(std::round((100 - (tw + 4 + 16 + 4)) / 2), 7, 16, 16)); // 7 from either edge
    // With a title 16 high this is 7 - 1 = 6 from the bottom, so the frame starts at 30 - 6 - 16 =
    // 8 from the top, one pixel below the middle.
    const double titleY = std::round((30 - th) / 2) - 1;                     // from the bottom edge
    EXPECT_EQ(b.titleFrame(),
              QRectF(std::round((100 - (tw + 6 + 16 + 4)) / 2 + 20), 30 - titleY - th, tw + 6, th));

    b.setImagePosition(LumoFlatButton::ImagePosition::imageOnly);
    EXPECT_FALSE(b.isTitleShown());
    EXPECT_TRUE(b.isImageShown());
    b.setImagePosition(LumoFlatButton::ImagePosition::noImage);
    EXPECT_FALSE(b.isImageShown());
    EXPECT_TRUE(b.isTitleShown());
    // Without the image the title is centred alone: a width of 30 gives (100 - 36) / 2 = 32.
    EXPECT_DOUBLE_EQ(b.titleFrame().x(), std::round((100 - (tw + 6)) / 2));

    // Padding: the bottom padding lies at the lower edge.
    b.setPadding({.top = 0, .left = 0, .bottom = 10, .right = 0});
    // For a height of 16: 10 + (20 - 16) / 2 - 1 = 11 from the bottom, which puts the top at 30 -
    // 11 - 16 = 3. The padding lifts the title.
    const double paddedY = std::round(10 + (30 - 10 - th) / 2) - 1;
    EXPECT_DOUBLE_EQ(b.titleFrame().y(), 30 - paddedY - th);
}

TEST(LumoFlatButton, LeftCornersMakeAnOutlineWithASquareSolidBorder)
{
    ShownButton shown({100, 40});
    LumoFlatButton &b = shown.button;
    b.setBackgroundColor(red);
    b.setBorderColor(green);
    b.setBorderWidth(1);
    b.setCornerRadius(10);
    b.setCornerPositions(Corners::minXMinY | Corners::minXMaxY);
    EXPECT_FALSE(b.isRoundedLayerMode());

    const QImage image = render(b);
    EXPECT_TRUE(sameColor(image.pixelColor(0, 0), green)) << "the border frames the bounds";
    EXPECT_TRUE(sameColor(image.pixelColor(99, 0), green));
    // One pixel in from the square border, but about 12 from the centre of a corner curve of
    // radius 10, so the fill does not reach it.
    EXPECT_TRUE(sameColor(image.pixelColor(1, 1), Qt::black)) << "outside the rounded corner";
    EXPECT_TRUE(sameColor(image.pixelColor(1, 38), Qt::black));
    EXPECT_TRUE(sameColor(image.pixelColor(97, 2), red)) << "square right corners";
    EXPECT_TRUE(sameColor(image.pixelColor(97, 37), red));

    b.setCornerPositions(Corners::all);
    EXPECT_TRUE(b.isRoundedLayerMode());
    // In this mode the background is not drawn from a path, so the path stays empty.
    EXPECT_TRUE(b.backgroundPath().isEmpty());
    const QImage rounded = render(b);
    EXPECT_TRUE(sameColor(rounded.pixelColor(0, 0), Qt::black)) << "the border follows the radius";
    EXPECT_TRUE(sameColor(rounded.pixelColor(99, 0), Qt::black));
}

TEST(LumoFlatButton, DashedBorderFollowsTheInsetOutlineInBorderColourAlways)
{
    ShownButton shown({100, 40});
    LumoFlatButton &b = shown.button;
    b.setBorderStyle(LumoFlatButton::BorderStyle::dashed);
    b.setBorderWidth(2);
    b.setBackgroundColor(Qt::black);
    b.setBackgroundPressedColor(Qt::black);
    b.setBackgroundSelectedColor(Qt::black);
    b.setBorderColor(yellow);
    b.setBorderPressedColor(blue);
    b.setBorderSelectedColor(blue);
    EXPECT_EQ(b.backgroundPath().boundingRect(), QRectF(1, 1, 98, 38));

    // Along the top edge: dashes 1 long with gaps of 2, in yellow whatever the state.
    const auto dashPixels = [&](const QImage &image) {
        // Dash and gap repeat every 3 pixels, so the 30 columns hold about 10 lit ones. The range
        // of 8 to 12 and the wide colour tolerance leave room for smoothing, and starting at x =
        // 10 keeps clear of the corner.
        int lit = 0;
        for (int x = 10; x < 40; ++x)
            lit += sameColor(image.pixelColor(x, 1), yellow, 60) ? 1 : 0;
        return lit;
    };
    for (const bool pressed : {false, true}) {
        // The first pass is off and not pressed, the second is on and held down.
        b.setState(pressed ? State::on : State::off);
        if (pressed)
            press(b, {50, 20});
        const int lit = dashPixels(render(b));
        EXPECT_GE(lit, 8) << pressed;
        EXPECT_LE(lit, 12) << pressed;
    }
}

TEST(LumoFlatButton, BillingResetTitleUnderlinesOnlyReset)
{
    // The longest run of lit pixels in the lower rows of the title: the underline, if any.
    const auto underlineLength = [](const QString &title) {
        ShownButton shown({360, 30});
        LumoFlatButton &b = shown.button;
        b.setBackgroundColor(Qt::black);
        b.setTitleColor(Qt::white);
        b.setTitle(title);
        const QImage image = render(b);
        const QRect field = b.titleFrame().toRect();
        int longest = 0;
        // Starts at the middle of the title, because an underline lies in the lower half.
        for (int y = field.center().y(); y <= field.bottom(); ++y) {
            int run = 0;
            for (int x = field.left(); x <= field.right(); ++x) {
                // A dark pixel ends the run. Letter strokes give short runs, while an underline
                // gives one as long as the word above it.
                run = image.pixelColor(x, y).lightness() > 100 ? run + 1 : 0;
                longest = std::max(longest, run);
            }
        }
        return longest;
    };
    const QString exact = QStringLiteral("Billing conditions overwritten \u00b7 Reset");
    const int underline = underlineLength(exact);
    const double resetWidth
            = QFontMetricsF(LumoFlatButton().font()).horizontalAdvance(QStringLiteral("Reset"));
    // The longest run must match the width of the one word, so a line under the whole title would
    // fail as well.
    EXPECT_NEAR(underline, resetWidth, 3.0);
    // Near misses: the same words in the other order, and a hyphen in place of the middle dot.
    // Neither may show a line even half as long as the word.
    for (const char *plain :
         {"Reset \u00b7 Billing conditions overwritten", "Billing conditions overwritten - Reset"})
        EXPECT_LT(underlineLength(QString::fromUtf8(plain)), resetWidth / 2) << plain;
}

TEST(LumoFlatButton, FlashesRunHalfASecondOnTheClockAndNeedBothColours)
{
    // Declared before the button, so it is there when a flash starts and is destroyed after the
    // button. Time moves only by the advance calls.
    platform::ManualClock clock;
    ShownButton shown({100, 30});
    LumoFlatButton &b = shown.button;
    b.setCornerPositions(Corners::minXMinY | Corners::minXMaxY); // an outline: the fill flashes

    // The first call has neither colour and the second only the background; the flash starts once
    // the flash colour is set too.
    b.flashFill();
    EXPECT_FALSE(b.isFlashing()) << "no colours, no flash";
    b.setBackgroundColor(red);
    b.flashFill();
    EXPECT_FALSE(b.isFlashing());
    b.setFlashColor(blue);

    b.flashFill();
    clock.advance(0.05); // the flash colour at a tenth of the time
    EXPECT_TRUE(sameColor(render(b).pixelColor(90, 15), blue));
    // Now at 0.275 seconds. The way back runs from 0.05 to 0.5, and 0.225 is half of that, so the
    // colour is the mean of blue and red: (120, 50, 125).
    clock.advance(0.225); // half way back
    EXPECT_TRUE(sameColor(render(b).pixelColor(90, 15), QColor(120, 50, 125), 3));
    // 0.275 + 0.25 = 0.525 seconds, past the half second.
    clock.advance(0.25);
    EXPECT_FALSE(b.isFlashing());
    EXPECT_TRUE(sameColor(render(b).pixelColor(90, 15), red));

    // A rounded rectangle has no outline to fill: flashFill shows nothing there.
    b.setCornerPositions(Corners::all);
    b.flashFill();
    clock.advance(0.05);
    EXPECT_TRUE(sameColor(render(b).pixelColor(50, 15), red));

    // Its background flash starts at the flash colour and eases back to the background.
    b.flashBackground();
    EXPECT_TRUE(sameColor(render(b).pixelColor(50, 15), blue));
    clock.advance(0.125); // a quarter of the time, eased in: well under a quarter of the way
    const QColor early = render(b).pixelColor(50, 15);
    // An even fade would be at about blue 172 and red 80 after a quarter of the time. These limits
    // hold only if the fade starts slower than that.
    EXPECT_GT(early.blue(), 190);
    EXPECT_LT(early.red(), 75);
    // 0.125 + 0.375 makes exactly 0.5 seconds, and the flash must count as over at that very
    // moment.
    clock.advance(0.375);
    EXPECT_FALSE(b.isFlashing());
    EXPECT_TRUE(sameColor(render(b).pixelColor(50, 15), red));
}

TEST(LumoFlatButton, BadgeShowsARingAroundAnOrangeDot)
{
    ShownButton shown({40, 40});
    LumoFlatButton &b = shown.button;
    b.setBackgroundColor(Qt::black);
    EXPECT_FALSE(b.hasBadgeLayer());
    // The first call creates the layer, which is why the check for it comes before. The reference
    // is kept and used again below to hide the same layer.
    LumoFlatButton::BadgeLayer &badge = b.badgeLayer();
    badge.frame = QRectF(20, 4, 12, 12);
    // Half of the side of 12, which makes the square a circle centred on (26, 10).
    badge.cornerRadius = 6;
    // The layer's fields are written directly, so the button is asked for a repaint by hand after
    // each change.
    b.update();
    QImage image = render(b);
    EXPECT_TRUE(sameColor(image.pixelColor(26, 10), Palette::paletteOrangeFF7601()));
    // The topmost row of the circle, where the ring is. Its curved edge is smoothed, hence the
    // wider tolerance.
    EXPECT_TRUE(sameColor(image.pixelColor(26, 4), Palette::paletteDark222222(), 12));
    badge.hidden = true;
    b.update();
    image = render(b);
    EXPECT_TRUE(sameColor(image.pixelColor(26, 10), Qt::black));
}
