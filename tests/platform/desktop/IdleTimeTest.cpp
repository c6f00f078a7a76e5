#include "XClient.h"
#include "XServer.h"

#include "platform/Clock.h"
#include "platform/desktop/XInputIdleTime.h"
#include "platform/desktop/XScreenSaverIdleTime.h"
#include "support/ScopedHook.h"
#include "support/desktop/FakeIdleTimeSource.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>

using platform::IdleTimeSource;
using platform::ServiceAvailability;
using platform::X11Display;
using tikora::test::ScopedHook;
using tikora::test::waitUntil;
using tikora::test::XClient;
namespace keysym = tikora::test::keysym;
using tikora::test::XServer;
using Reason = ServiceAvailability::Reason;

namespace {

// Long enough to tell "idle grew" from "input just reset it" despite the server's millisecond
// granularity and a busy machine.
constexpr double settled = 0.3;

struct UnavailableCase
{
    const char *name;
    X11Display display;
    Reason reason;
};

class IdleTimeUnavailable : public testing::TestWithParam<UnavailableCase>
{
};

// Each kind of source says why it cannot tell, and tells nothing.
TEST_P(IdleTimeUnavailable, saysWhyAndNeverGuesses)
{
    const UnavailableCase &c = GetParam();
    for (auto input : {IdleTimeSource::Input::Any, IdleTimeSource::Input::ExceptLoneModifiers}) {
        std::unique_ptr<IdleTimeSource> source = IdleTimeSource::create(input, c.display);
        source->start();
        EXPECT_EQ(source->availability().reason(), c.reason);
        EXPECT_FALSE(source->idleSeconds().has_value());
        EXPECT_FALSE(source->availability().text().isEmpty());
        if (c.reason == Reason::DisplayUnreachable) {
            EXPECT_TRUE(source->availability().text().contains(c.display.name()));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
        Sessions, IdleTimeUnavailable,
        testing::Values(UnavailableCase{"wayland", X11Display(QStringLiteral(":0"), true),
                                        Reason::WaylandSession},
                        UnavailableCase{"noDisplay", X11Display(QString(), false),
                                        Reason::NoDisplay},
                        UnavailableCase{"noServer", X11Display(QStringLiteral(":4999"), false),
                                        Reason::DisplayUnreachable}),
        [](const auto &test) { return std::string(test.param.name); });

// Waits until the source's idle time has grown past `seconds`; returns the reading.
double idleBeyond(IdleTimeSource &source, double seconds)
{
    double idle = 0.0;
    EXPECT_TRUE(waitUntil([&] {
        idle = source.idleSeconds().value_or(-1.0);
        return idle > seconds;
    })) << "idle time stayed at "
        << idle;
    return idle;
}

class IdleTimeOnX : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.failure().isEmpty()) << server.failure().toStdString();
        ASSERT_TRUE(input.isConnected());
    }

    XServer server;
    XClient input{server.display()};
};

struct InputCase
{
    const char *name;
    std::function<void(XClient &)> send;
    bool countsForScreenSaver;
    bool countsForRawInput;
};

class IdleTimeInput : public IdleTimeOnX, public testing::WithParamInterface<InputCase>
{
};

// Which input resets which source: XScreenSaver counts everything, a lone modifier too;
// raw input counts all but a modifier pressed alone.
TEST_P(IdleTimeInput, resetsTheSourcesThatCountIt)
{
    const InputCase &c = GetParam();
    platform::XScreenSaverIdleTime screenSaver(server.x11Display());
    platform::XInputIdleTime rawInput(server.x11Display());
    ASSERT_TRUE(screenSaver.availability().isAvailable())
            << screenSaver.availability().text().toStdString();
    ASSERT_TRUE(rawInput.availability().isAvailable())
            << rawInput.availability().text().toStdString();
    rawInput.start();

    const double screenSaverBefore = idleBeyond(screenSaver, settled);
    const double rawBefore = idleBeyond(rawInput, settled);
    QElapsedTimer sinceInput;
    sinceInput.start();
    c.send(input);
    const double screenSaverAfter = screenSaver.idleSeconds().value();
    const double rawAfter = rawInput.idleSeconds().value();
    // Input that counts leaves no more idle time than has passed since it was sent (give or
    // take the server's milliseconds); input that does not count leaves the time growing.
    const double passed = double(sinceInput.elapsed()) / 1000.0 + 0.01;

    if (c.countsForScreenSaver)
        EXPECT_LE(screenSaverAfter, passed) << "was " << screenSaverBefore;
    else
        EXPECT_GE(screenSaverAfter, screenSaverBefore);
    if (c.countsForRawInput)
        EXPECT_LE(rawAfter, passed) << "was " << rawBefore;
    else
        EXPECT_GE(rawAfter, rawBefore);
}

