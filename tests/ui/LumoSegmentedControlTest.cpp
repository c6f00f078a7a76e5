/*
 * Checks a row of buttons that acts as one choice, and a dark variant with a fixed look. The tests
 * fill a control with titles or images, then read geometry, state and colours from its segment
 * buttons or from a rendered picture. Two selections are kept apart throughout: the index the
 * owner stored in the control and the segment that is shown as on. They can differ after a click
 * or when the stored index has no segment yet, and a new set of titles brings the shown one back
 * to the stored one.
 */
#include "MouseSupport.h"
#include "RenderSupport.h"

#include "ui/LumoDarkSegmentedControl.h"
#include "ui/LumoFlatButton.h"
#include "ui/Palette.h"

#include <QAccessible>

#include <gtest/gtest.h>

using namespace tikora::test;
using State = LumoFlatButton::StateValue;

namespace {

QStringList titles(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("S%1").arg(i + 1);
    return out;
}

// Reads what the buttons show, not selectedSegment(), so a test can tell the shown selection from
// the stored one.
std::vector<State> states(const LumoSegmentedControl &control)
{
    std::vector<State> out;
    for (const LumoFlatButton *b : control.segments())
        out.push_back(b->state());
    return out;
}

} // namespace

TEST(LumoSegmentedControl, SegmentsShareTheWidthWithPaddedEnds)
{
    struct Case
    {
        int width, count;
        std::vector<int> xs, widths;
        // Bit masks of the rounded corners: 3 for the first segment, 12 for the last, 0 between
        // them, and 3 | 12 = 15 for a lone segment that is both.
        std::vector<Corners::RawValue> corners;
    };
    // Each x is the previous x plus its width plus a gap of 1: 0 + 100 + 1 = 101, then 101 + 96 +
    // 1 = 198. That row ends at 298, so 2 of the 300 pixels stay empty.
    const Case cases[] = {
            // floor((300 - 8 - 2) / 3) = 96; the outer segments get the padding.
            {300, 3, {0, 101, 198}, {100, 96, 100}, {3, 0, 12}},
            // A lone segment: base + 8, what floor leaves stays empty at the right.
            {301, 1, {0}, {301}, {15}},
            {100, 2, {0, 50}, {49, 49}, {3, 12}}, // floor(91 / 2) = 45
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        LumoSegmentedControl control;
        control.resize(c.width, 24);
        // Set while there are no titles yet; the segments made afterwards must still get it.
        control.setCornerRadius(5);
        control.setTitles(titles(c.count));
        ASSERT_EQ(control.segments().size(), std::size_t(c.count));
        for (int i = 0; i < c.count; ++i) {
            const LumoFlatButton *b = control.segments()[std::size_t(i)];
            EXPECT_EQ(b->geometry(), QRect(c.xs[std::size_t(i)], 0, c.widths[std::size_t(i)], 24));
            EXPECT_EQ(b->cornerPositions().rawValue(), c.corners[std::size_t(i)]);
            EXPECT_EQ(b->cornerRadius(), 5.0);
        }
    }
}

TEST(LumoSegmentedControl, TitlesIdentifiersAndEmptyLists)
{
    LumoSegmentedControl control;
    control.resize(200, 24);
    // One identifier for two titles: the list may be shorter, and the segments past its end get an
    // empty object name.
    control.setTitles({QStringLiteral("Day"), QStringLiteral("Week")}, {QStringLiteral("day")});
    ASSERT_EQ(control.segments().size(), 2u);
    EXPECT_EQ(control.segments()[0]->objectName(), QStringLiteral("day"));
    EXPECT_EQ(control.segments()[1]->objectName(), QString());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(control.segments()[1])->text(QAccessible::Name),
              QStringLiteral("Week"));

    // A copy of the button pointers, so the comparison below is about the same button objects and
    // not about equal content.
    const auto before = control.segments();
    control.setTitles({});
    control.setImages({});
    EXPECT_EQ(control.segments(), before) << "an empty list leaves the segments in place";

    QImage image(12, 12, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    // The second list names the images for accessibility, whereas in setTitles() it gives object
    // names.
    control.setImages({image, image}, {QStringLiteral("List"), QStringLiteral("Chart")});
    ASSERT_EQ(control.segments().size(), 2u);
    EXPECT_EQ(control.segments()[1]->accessibleName(), QStringLiteral("Chart"));
    EXPECT_EQ(control.segments()[1]->imagePosition(), LumoFlatButton::ImagePosition::imageOnly);
}

