/*
 * Checks setters that change one part of a widget's frame, and a shake that swings a window or its
 * contents and brings them back. The shake's path is tested first as a plain function of time,
 * then on a real window, then on child widgets. Where something moves, a manual clock is created
 * first and stepped by hand, so positions depend on advance() and not on real time.
 */
#include "platform/Clock.h"
#include "platform/desktop/WindowSystem.h"
#include "ui/ViewGeometry.h"
#include "ui/WindowShake.h"

#include <QApplication>
#include <QLabel>
#include <QWindow>

#include <gtest/gtest.h>

#include <set>

namespace {

QRect frame(const QWidget &view)
{
    return view.geometry();
}

} // namespace

TEST(ViewGeometry, EachAccessorChangesOnePartOfTheFrame)
{
    QWidget parent;
    QWidget view(&parent);
    const QRect start(10, 20, 100, 50);
    struct Case
    {
        const char *what;
        std::function<void(QWidget &)> change;
        QRect expected;
    };
    const Case cases[] = {
            {"x", [](QWidget &v) { ViewGeometry::setX(v, 30); }, {30, 20, 100, 50}},
            {"y", [](QWidget &v) { ViewGeometry::setY(v, 5); }, {10, 5, 100, 50}},
            {"width", [](QWidget &v) { ViewGeometry::setWidth(v, 60); }, {10, 20, 60, 50}},
            {"height", [](QWidget &v) { ViewGeometry::setHeight(v, 70); }, {10, 20, 100, 70}},
            {"origin",
             [](QWidget &v) {
                 ViewGeometry::setOrigin(v, {1, 2});
             },
             {1, 2, 100, 50}},
            {"size",
             [](QWidget &v) {
                 ViewGeometry::setSize(v, {3, 4});
             },
             {10, 20, 3, 4}},
            {"maxX", [](QWidget &v) { ViewGeometry::setMaxX(v, 300); }, {200, 20, 100, 50}},
            {"maxY", [](QWidget &v) { ViewGeometry::setMaxY(v, 300); }, {10, 250, 100, 50}},
            {"in place",
             [](QWidget &v) { ViewGeometry::setX(v, ViewGeometry::x(v) + 7.4); },
             {17, 20, 100, 50}},
    };
    for (const Case &c : cases) {
        // Every case starts from the same frame, so none builds on the one before. A right edge of
        // 300 moves the view to 300 - 100 = 200 and leaves the width alone, and 10 + 7.4 = 17.4
        // ends up at 17.
        view.setGeometry(start);
        c.change(view);
        EXPECT_EQ(frame(view), c.expected) << c.what;
    }
    view.setGeometry(start);
    // The edge is x + width, 10 + 100. QRect::right() would give 109, one less.
    EXPECT_EQ(ViewGeometry::maxX(view), 110.0);
    EXPECT_EQ(ViewGeometry::maxY(view), 70.0);
    EXPECT_EQ(ViewGeometry::origin(view), QPointF(10, 20));
    EXPECT_EQ(ViewGeometry::size(view), QSizeF(100, 50));
}

TEST(WindowShake, ThePathSwingsToEitherSideAndComesBack)
{
    // count 2, amplitude 12, 0.5 s: five legs of 0.1 s through 0, -12, 12, -12, 12, 0.
    const struct
    {
        double at, offset;
    } cases[] = {{0.0, 0.0},   {0.05, -6.0}, {0.1, -12.0}, {0.15, 0.0}, {0.2, 12.0},
                 {0.3, -12.0}, {0.4, 12.0},  {0.45, 6.0},  {0.5, 0.0},  {0.7, 0.0}};
    // At 0.05 s the first leg from 0 to -12 is half done, which gives -6. At 0.15 s the second leg
    // crosses the middle, and after 0.5 s the offset stays 0.
    for (const auto &c : cases)
        EXPECT_NEAR(WindowShake::offsetAt(c.at, 2, 12.0, 0.5), c.offset, 1e-9) << c.at;
    EXPECT_EQ(WindowShake::offsetAt(0.2, 0, 12.0, 0.5), 0.0) << "no swings";
}

