// What the tray item shows of the timer, second by second, and the square icon it draws.
#include "timerwindow/StatusBarViewController.h"
#include "app/TimerFixture.h"
#include "platform/desktop/StatusItem.h"
#include "platform/desktop/StatusNotifierItem.h"
#include "support/PrivateBus.h"
#include "timerwindow/StatusItemIcon.h"
#include "timerwindow/TimerWindowController.h"

#include <gtest/gtest.h>

namespace {

using tikora::test::PrivateBus;

class StatusBarViewControllerTest : public tikora::test::TimerFixture
{
protected:
    void SetUp() override
    {
        TimerFixture::SetUp();
        ASSERT_TRUE(bus.isRunning());
        controller = std::make_unique<StatusBarViewController>(bus.connect(QStringLiteral("app")));
    }

    void TearDown() override
    {
        controller.reset();
        TimerFixture::TearDown();
    }

    PrivateBus bus;
    std::unique_ptr<StatusBarViewController> controller;
};

TEST_F(StatusBarViewControllerTest, ShowsTheRunningSessionLiveAndThePauseAfterIt)
{
    EXPECT_EQ(controller->labelText(), QString());
    EXPECT_EQ(controller->iconText(), QString()) << "the play triangle";

    Task *task = makeTask("Writing");
    timer().startSession(task, now(), false);
    clock.advance(65.5); // ticks land just after each whole second
    EXPECT_EQ(controller->labelText(), QStringLiteral("0:01:05"));
    EXPECT_EQ(controller->toolTipText(), QStringLiteral("Writing — 0:01:05"));
    EXPECT_EQ(controller->iconText(), QStringLiteral("0:01"));
    EXPECT_EQ(controller->statusItem()->statusNotifierItem()->label(), QStringLiteral("0:01:05"));
    EXPECT_EQ(controller->statusItem()->statusNotifierItem()->labelGuide(),
              StatusBarViewController::labelGuide);

    // Without seconds the label changes once a minute.
    prefs().setStatusBarLabelShowSeconds(false);
    EXPECT_EQ(controller->labelText(), QStringLiteral("0:01"));
    clock.advance(3600);
    EXPECT_EQ(controller->labelText(), QStringLiteral("1:01"));
    EXPECT_EQ(controller->iconText(), QStringLiteral("1:01"));

    timer().pauseSession(now(), false);
    EXPECT_EQ(controller->labelText(), QString());
    EXPECT_EQ(controller->iconText(), QString());
    EXPECT_EQ(controller->toolTipText(), QStringLiteral("Paused: Writing (1:01:05)"));
}

TEST_F(StatusBarViewControllerTest, ClicksCountOnlyWhileEnabled)
{
    int clicks = 0;
    QObject::connect(controller.get(), &StatusBarViewController::clicked, [&] { ++clicks; });
    emit controller->statusItem()->activated(QPoint(10, 10));
    controller->setEnabled(false);
    emit controller->statusItem()->activated(QPoint(10, 10));
    emit controller->statusItem()->secondaryActivated(QPoint(10, 10));
    EXPECT_EQ(clicks, 1);
}

TEST(StatusItemIcon, AReadableSquareInTheTaskColour)
{
    struct Case
    {
        double seconds;
        const char *text;
    };
    for (const Case c : {Case{0, "0:00"}, Case{59, "0:00"}, Case{3599, "0:59"},
                         Case{36000, "10:00"}, Case{360000 + 60, "100:01"}})
        EXPECT_EQ(StatusItemIcon::iconText(c.seconds), QString::fromLatin1(c.text)) << c.seconds;

    EXPECT_EQ(StatusItemIcon::inkFor(QColor(Qt::yellow)), QColor(0x1d, 0x1d, 0x1d));
    EXPECT_EQ(StatusItemIcon::inkFor(QColor(0x11, 0x6c, 0xd6)), QColor(Qt::white));
    const QImage icon = StatusItemIcon::render(QStringLiteral("12:34"), QColor(0x11, 0x6c, 0xd6));
    EXPECT_EQ(icon.width(), icon.height());
    EXPECT_EQ(icon.pixelColor(icon.width() / 2, 2), QColor(0x11, 0x6c, 0xd6));
}

} // namespace
