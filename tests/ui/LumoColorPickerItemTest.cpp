/*
 * Renders a colour swatch to an image and reads single pixels back, and sends it mouse and key
 * events to see when its action goes out. Colours that cover the swatch with part-transparent
 * black are worked out with the same blend helper, so the checks hold the exact mix.
 */
#include "MouseSupport.h"
#include "RenderSupport.h"

#include "ui/LumoColorPickerItem.h"

#include <gtest/gtest.h>

using namespace tikora::test;

TEST(LumoColorPickerItem, SelectedSwatchShowsADotOfFortyFourHundredths)
{
    LumoColorPickerItem swatch(QRect(0, 0, 20, 20));
    swatch.setColor(QColor(0, 200, 0));
    // The dot is 0.44 of the side, so 20 gives 8.8, and (20 - 8.8) / 2 = 5.6 centres it.
    EXPECT_EQ(swatch.selectionCircleRect(), QRectF(5.6, 5.6, 8.8, 8.8));

    swatch.setSelected(true);
    QImage image = render(swatch);
    const QColor dot = over(QColor(0, 0, 0, 128), QColor(0, 200, 0));
    EXPECT_TRUE(sameColor(image.pixelColor(10, 10), dot));
    // The dot begins at y = 5.6, so row 4 lies just above it and shows the plain colour.
    EXPECT_TRUE(sameColor(image.pixelColor(10, 4), QColor(0, 200, 0))) << "outside the dot";

    swatch.setColor(QColor(200, 0, 0)); // a new colour keeps the dot
    EXPECT_TRUE(sameColor(render(swatch).pixelColor(10, 10),
                          over(QColor(0, 0, 0, 128), QColor(200, 0, 0))));
    swatch.setSelected(false);
    EXPECT_TRUE(sameColor(render(swatch).pixelColor(10, 10), QColor(200, 0, 0)));

    // The circles keep the size the swatch was made with.
    swatch.resize(40, 40);
    EXPECT_DOUBLE_EQ(swatch.selectionCircleRect().width(), 8.8);
}

TEST(LumoColorPickerItem, PressDarkensAndReleaseSendsOnceWherever)
{
    LumoColorPickerItem swatch(QRect(0, 0, 20, 20));
    swatch.setColor(QColor(200, 0, 0));
    QObject picker;
    int sent = 0;
    QObject *sender = nullptr;

    press(swatch, {10, 10});
    EXPECT_TRUE(swatch.isHighlighted());
    // Black at 64 of 255 covers about a quarter, so red 200 falls to about 150.
    EXPECT_TRUE(sameColor(render(swatch).pixelColor(10, 10),
                          over(QColor(0, 0, 0, 64), QColor(200, 0, 0))));
    release(swatch, {10, 10});
    EXPECT_FALSE(swatch.isHighlighted());
    EXPECT_EQ(sent, 0) << "no target, no action";

    swatch.setTargetAction(&picker, [&](QObject *s) {
        ++sent;
        sender = s;
    });
    press(swatch, {10, 10});
    release(swatch, {60, 60}); // released outside: still sent
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(sender, &swatch);
    // Return sends on the key press alone; no key release follows here.
    key(swatch, QEvent::KeyPress, Qt::Key_Return);
    EXPECT_EQ(sent, 2);
    EXPECT_FALSE(swatch.accessibleName().isEmpty());
}
