// The application's icon: the square the desktop entry and the windows show.
#include "engine/timer/StatusItemIcon.h"

#include <gtest/gtest.h>

namespace {

TEST(StatusItemIcon, AReadableSquareInTheTaskColour)
{
    // Minutes are cut, not rounded: 3599 s is 59 min 59 s and gives "0:59". Hours run past a day,
    // so 360060 s gives "100:01".
    struct Case
    {
        double seconds;
        const char *text;
    };
    for (const Case c : {Case{0, "0:00"}, Case{59, "0:00"}, Case{3599, "0:59"},
                         Case{36000, "10:00"}, Case{360000 + 60, "100:01"}})
        EXPECT_EQ(StatusItemIcon::iconText(c.seconds), QString::fromLatin1(c.text)) << c.seconds;

    // The ink follows the fill: near-black on light yellow, white on the darker blue.
    EXPECT_EQ(StatusItemIcon::inkFor(QColor(Qt::yellow)), QColor(0x1d, 0x1d, 0x1d));
    EXPECT_EQ(StatusItemIcon::inkFor(QColor(0x11, 0x6c, 0xd6)), QColor(Qt::white));
    const QImage icon = StatusItemIcon::render(QStringLiteral("12:34"), QColor(0x11, 0x6c, 0xd6));
    EXPECT_EQ(icon.width(), icon.height());
    // Two pixels below the top edge, at mid-width, the fill must show, clear of the text.
    EXPECT_EQ(icon.pixelColor(icon.width() / 2, 2), QColor(0x11, 0x6c, 0xd6));
}

} // namespace
