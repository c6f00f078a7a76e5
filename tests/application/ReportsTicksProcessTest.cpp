// The reports window of the launched Tikora while the timer runs: its total and the running
// task's row move on once a second, on the screen too, on top of the time already tracked that
// week; a week without the running session stands still, and back on the current week the figures
// go on from where a full count of the week puts them, also once the timer is paused.
#include "AppSession.h"
#include "ReportsLayout.h"
#include "TrayHost.h"
#include "platform/desktop/XClient.h"

#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRegularExpression>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

using namespace tikora::test;

namespace {

const QString reportsTitle = QStringLiteral("Reports");

// One "reports figures:" line of the program's log: the period's total in seconds and the rows'
// durations by name.
struct Figures
{
    int total = 0;
    std::map<QString, int> rows;
};

int secondsOf(const QString &duration)
{
    const QStringList parts = duration.split(QLatin1Char(':'));
    return parts.size() == 3 ? parts[0].toInt() * 3600 + parts[1].toInt() * 60 + parts[2].toInt()
                             : -1;
}

// The figures the program reported after `from` in its log, in order.
std::vector<Figures> figuresIn(const QByteArray &log, qsizetype from = 0)
{
    static const QRegularExpression line(QStringLiteral("reports figures: (.*)"));
    static const QRegularExpression total(QStringLiteral("^total (\\d+:\\d\\d:\\d\\d) "));
    static const QRegularExpression row(QStringLiteral("^row (\\d+:\\d\\d:\\d\\d) (.+)$"));
    std::vector<Figures> found;
    const QString text = QString::fromUtf8(log.mid(from));
    for (auto match = line.globalMatch(text); match.hasNext();) {
        Figures figures;
        for (const QString &part : match.next().captured(1).split(QStringLiteral("; "))) {
            if (const auto t = total.match(part); t.hasMatch())
                figures.total = secondsOf(t.captured(1));
            else if (const auto r = row.match(part); r.hasMatch())
                figures.rows[r.captured(2)] = secondsOf(r.captured(1));
        }
        found.push_back(figures);
    }
    return found;
}

// The pixels of `area` (screen coordinates) as the X server shows them.
QImage onScreen(XClient &x, QRect area)
{
    const auto cookie = xcb_get_image(x.connection(), XCB_IMAGE_FORMAT_Z_PIXMAP, x.root(),
                                      int16_t(area.x()), int16_t(area.y()), uint16_t(area.width()),
                                      uint16_t(area.height()), ~0u);
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
            xcb_get_image_reply(x.connection(), cookie, nullptr), &std::free);
    if (!reply || xcb_get_image_data_length(reply.get()) < area.width() * area.height() * 4)
        return {};
    return QImage(xcb_get_image_data(reply.get()), area.width(), area.height(),
                  QImage::Format_RGB32)
            .copy();
}

class ReportsTicksProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session.failure().isEmpty()) << session.failure().toStdString();
        // No session is too short to keep: the first one lasts a few seconds.
        platform::UserDefaults defaults(QStringLiteral("com.tikora.macos"), session.defaultsFile());
        defaults.setValue(QStringLiteral("Prefs.dropSessionThreshold"), 7);
    }

    // Reads what the program has said so far into its log, listening for a moment: its output
    // comes in through the event loop.
    static void drain(AppSession::Program &app) { app.says("\n(never said)\n", 200); }

    // The figures reported after `from`, from the first one that `first` accepts on, once there
    // are `count` of them.
    std::vector<Figures> figuresFrom(AppSession::Program &app, qsizetype from,
                                     const std::function<bool(const Figures &)> &first,
                                     std::size_t count)
    {
        std::vector<Figures> found;
        waitFor(
                [&] {
                    drain(app);
                    found = figuresIn(app.log, from);
                    const auto start = std::find_if(found.begin(), found.end(), first);
                    found.erase(found.begin(), start);
                    return found.size() >= count;
                },
                30000);
        return found;
    }

    AppSession session;
    TrayHost tray{session};
};

} // namespace