TEST(WindowShake, TheWindowEndsExactlyWhereItStarted)
{
    platform::ManualClock clock;
    QWidget window;
    window.resize(400, 300);
    window.move(200, 150);
    window.show();
    // Lets the window settle, since the position read below is what all later ones are compared
    // with.
    QApplication::processEvents();
    ASSERT_TRUE(platform::WindowSystem::canMoveWindows());
    const QPoint origin = window.windowHandle()->position();

    // Twice to each side of a 400 px window at 3 %: 12 px.
    WindowShake *shake = WindowShake::shake(&window, 2, 0.03, 0.3);
    ASSERT_NE(shake, nullptr);
    EXPECT_EQ(shake->mode(), WindowShake::Mode::window);
    EXPECT_EQ(shake->amplitude(), 12.0);
    // Ordered, so the first entry is the furthest left and the last the furthest right.
    std::set<int> seen;
    // 35 steps of 0.01 s make 0.35 s, past the duration of 0.3 s, so the shake is over when the
    // loop ends.
    for (int step = 0; step < 35; ++step) {
        clock.advance(0.01);
        const QPoint now = window.windowHandle()->position();
        EXPECT_EQ(now.y(), origin.y());
        EXPECT_LE(std::abs(now.x() - origin.x()), 12);
        seen.insert(now.x() - origin.x());
    }
    // Frames come every 1/60 s, so the turning points show within a frame of their place.
    EXPECT_LE(*seen.begin(), -10) << "it swung left";
    EXPECT_GE(*seen.rbegin(), 10) << "and right";
    EXPECT_FALSE(shake->isRunning());
    EXPECT_EQ(window.windowHandle()->position(), origin);

    // A second shake during a first ends the first at the origin and starts from there.
    WindowShake::shake(&window, 2, 0.03, 0.3);
    // A leg lasts 0.3 / 5 = 0.06 s, so at 0.05 s the window is well off its place. Taking that
    // position as the new origin would leave it displaced for good.
    clock.advance(0.05);
    EXPECT_EQ(WindowShake::shake(&window, 2, 0.03, 0.3), shake) << "one shake per window";
    EXPECT_EQ(shake->origin(), origin);
    clock.advance(0.4);
    EXPECT_EQ(window.windowHandle()->position(), origin);

    // A vigour of 0 runs without moving.
    WindowShake::shake(&window, 2, 0.0, 0.3);
    clock.advance(0.1);
    // The amplitude is 400 * 0 = 0, yet the shake still takes its full time.
    EXPECT_TRUE(shake->isRunning());
    EXPECT_EQ(window.windowHandle()->position(), origin);
    // Lets this shake run out, so that none is running when the last call is made.
    clock.advance(0.3);

    EXPECT_EQ(WindowShake::shake(&window, 0, 0.03, 0.3), nullptr) << "a count below 1";
}

TEST(WindowShake, WhereWindowsCannotMoveTheContentsShake)
{
    platform::ManualClock clock;
    QWidget window;
    window.resize(400, 100);
    auto *label = new QLabel(QStringLiteral("Invalid"), &window);
    label->move(20, 10);
    auto *other = new QLabel(QStringLiteral("Values"), &window);
    other->move(20, 50);
    window.show();
    const QPoint windowAt = window.pos();

    // Legs of 0.1 s: the turning points fall on frames.
    WindowShake *shake = WindowShake::shake(&window, 2, 0.03, 0.5, WindowShake::Mode::contents);
    ASSERT_NE(shake, nullptr);
    // Slightly more than 0.1 s, so that rounding cannot hold back the sixth frame, due at 6/60 s.
    clock.advance(0.101); // the first turning point
    // The amplitude is 3 % of 400 px, so x is 20 - 12 = 8 here and 20 + 12 = 32 at the next turn.
    // The height of the window plays no part.
    EXPECT_EQ(label->pos(), QPoint(8, 10));
    EXPECT_EQ(other->pos(), QPoint(8, 50));
    // In this mode only the children move; the window keeps its place.
    EXPECT_EQ(window.pos(), windowAt);
    clock.advance(0.1);
    EXPECT_EQ(label->pos(), QPoint(32, 10));
    clock.advance(0.4);
    EXPECT_EQ(label->pos(), QPoint(20, 10));
    EXPECT_EQ(other->pos(), QPoint(20, 50));
}
