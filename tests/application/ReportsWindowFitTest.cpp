// The reports window as the launched application draws it at its smallest size, at 1x and 2x on
// a screen of 1024 x 600 (2048 x 1200 device pixels at 2x): every title has the room its font
// needs, no two controls of its top rows lie over one another, and the window with the window
// manager's frame fits the screen. The program reports where its controls stand (its
// "tikora.reports.layout" log); the offscreen window of the unit tests has neither the window
// manager's size limits nor the fonts of a real screen.
#include "AppSession.h"
#include "ReportsLayout.h"
#include "TrayHost.h"
#include "platform/desktop/FakeStatusNotifierWatcher.h"

#include "app/DesktopEntryOffer.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/DBusMenuTypes.h"
#include "platform/desktop/StatusNotifierTypes.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRect>

#include <csignal>

using namespace tikora::test;

namespace {

const QString fitApplicationName = QStringLiteral("com.tikora.macos");

// The small screen, in logical pixels at either scale.
const QSize smallScreen(1024, 600);

// What the window manager's frame adds around the window named `name` (left and right, top and
// bottom), in device pixels; empty while it has none.
QSize frameAround(const AppSession &session, const QString &name)
{
    QProcess search;
    search.setProcessEnvironment(session.environment());
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                  QStringLiteral("--name"), name});
    if (!search.waitForFinished(20000))
        return {};
    const QByteArray id = search.readAllStandardOutput().split('\n').constFirst().trimmed();
    QProcess xprop;
    xprop.setProcessEnvironment(session.environment());
    xprop.start(
            QStringLiteral("xprop"),
            {QStringLiteral("-id"), QString::fromLatin1(id), QStringLiteral("_NET_FRAME_EXTENTS")});
    if (id.isEmpty() || !xprop.waitForFinished(20000))
        return {};
    // "_NET_FRAME_EXTENTS(CARDINAL) = 1, 1, 22, 5": left, right, top, bottom.
    const QByteArray out = xprop.readAllStandardOutput();
    const QList<QByteArray> values = out.mid(out.indexOf('=') + 1).split(',');
    if (values.size() != 4)
        return {};
    return {values[0].trimmed().toInt() + values[1].trimmed().toInt(),
            values[2].trimmed().toInt() + values[3].trimmed().toInt()};
}

class ReportsWindowFitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::registerDBusMenuTypes();
        platform::registerStatusNotifierTypes();
    }
};

