/*
 * Runs the status bar item against a real monitor on a test clock, from a matching window title to
 * an aborted start. The monitor feeds the indicator source, which the view controller reads to set
 * the button, bar and dot. A press of the button travels back through the delegate to the source,
 * which aborts the monitor's countdown.
 */
#include "autotracking/MonitorFixture.h"

#include "engine/autotracking/MonitorIndicatorSource.h"
#include "support/PrivateBus.h"
#include "timerwindow/StatusBarProgressBar.h"
#include "timerwindow/StatusBarStartPauseButton.h"
#include "timerwindow/StatusBarView.h"
#include "timerwindow/StatusBarViewController.h"

#include <QAction>

#include <memory>

using namespace autotracking::test;
using State = StartPauseButtonState;

namespace {

class AbortingDelegate : public StatusBarItemViewDelegate
{
public:
    explicit AbortingDelegate(AutoTrackingIndicatorSource &source) : m_source(source) { }
    void statusBarItemDidToggleStartPause() override { ++toggles; }
    void statusBarItemDidClick() override { }
    // Passes the abort on to the source, while a toggle is only counted, so the test can tell
    // which of the two a press caused.
    void statusBarItemDidAbortCountdown() override { m_source.abortCountdown(); }
    int toggles = 0;

private:
    AutoTrackingIndicatorSource &m_source;
};

// The item on the real monitor: its countdown fills the bar, its button aborts it, and the
// blacklisted match that leaves shows as the dot.
class StatusItemWithMonitorTest : public MonitorFixture
{
protected:
    void TearDown() override
    {
        // The controller was given a raw pointer to the indicators, and they were built on the
        // monitor, so users go before what they use.
        controller.reset();
        indicators.reset();
        MonitorFixture::TearDown();
    }

    tikora::test::PrivateBus bus;
    std::unique_ptr<MonitorIndicatorSource> indicators;
    std::unique_ptr<StatusBarViewController> controller;
};

TEST_F(StatusItemWithMonitorTest, CountdownBarAbortAndDot)
{
    Task *task = trackedTask("Report", "report");
    task->setColorId(0);
    save();
    indicators = std::make_unique<MonitorIndicatorSource>(*monitor);
    controller = std::make_unique<StatusBarViewController>(bus.connect(QStringLiteral("app")),
                                                           indicators.get());
    AbortingDelegate delegate(*indicators);
    controller->view()->delegate = &delegate;
    StatusBarView &view = *controller->view();
    monitor->start();

    show("Quarterly report");
    EXPECT_EQ(view.startPauseButton()->state(), State::startCountdown);
    EXPECT_TRUE(view.progressBarIsVisible());
    EXPECT_EQ(controller->colorSet().baseColor, ColorSet::forColorId(0).baseColor);
    // Half the bar after 15 s means a countdown of 30 s.
    clock.advance(15);
    EXPECT_FLOAT_EQ(view.progressBar()->progress(), 0.5f);
    EXPECT_FALSE(view.blacklistedMatchedIndicatorIsVisible());

    // The same action that starts and pauses must reach the abort callback during a countdown,
    // leaving the toggle count at 0.
    controller->startPauseAction()->trigger();
    EXPECT_EQ(delegate.toggles, 0);
    EXPECT_EQ(monitor->countdownState(), ATCountdownState::none);
    EXPECT_EQ(view.startPauseButton()->state(), State::paused);
    EXPECT_FALSE(view.progressBarIsVisible());
    EXPECT_TRUE(view.blacklistedMatchedIndicatorIsVisible());
    // Only 15 s were left at the abort, so 30 s more would have passed the start.
    clock.advance(30);
    EXPECT_EQ(current(), nullptr) << "the aborted start never comes";
}

} // namespace