INSTANTIATE_TEST_SUITE_P(
        Inputs, IdleTimeInput,
        testing::Values(InputCase{"letter", [](XClient &x) { x.tap(keysym::a); }, true, true},
                        InputCase{"loneControl", [](XClient &x) { x.tap(keysym::controlL); }, true, false},
                        InputCase{"loneShiftAndSuper",
                                  [](XClient &x) {
                                      x.keyDown(keysym::shiftL);
                                      x.tap(keysym::superL);
                                      x.keyUp(keysym::shiftL);
                                  },
                                  true, false},
                        InputCase{"controlWithKey",
                                  [](XClient &x) { x.typeChord({keysym::controlL}, keysym::c); }, true, true},
                        InputCase{"pointerMotion", [](XClient &x) { x.moveTo(200, 150); }, true,
                                  true},
                        InputCase{"click", [](XClient &x) { x.click(20, 30); }, true, true}),
        [](const auto &test) { return std::string(test.param.name); });

// Raw input is read only while started: before, after, and in between it tells nothing.
TEST_F(IdleTimeOnX, rawInputCountsOnlyWhileStarted)
{
    platform::XInputIdleTime source(server.x11Display());
    EXPECT_FALSE(source.idleSeconds().has_value());
    source.start();
    EXPECT_TRUE(source.isListening());
    idleBeyond(source, settled);
    source.stop();
    EXPECT_FALSE(source.idleSeconds().has_value());
    // Started again, it counts from the new start.
    source.start();
    EXPECT_LT(source.idleSeconds().value(), settled);
}

// A server that goes away leaves the sources unavailable, with the reason, not with a guess.
TEST_F(IdleTimeOnX, lostServerMakesTheSourcesUnavailable)
{
    platform::XScreenSaverIdleTime screenSaver(server.x11Display());
    platform::XInputIdleTime rawInput(server.x11Display());
    rawInput.start();
    ASSERT_TRUE(screenSaver.idleSeconds().has_value());
    ASSERT_TRUE(rawInput.idleSeconds().has_value());
    server.stop();
    EXPECT_TRUE(waitUntil([&] { return !rawInput.idleSeconds().has_value(); }));
    EXPECT_FALSE(screenSaver.idleSeconds().has_value());
    EXPECT_EQ(screenSaver.availability().reason(), Reason::ConnectionLost);
    EXPECT_EQ(rawInput.availability().reason(), Reason::ConnectionLost);
    EXPECT_TRUE(rawInput.availability().text().contains(server.display()));
}

// A service that is polled says why it is unavailable once, not at every poll.
TEST(ServiceAvailability, reportsOncePerServiceAndReason)
{
    static QStringList warnings;
    warnings.clear();
    const auto wayland = ServiceAvailability::unavailable(Reason::WaylandSession);
    const auto noServer
            = ServiceAvailability::unavailable(Reason::DisplayUnreachable, QStringLiteral(":7"));
    {
        const ScopedHook caught(
                &qInstallMessageHandler,
                [](QtMsgType type, const QMessageLogContext &, const QString &message) {
                    if (type == QtWarningMsg)
                        warnings << message;
                });
        for (int poll = 0; poll < 3; ++poll) {
            wayland.reportOnce("Polled service");
            noServer.reportOnce("Polled service");
            ServiceAvailability().reportOnce("Polled service");
        }
    }
    ASSERT_EQ(warnings.size(), 2) << warnings.join(u'\n').toStdString();
    EXPECT_TRUE(warnings[0].contains(wayland.text()));
    EXPECT_TRUE(warnings[1].contains(QStringLiteral("The X display :7 cannot be opened.")));
}

// The fake follows the controllable clock, so that logic above it is tested without waiting.
TEST(FakeIdleTimeSource, followsTheClock)
{
    platform::ManualClock clock;
    tikora::test::FakeIdleTimeSource source;
    EXPECT_FALSE(source.idleSeconds().has_value());
    source.start();
    clock.advance(42.0);
    EXPECT_DOUBLE_EQ(source.idleSeconds().value(), 42.0);
    source.userActed();
    clock.advance(1.5);
    EXPECT_DOUBLE_EQ(source.idleSeconds().value(), 1.5);
    source.setAvailability(ServiceAvailability::unavailable(Reason::WaylandSession));
    EXPECT_FALSE(source.idleSeconds().has_value());
}

} // namespace