TEST_F(ReportsTicksProcessTest, TheTotalsTickOnTopOfTheWeeksTrackedTime)
{
    auto app = tray.launch();
    ASSERT_NE(app, nullptr);
    // A first session of a few seconds, paused, then a second one running.
    const QString idle = tray.label();
    ASSERT_TRUE(tray.clickMenuItem(QStringLiteral("Start Timer")));
    ASSERT_TRUE(waitFor([&] { return tray.label() != idle; }, 30000)) << app->log.constData();
    waitFor([] { return false; }, 4000);
    ASSERT_TRUE(tray.clickMenuItem(QStringLiteral("Pause Timer")));
    ASSERT_TRUE(tray.clickMenuItem(QStringLiteral("Start Timer")));

    ASSERT_TRUE(tray.clickMenuItem(QStringLiteral("Reports…")));
    ASSERT_TRUE(app->says("reports window shown")) << app->log.constData();
    qsizetype mark = app->log.size();
    std::vector<Figures> ticks = figuresFrom(
            *app, mark, [](const Figures &) { return true; }, 6);
    ASSERT_GE(ticks.size(), 6u) << app->log.constData();
    // The week's total and the task's row: the first session's seconds and the running one's,
    // one more each second (more where a busy machine held a tick back).
    const int firstTotal = ticks.front().total;
    EXPECT_GE(firstTotal, 4);
    for (std::size_t i = 1; i < ticks.size(); ++i) {
        SCOPED_TRACE(i);
        const int step = ticks[i].total - ticks[i - 1].total;
        EXPECT_TRUE(step >= 1 && step <= 3)
                << "from " << ticks[i - 1].total << " to " << ticks[i].total;
        ASSERT_EQ(ticks[i].rows.size(), 1u) << "the running task's row";
        EXPECT_EQ(ticks[i].rows.begin()->second, ticks[i].total);
    }

    // On the screen: the total's place in the window changes from one second to the next.
    ASSERT_TRUE(app->says("reports layout:")) << app->log.constData();
    const QRect window = tray.windowGeometry(TrayHost::titled(reportsTitle));
    ASSERT_TRUE(window.isValid()) << tray.shownWindows();
    app->says("reports layout:", 500);
    const std::optional<ShownLayout> layout = lastReportsLayout(app->log);
    ASSERT_TRUE(layout && layout->controls.count(QStringLiteral("SummaryTotalValue")))
            << app->log.constData();
    const QRect total = layout->controls.at(QStringLiteral("SummaryTotalValue"))
                                .area.translated(window.topLeft());
    XClient x(session.display());
    ASSERT_TRUE(x.isConnected());
    const QImage before = onScreen(x, total);
    ASSERT_FALSE(before.isNull());
    EXPECT_TRUE(waitFor([&] { return onScreen(x, total) != before; }, 5000))
            << "the total stands still on the screen";

    // The week before (Home, pressed in the window): nothing of it is tracked, and stays so.
    drain(*app);
    const int beforeHome = figuresIn(app->log).back().total;
    mark = app->log.size();
    ASSERT_TRUE(tray.pressIn(TrayHost::titled(reportsTitle), {QStringLiteral("Home")}));
    ticks = figuresFrom(
            *app, mark, [](const Figures &figures) { return figures.total == 0; }, 4);
    ASSERT_GE(ticks.size(), 4u) << app->log.constData();
    for (const Figures &figures : ticks)
        EXPECT_EQ(figures.total, 0);

    // Back to this week (End): the figures go on from the full count of the week, which has
    // grown meanwhile by the seconds spent on the week before.
    mark = app->log.size();
    ASSERT_TRUE(tray.pressIn(TrayHost::titled(reportsTitle), {QStringLiteral("End")}));
    ticks = figuresFrom(
            *app, mark, [](const Figures &figures) { return figures.total > 0; }, 4);
    ASSERT_GE(ticks.size(), 4u) << app->log.constData();
    EXPECT_GE(ticks.front().total, beforeHome + 3);
    for (std::size_t i = 1; i < ticks.size(); ++i) {
        const int step = ticks[i].total - ticks[i - 1].total;
        EXPECT_TRUE(step >= 1 && step <= 3)
                << "from " << ticks[i - 1].total << " to " << ticks[i].total;
    }

    // Paused: the week is counted anew from the store, where the ticks left it, and stands.
    drain(*app);
    const int ticked = figuresIn(app->log).back().total;
    mark = app->log.size();
    ASSERT_TRUE(tray.clickMenuItem(QStringLiteral("Pause Timer")));
    waitFor([] { return false; }, 3000);
    drain(*app);
    ticks = figuresIn(app->log, mark);
    ASSERT_GE(ticks.size(), 1u) << app->log.constData();
    // The pause lands within a second or two of the last figure read.
    EXPECT_GE(ticks.back().total, ticked);
    EXPECT_LE(ticks.back().total, ticked + 2);
    ASSERT_EQ(ticks.back().rows.size(), 1u) << "the paused task's row";
    EXPECT_EQ(ticks.back().rows.begin()->second, ticks.back().total);

    ::kill(pid_t(app->process->processId()), SIGTERM);
    ASSERT_TRUE(app->ends()) << app->log.constData();
    EXPECT_EQ(app->process->exitCode(), 0) << app->log.constData();
}
