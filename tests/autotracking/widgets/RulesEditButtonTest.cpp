/*
 * Checks the look of a task row's rules button by rendering it and comparing pixels with computed
 * colours. The fixture ties the button to a real task in a temporary store: setting the task's
 * flag notifies an observer, which calls setOff with animation. Time comes from a manual clock, so
 * a test must advance it past the 0.3 s fade before it compares pixels. The second test calls
 * setOff directly to look at repeated calls and the fade itself.
 */
#include "ui/MouseSupport.h"
#include "ui/RenderSupport.h"

#include "model/CoreDataManager.h"
#include "model/Task.h"
#include "platform/Clock.h"
#include "platform/Observation.h"
#include "platform/store/Context.h"
#include "tasks/RulesEditButton.h"
#include "ui/Palette.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tikora::test;

namespace {

const QColor backdrop(0x32, 0x32, 0x32);
const QColor orange(0xff, 0x76, 0x01);

// An opaque square, so its core shows the image colour exactly.
QImage solidImage()
{
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// The rules button of a task row, driven by the task's blacklisted-match flag as the row does.
struct RulesButtonFixture : ::testing::Test
{
    RulesButtonFixture()
        : manager(QStringLiteral("Wendro"), folder.path(), QStringLiteral("wendro.storedata"))
    {
        task = manager.mainManagedObjectContext().insert<Task>();
        task->setName(QStringLiteral("Design"));
        // The pixel checks depend on this size: (22, 0) is the middle of the top edge and (0, 9)
        // the middle of the left one.
        button.resize(44, 18);
        button.setImage(solidImage());
        button.setImagePosition(LumoFlatButton::ImagePosition::imageOnly);
        button.awakeFromNib();
        button.show();
        token = platform::observe(*task, "hasBlacklistedMatch", [this](const auto &) {
            button.setOff(task->hasBlacklistedMatch(), true);
        });
    }

    // Members are built in this order and destroyed in reverse. The folder must exist before the
    // manager that stores into it, and the token goes first, so the observer is gone before the
    // button and the task it uses.
    platform::ManualClock clock;
    QTemporaryDir folder;
    CoreDataManager manager;
    Task *task = nullptr;
    RulesEditButton button;
    platform::ObservationToken token;
};

} // namespace

TEST_F(RulesButtonFixture, ReadsOffInOrangeWhileTheTaskHasABlacklistedMatch)
{
    EXPECT_EQ(button.cornerRadius(), 3.0);
    EXPECT_EQ(button.font().pixelSize(), 11);
    EXPECT_EQ(button.font().weight(), QFont::Medium);

    task->setHasBlacklistedMatch(true);
    EXPECT_TRUE(button.isOff());
    EXPECT_EQ(button.title(), QStringLiteral("Off"));
    EXPECT_EQ(button.imagePosition(), LumoFlatButton::ImagePosition::imageLeft);
    EXPECT_EQ(button.borderWidth(), 1.0);
    clock.advance(0.31); // the old look has faded out
    EXPECT_FALSE(button.isFading());
    QImage image = render(button, backdrop);
    EXPECT_TRUE(sameColor(image.pixelColor(22, 0), orange)) << "border";
    EXPECT_TRUE(sameColor(image.pixelColor(0, 9), orange)) << "border";
    EXPECT_TRUE(sameColor(image.pixelColor(22, 2), backdrop)) << "clear background";
    EXPECT_TRUE(sameColor(image.pixelColor(button.imageFrame().center().toPoint()), orange))
            << "image";
    EXPECT_TRUE(containsColor(image, button.titleFrame().toRect(), orange)) << "title";

    // Pressed: the orange at 0.3 behind.
    press(button, {22, 9});
    image = render(button, backdrop);
    // Blended by hand, 0.3 of the orange over the 0x32 grey gives about (112, 70, 35).
    EXPECT_TRUE(
            sameColor(image.pixelColor(22, 2), over(Palette::withAlpha(orange, 0.3), backdrop)));
    // Released before the flag is cleared, so that the pressed look does not tint the background
    // checked below.
    release(button, {22, 9});

    // Cleared: the image alone, in the secondary label colour, without a border.
    task->setHasBlacklistedMatch(false);
    clock.advance(0.31);
    EXPECT_FALSE(button.isOff());
    EXPECT_EQ(button.imagePosition(), LumoFlatButton::ImagePosition::imageOnly);
    EXPECT_EQ(button.borderWidth(), 0.0);
    image = render(button, backdrop);
    const QColor background = over(Palette::withAlpha(Palette::paletteLabel(), 0.11), backdrop);
    EXPECT_TRUE(sameColor(image.pixelColor(22, 0), background)) << "no border";
    // Two blends in a row: the image colour at 0.6 lies over the background, which is itself the
    // label colour at 0.11 over the backdrop.
    EXPECT_TRUE(
            sameColor(image.pixelColor(button.imageFrame().center().toPoint()),
                      over(Palette::withAlpha(Palette::paletteSecondaryLabel(), 0.6), background)))
            << "image";
    EXPECT_FALSE(containsColor(image, QRect(0, 0, 44, 18), orange, 40));
}

TEST_F(RulesButtonFixture, TheSameLookTwiceChangesNothing)
{
    button.setOff(true, false);
    // The title serves as a marker: applying the look again would put "Off" back.
    button.setTitle(QStringLiteral("Blocked"));
    button.setOff(true, true); // no change: no fade, the title stays
    EXPECT_FALSE(button.isFading());
    EXPECT_EQ(button.title(), QStringLiteral("Blocked"));

    // Animated, the old look fades over 0.3 s while the new one already holds.
    button.setOff(false, true);
    EXPECT_TRUE(button.isFading());
    EXPECT_EQ(button.borderColor(), QColor(Qt::transparent));
    clock.advance(0.15);
    EXPECT_TRUE(button.isFading());
    // 0.15 + 0.16 = 0.31 s, just past the end of the fade.
    clock.advance(0.16);
    EXPECT_FALSE(button.isFading());
}