TEST(LumoSegmentedControl, StoredSelectionWaitsForEnoughSegments)
{
    LumoSegmentedControl control;
    control.resize(300, 24);
    control.setTitles(titles(3));
    EXPECT_EQ(states(control), (std::vector<State>{State::on, State::off, State::off}));

    // Index 5 needs six segments. With three it is only remembered, and the first segment stays on
    // until setTitles() supplies enough.
    control.setSelectedSegment(5);
    EXPECT_EQ(control.selectedSegment(), 5);
    EXPECT_EQ(states(control), (std::vector<State>{State::on, State::off, State::off}));
    control.setTitles(titles(6));
    EXPECT_EQ(states(control)[5], State::on);
    EXPECT_EQ(states(control)[0], State::off);

    // No segment has index -1, so a report of any segment would show.
    int notified = -1;
    control.onChange = [&](int index) { notified = index; };
    control.selectSegment(9, true); // outside: nothing at all
    EXPECT_EQ(notified, -1);
    // The second argument decides whether onChange is called; the segment is turned on either way.
    control.selectSegment(2, false);
    EXPECT_EQ(notified, -1);
    EXPECT_EQ(states(control)[2], State::on);
}

TEST(LumoSegmentedControl, ClickSelectsAndReportsButLeavesTheStoredIndex)
{
    LumoSegmentedControl control;
    control.resize(300, 24);
    control.show();
    control.setTitles(titles(3));
    std::vector<int> changes;
    control.onChange = [&](int index) { changes.push_back(index); };

    click(*control.segments()[1], {10, 10});
    EXPECT_EQ(changes, std::vector<int>{1});
    EXPECT_EQ(states(control), (std::vector<State>{State::off, State::on, State::off}));
    // The click moved only the shown selection. An owner that wants it to outlast the next
    // setTitles() has to store the index itself.
    EXPECT_EQ(control.selectedSegment(), 0);
    // A click never toggles a segment off.
    click(*control.segments()[1], {10, 10});
    EXPECT_EQ(states(control)[1], State::on);
    // The owner's stored index comes back with the next set of titles.
    control.setTitles(titles(3));
    EXPECT_EQ(states(control), (std::vector<State>{State::on, State::off, State::off}));
}

TEST(LumoSegmentedControl, ColoursAndFlashReachEverySegment)
{
    LumoSegmentedControl control;
    control.resize(300, 24);
    control.show();
    control.setTitles(titles(3));
    control.setBackgroundColor(QColor(10, 20, 30));
    control.setBackgroundSelectedColor(QColor(200, 100, 50));
    control.setFlashColor(QColor(1, 2, 3));
    const QImage image = render(control);
    // The segments are 100, 96 and 100 wide, so x = 50 falls in the first, which is on by default,
    // x = 150 in the second (101 to 196) and x = 100 in the gap between them.
    EXPECT_TRUE(sameColor(image.pixelColor(50, 12), QColor(200, 100, 50)));
    EXPECT_TRUE(sameColor(image.pixelColor(150, 12), QColor(10, 20, 30)));
    EXPECT_TRUE(sameColor(image.pixelColor(100, 12), Qt::black)) << "the separator gap";
    for (const LumoFlatButton *b : control.segments())
        EXPECT_EQ(b->flashColor(), QColor(1, 2, 3));
}

TEST(LumoDarkSegmentedControl, PresetComesBackAtEveryLayout)
{
    LumoDarkSegmentedControl control;
    control.resize(300, 24);
    control.setTitles(titles(3));
    control.show(); // the first layout pass
    // Kept across the setters and the resize below, so this relies on a layout pass restyling the
    // existing buttons rather than replacing them.
    const LumoFlatButton *first = control.segments()[0];
    EXPECT_EQ(control.cornerRadius(), 4.0);
    EXPECT_EQ(first->cornerRadius(), 4.0);
    EXPECT_EQ(first->backgroundSelectedColor(), Palette::withAlpha(Palette::paletteLabel(), 0.7));
    EXPECT_EQ(first->titleColor(), Palette::paletteSecondaryLabel());
    EXPECT_FALSE(first->borderColor());

    // Both setters work at once, but only until the next layout pass puts the preset back.
    control.setBackgroundSelectedColor(Qt::red);
    control.setCornerRadius(9);
    EXPECT_EQ(first->backgroundSelectedColor(), QColor(Qt::red));
    // The width has to differ from 300, as Qt sends no resize event for an unchanged size. The
    // control must also be visible already, since a hidden widget gets the event only when shown.
    control.resize(320, 24); // a layout pass
    EXPECT_EQ(first->backgroundSelectedColor(), Palette::withAlpha(Palette::paletteLabel(), 0.7));
    EXPECT_EQ(first->cornerRadius(), 4.0);

    // Selected: nearly opaque label colour under dark text.
    const QImage image = render(control, Palette::windowBackgroundColor());
    // The fill is translucent, so the picture holds its blend with the backdrop, not the palette
    // colour itself.
    const QColor selected = over(Palette::withAlpha(Palette::paletteLabel(), 0.7),
                                 Palette::windowBackgroundColor());
    // Close to the corner but inside its rounding: with a radius of 4 the arc is centred on (4,
    // 4), less than a pixel from this pixel's centre.
    EXPECT_TRUE(sameColor(image.pixelColor(3, 3), selected));
}
