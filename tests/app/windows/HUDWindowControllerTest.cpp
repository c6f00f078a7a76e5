// The heads-up window's timing on the manual clock, its size, and that it never takes a click.
#include "app/HUDWindowController.h"
#include "app/HUDNonClickableView.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>

namespace {

class HUDWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        hud.setCanFade([this] { return compositor; });
    }

    platform::ManualClock clock;
    HUDWindowController hud;
    bool compositor = true;
};

TEST_F(HUDWindowTest, ShowsForASecondAndAHalfThenFadesOverASecond)
{
    hud.show(QStringLiteral("Auto-tracking started"), QStringLiteral("Writing"));
    EXPECT_TRUE(hud.isVisible());
    EXPECT_DOUBLE_EQ(hud.windowOpacity(), 1.0);

    clock.advance(1.49);
    EXPECT_FALSE(hud.isFading());
    EXPECT_DOUBLE_EQ(hud.windowOpacity(), 1.0);
    clock.advance(0.01 + 0.5);
    EXPECT_TRUE(hud.isFading());
    EXPECT_NEAR(hud.windowOpacity(), 0.5, 0.02);
    clock.advance(0.5);
    EXPECT_FALSE(hud.isVisible());
    EXPECT_FALSE(hud.isFading());
}

// Two announcements a second apart keep the window up until 2.5 s after the second; one during
// the fade brings it back at full opacity.
TEST_F(HUDWindowTest, AnotherAnnouncementStartsTheWaitAfresh)
{
    hud.show(QStringLiteral("Auto-tracking started"), QStringLiteral("Writing"));
    clock.advance(1.0);
    hud.show(QStringLiteral("Auto-tracking paused"), QStringLiteral("Writing"));
    EXPECT_EQ(hud.titleLabel()->text(), QStringLiteral("Auto-tracking paused"));
    clock.advance(1.49);
    EXPECT_DOUBLE_EQ(hud.windowOpacity(), 1.0);
    clock.advance(1.0);
    EXPECT_TRUE(hud.isVisible());
    EXPECT_LT(hud.windowOpacity(), 0.1);

    hud.show(QStringLiteral("Auto-tracking started"), QStringLiteral("Reading"));
    EXPECT_DOUBLE_EQ(hud.windowOpacity(), 1.0);
    EXPECT_FALSE(hud.isClosing());
    clock.advance(1.4);
    EXPECT_TRUE(hud.isVisible());
    EXPECT_DOUBLE_EQ(hud.windowOpacity(), 1.0);
    clock.advance(1.2);
    EXPECT_FALSE(hud.isVisible());
}

TEST_F(HUDWindowTest, WithoutACompositorItClosesWhenTheFadeWouldBegin)
{
    compositor = false;
    hud.show(QStringLiteral("Auto-tracking started"), QString());
    clock.advance(1.49);
    EXPECT_TRUE(hud.isVisible());
    clock.advance(0.01);
    EXPECT_FALSE(hud.isVisible());
    EXPECT_FALSE(hud.isFading());
    EXPECT_EQ(clock.pendingTimerCount(), 0u);
}

// Short texts get the least width, long ones are measured against the most; the window grows
// around its centre line.
TEST_F(HUDWindowTest, LabelsTakeAtLeastTheLeastWidthAndTheWindowStaysCentred)
{
    hud.show(QStringLiteral("Paused"), QString());
    QWidget *window = hud.window();
    const double centre = window->x() + window->width() * 0.5;
    EXPECT_EQ(hud.titleLabel()->width(), 200);
    EXPECT_EQ(hud.subtitleLabel()->width(), 200);
    const int margins = window->width() - hud.titleLabel()->width();

    hud.show(QStringLiteral("Paused"),
             QStringLiteral("Auto-tracking paused the session of a task with a long name"));
    const int labelWidth = hud.titleLabel()->width();
    EXPECT_GT(labelWidth, 200);
    EXPECT_LE(labelWidth, 400);
    EXPECT_EQ(hud.subtitleLabel()->width(), labelWidth);
    EXPECT_EQ(window->width(), labelWidth + margins);
    EXPECT_NEAR(window->x() + window->width() * 0.5, centre, 1.0);
}

// The subtitle, a task's name, shows as it is: "R&D <b>Q4</b> my_task & co" showed "Q4" in bold
// and its tags gone, read as markup.
TEST_F(HUDWindowTest, ShowsTheTasksNameAsItIs)
{
    const QString name = QStringLiteral("R&D <b>Q4</b> my_task & co");
    hud.show(QStringLiteral("Timer automatically started"), name);
    QLabel *subtitle = hud.subtitleLabel();
    EXPECT_EQ(subtitle->text(), name);
    QLabel plain;
    plain.setTextFormat(Qt::PlainText);
    plain.setText(name);
    plain.setFont(subtitle->font());
    plain.setPalette(subtitle->palette());
    plain.setAlignment(subtitle->alignment());
    plain.setWordWrap(subtitle->wordWrap());
    plain.resize(subtitle->size());
    const auto overBlack = [](QWidget &label) {
        QImage image(label.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    EXPECT_EQ(overBlack(*subtitle), overBlack(plain));
}

TEST_F(HUDWindowTest, NeverTakesTheFocusNorAClick)
{
    hud.show(QStringLiteral("Auto-tracking started"), QStringLiteral("Writing"));
    const Qt::WindowFlags flags = hud.window()->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(hud.window()->testAttribute(Qt::WA_ShowWithoutActivating));

    // A press that reaches the plate ends there: nothing below it hears of it.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    press.ignore();
    QCoreApplication::sendEvent(hud.effectView(), &press);
    EXPECT_TRUE(press.isAccepted());
}

} // namespace