TEST_F(ReportsWindowFitTest, EveryTitleAndControlFitsAtTheSmallestSize)
{
    struct Case
    {
        const char *what;
        int scopeType;      // 1 day, 2 week, 3 month, 4 year, 5 custom
        int representation; // 1 list, 2 chart
        const char *scale;
    };
    // The current week and a custom range name two dates, with the months abbreviated at the
    // smallest size ("13 Dec 2026 – 19 Dec 2026"); the year's chart adds its Daily/Monthly
    // control to the second row.
    const Case cases[] = {
            {"week, list, 1x", 2, 1, "1"},  {"custom, list, 1x", 5, 1, "1"},
            {"year, chart, 1x", 4, 2, "1"}, {"month, chart, 1x", 3, 2, "1"},
            {"week, list, 2x", 2, 1, "2"},  {"year, chart, 2x", 4, 2, "2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int scale = QByteArray(c.scale).toInt();
        AppSession session(QStringLiteral("%1x%2x24")
                                   .arg(smallScreen.width() * scale)
                                   .arg(smallScreen.height() * scale));
        ASSERT_TRUE(session.failure().isEmpty()) << session.failure().toStdString();
        {
            platform::UserDefaults defaults(fitApplicationName, session.defaultsFile());
            defaults.setValue(DesktopEntryOffer::suppressKey, true);
            defaults.setValue(QStringLiteral("WDReportScopeType"), c.scopeType);
            defaults.setValue(QStringLiteral("WDReportRepresentationType"), c.representation);
            defaults.synchronize();
        }
        QDBusConnection host = session.bus().connect(QStringLiteral("host"));
        FakeStatusNotifierWatcher watcher(host);
        ASSERT_TRUE(watcher.start());
        QProcessEnvironment environment = session.environment();
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(c.scale));
        auto app = session.start(QStringLiteral(TIKORA_APP_PATH), {}, environment);
        ASSERT_NE(app, nullptr);
        ASSERT_TRUE(waitFor([&] { return !watcher.registrations().isEmpty(); }, 60000))
                << app->log.constData();
        const QString service = watcher.registrations().constFirst().service;
        ASSERT_TRUE(TrayHost::clickMenuItem(host, service, QStringLiteral("Reports…")));
        ASSERT_TRUE(app->says("reports window shown")) << app->log.constData();
        ASSERT_TRUE(app->says("reports layout:")) << app->log.constData();

        // As small as the window manager lets it be: openbox keeps to the window's minimum. The
        // minimum can still grow as the window's rows settle (a chart's controls come in), and
        // a resize asked for while the window is still being mapped may be lost: it is asked
        // again until the window stands at the minimum it reports.
        std::optional<ShownLayout> layout;
        bool atMinimum = false;
        for (int attempt = 0; attempt < 5 && !atMinimum; ++attempt) {
            QProcess resize;
            resize.setProcessEnvironment(session.environment());
            resize.start(QStringLiteral("xdotool"),
                         {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                          QStringLiteral("--name"), QStringLiteral("^Reports$"),
                          QStringLiteral("windowsize"), QStringLiteral("%@"), QStringLiteral("1"),
                          QStringLiteral("1")});
            ASSERT_TRUE(resize.waitForFinished(20000));
            atMinimum = waitFor(
                    [&] {
                        app->says("", 10); // reads what the program said meanwhile
                        layout = lastReportsLayout(app->log);
                        return layout && layout->window == layout->minimum;
                    },
                    6000);
        }
        ASSERT_TRUE(atMinimum) << app->log.right(2000).constData();
        // The smallest window fits the small screen with its title bar and borders: the user can
        // bring every control of it into sight.
        const QSize frame = frameAround(session, QStringLiteral("^Reports$"));
        EXPECT_FALSE(frame.isEmpty()) << "no frame around the window";
        EXPECT_LE(layout->minimum.width() * scale + frame.width(), smallScreen.width() * scale)
                << "its smallest width is " << layout->minimum.width();
        EXPECT_LE(layout->minimum.height() * scale + frame.height(), smallScreen.height() * scale)
                << "its smallest height is " << layout->minimum.height();
        // The window a user can make no smaller than this still shows everything whole.
        const QRect window(QPoint(0, 0), layout->window);
        EXPECT_TRUE(layout->controls.contains(QStringLiteral("TimeRangeLabel")));
        EXPECT_TRUE(layout->controls.contains(QStringLiteral("FeedbackButton")));
        for (const auto &[name, control] : layout->controls) {
            EXPECT_TRUE(window.contains(control.area))
                    << name.toStdString() << " lies outside the window";
            EXPECT_LE(control.textWidth, control.area.width())
                    << name.toStdString() << "'s title is cut";
        }
        for (const auto &[name, control] : layout->controls) {
            for (const auto &[otherName, other] : layout->controls) {
                // The period's title lies inside its button.
                if (name >= otherName || control.area.contains(other.area)
                    || other.area.contains(control.area))
                    continue;
                EXPECT_FALSE(control.area.intersects(other.area))
                        << name.toStdString() << " and " << otherName.toStdString() << " overlap";
            }
        }
        // A picture of the screen for a look by eye, when asked for.
        if (const QString shots = qEnvironmentVariable("TIKORA_FIT_SHOTS"); !shots.isEmpty()) {
            QProcess shot;
            shot.setProcessEnvironment(session.environment());
            const QString file = shots + QLatin1Char('/')
                    + QString::fromUtf8(c.what).replace(QStringLiteral(", "), QStringLiteral("-"))
                    + QStringLiteral(".png");
            shot.start(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral("-c"),
                        QStringLiteral("import sys, gi; gi.require_version('Gdk', '3.0'); "
                                       "from gi.repository import Gdk; "
                                       "root = Gdk.get_default_root_window(); "
                                       "Gdk.pixbuf_get_from_window(root, 0, 0, root.get_width(), "
                                       "root.get_height()).savev(sys.argv[1], 'png', [], [])"),
                        file});
            shot.waitForFinished(20000);
        }
        ::kill(pid_t(app->process->processId()), SIGTERM);
        EXPECT_TRUE(app->ends()) << app->log.constData();
    }
}

} // namespace
