// The drop-down lists of the launched Tikora as the screen shows them: Preferences → General "Tray
// shows", and the rules window's start delay and rule kind, each opened by a real click through the
// X server. The opened list's window must reach the screen: the part of the screen under it must
// show what the window holds, and that must be the list's rows, not a window that was never
// painted. A tester saw every list of the program stay off the screen in some GNOME Shell
// sessions (mapped, at its place, holding its rows, while the screen kept the closed combo box),
// and once a list as a black rectangle on openbox.
//
// Runs on openbox (an X server of its own, the suite's run) and, with TIKORA_DESKTOP_SESSION set,
// in the desktop session the environment names (DISPLAY, the session bus and a fresh profile):
// application/dropdowns-on-gnome-shell.sh runs it so in several new GNOME Shell sessions, whose
// compositor draws the screen read back here. There the tray item's host is the shell's
// AppIndicator extension, and its menu is clicked over the bus as the extension does.
#include "AppSession.h"
#include "AutoStartingTask.h"
#include "TrayHost.h"

#include "app/DesktopEntryOffer.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/DBusMenuTypes.h"
#include "platform/desktop/StatusNotifierTypes.h"
#include "tasks/BaseTaskListViewController.h"
#include "timerwindow/TimerViewController.h"
#include "timerwindow/TimerWindowController.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <xcb/xcb.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace tikora::test;

namespace {
namespace dropdowns {

const QString applicationName = QStringLiteral("com.tikora.macos");
const QString taskName = QStringLiteral("Report");

// Where each list's combo box is in its window (from the window's top left corner, at 1x), as the
// pane lays it out. A click that opens no list fails the case: a changed layout shows at once.
struct DropDown
{
    const char *name;
    enum class Window { preferences, rules } window;
    QPoint at;
};

const DropDown trayShows{
        "Preferences, General: Tray shows", DropDown::Window::preferences, {329, 196}};
const DropDown startDelay{"rules window: the start delay", DropDown::Window::rules, {422, 61}};
const DropDown ruleKind{"rules window: the rule's kind", DropDown::Window::rules, {108, 178}};

// --- The X server ----------------------------------------------------------------------------

template<typename T>
using XReply = std::unique_ptr<T, decltype(&std::free)>;

struct XWindow
{
    xcb_window_t id = 0;
    QString name;
    QRect geometry; // on the screen
    bool overrideRedirect = false;
};

class XScreen
{
public:
    explicit XScreen(const QString &display)
        : m_connection(xcb_connect(qPrintable(display), nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_pid = atom("_NET_WM_PID");
        m_name = atom("_NET_WM_NAME");
        m_utf8 = atom("UTF8_STRING");
    }
    ~XScreen() { xcb_disconnect(m_connection); }
    XScreen(const XScreen &) = delete;
    XScreen &operator=(const XScreen &) = delete;

    bool isConnected() const { return m_root != 0; }

    // The windows of process `pid` that show now, frames looked into.
    std::vector<XWindow> shownWindowsOf(qint64 pid)
    {
        std::vector<XWindow> found;
        collect(m_root, pid, 0, found);
        return found;
    }

    // `rect` of the screen as it shows (the root window, as a compositing manager draws it).
    QImage screen(const QRect &rect) { return image(m_root, rect); }
    // The window's own pixels on the X server, as the program painted them.
    QImage contents(const XWindow &window)
    {
        return image(window.id, QRect(QPoint(0, 0), window.geometry.size()));
    }

private:
    xcb_atom_t atom(const char *name)
    {
        XReply<xcb_intern_atom_reply_t> reply(
                xcb_intern_atom_reply(
                        m_connection,
                        xcb_intern_atom(m_connection, 0, uint16_t(strlen(name)), name), nullptr),
                &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    QByteArray property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
    {
        XReply<xcb_get_property_reply_t> reply(
                xcb_get_property_reply(
                        m_connection,
                        xcb_get_property(m_connection, 0, window, property, type, 0, 1024),
                        nullptr),
                &std::free);
        if (!reply || reply->type == XCB_ATOM_NONE)
            return {};
        return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                          xcb_get_property_value_length(reply.get()));
    }

    void collect(xcb_window_t parent, qint64 pid, int depth, std::vector<XWindow> &found)
    {
        XReply<xcb_query_tree_reply_t> tree(
                xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, parent), nullptr),
                &std::free);
        if (!tree)
            return;
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            const xcb_window_t child = children[i];
            XReply<xcb_get_window_attributes_reply_t> attributes(
                    xcb_get_window_attributes_reply(
                            m_connection, xcb_get_window_attributes(m_connection, child), nullptr),
                    &std::free);
            if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
                continue;
            const QByteArray owner = property(child, m_pid, XCB_ATOM_CARDINAL);
            if (owner.size() >= 4 && *reinterpret_cast<const quint32 *>(owner.constData()) == pid) {
                XWindow window;
                window.id = child;
                window.name = QString::fromUtf8(property(child, m_name, m_utf8));
                window.overrideRedirect = attributes->override_redirect;
                window.geometry = geometry(child);
                found.push_back(window);
            } else if (depth < 2) {
                // A window manager's frame holds the program's window.
                collect(child, pid, depth + 1, found);
            }
        }
    }

    QRect geometry(xcb_window_t window)
    {
        XReply<xcb_get_geometry_reply_t> size(
                xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window),
                                       nullptr),
                &std::free);
        XReply<xcb_translate_coordinates_reply_t> origin(
                xcb_translate_coordinates_reply(
                        m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0),
                        nullptr),
                &std::free);
        if (!size || !origin)
            return {};
        return QRect(origin->dst_x, origin->dst_y, size->width, size->height);
    }

    QImage image(xcb_drawable_t drawable, QRect rect)
    {
        if (drawable == m_root)
            rect = rect.intersected(geometry(m_root));
        if (rect.isEmpty())
            return {};
        XReply<xcb_get_image_reply_t> reply(
                xcb_get_image_reply(m_connection,
                                    xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable,
                                                  int16_t(rect.x()), int16_t(rect.y()),
                                                  uint16_t(rect.width()), uint16_t(rect.height()),
                                                  ~0u),
                                    nullptr),
                &std::free);
        if (!reply || (reply->depth != 24 && reply->depth != 32)
            || xcb_get_image_data_length(reply.get()) < rect.width() * rect.height() * 4)
            return {};
        return QImage(xcb_get_image_data(reply.get()), rect.width(), rect.height(),
                      QImage::Format_RGB32)
                .copy();
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root = 0;
    xcb_atom_t m_pid = XCB_ATOM_NONE;
    xcb_atom_t m_name = XCB_ATOM_NONE;
    xcb_atom_t m_utf8 = XCB_ATOM_NONE;
};

// How many pixels of `a` and `b` differ by more than a little in any channel.
int differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *q = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (std::abs(qRed(p[x]) - qRed(q[x])) > 8 || std::abs(qGreen(p[x]) - qGreen(q[x])) > 8
                || std::abs(qBlue(p[x]) - qBlue(q[x])) > 8)
                ++differing;
    }
    return differing;
}

// Whether the image shows rows (their texts and the current row's highlight), not one flat
// colour: a window never painted is one colour (black where nothing composites it).
bool showsRows(const QImage &image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            ++counts[line[x] | 0xff000000u];
    }
    int most = 0;
    for (const int count : std::as_const(counts))
        most = std::max(most, count);
    return counts.size() > 8 && most < image.width() * image.height() * 95 / 100;
}

// Whether `now`, the screen's part `where`, differs from what `before` (the whole screen) showed
// there in a tenth of its pixels at least: a list over a closed combo box and its window does.
bool changed(const QImage &before, const QImage &now, const QRect &where)
{
    const QImage under = before.copy(where);
    return differingPixels(under, now) >= now.width() * now.height() / 10;
}

// --- The launched program --------------------------------------------------------------------

class DropDownListsProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::registerDBusMenuTypes();
        platform::registerStatusNotifierTypes();
        m_desktop = !qEnvironmentVariableIsEmpty("TIKORA_DESKTOP_SESSION");
        if (m_desktop) {
            m_environment = QProcessEnvironment::systemEnvironment();
            m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            m_environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                                 QStringLiteral("tikora.*=true"));
            m_configHome = m_environment.value(QStringLiteral("XDG_CONFIG_HOME"));
            m_storeDirectory = m_environment.value(QStringLiteral("XDG_DATA_HOME"))
                    + QStringLiteral("/com.tikora.macos/Data");
            ASSERT_FALSE(m_configHome.isEmpty())
                    << "the session names no profile (XDG_CONFIG_HOME)";
            ASSERT_TRUE(QDir(m_configHome)
                                .entryList(QDir::NoDotAndDotDot | QDir::AllEntries)
                                .filter(QStringLiteral("tikora"))
                                .isEmpty())
                    << "the session's profile is not a fresh one";
        } else {
            m_session = std::make_unique<AppSession>();
            ASSERT_TRUE(m_session->failure().isEmpty()) << m_session->failure().toStdString();
            m_tray = std::make_unique<TrayHost>(*m_session);
            m_environment = m_session->environment();
            m_configHome = m_session->configHome();
            m_storeDirectory = m_session->storeDirectory();
        }
        m_x = std::make_unique<XScreen>(m_environment.value(QStringLiteral("DISPLAY")));
        ASSERT_TRUE(m_x->isConnected());
        makeProfile();
    }

    void TearDown() override
    {
        // A quit is part of the run: a crash or a sanitizer's report on the way out fails it.
        if (m_desktop && m_app && m_app->isRunning()) {
            ::kill(pid_t(m_app->process->processId()), SIGTERM);
            if (!m_app->ends(60000))
                m_app->process->kill();
            EXPECT_EQ(m_app->process->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(m_app->process->exitCode(), 0) << m_app->log.right(4000).constData();
        }
        m_app.reset();
    }

    // Past the first run, nothing offered; auto-tracking on; one task whose rule set starts the
    // timer without delay when an application runs.
    void makeProfile()
    {
        platform::UserDefaults defaults(applicationName,
                                        m_configHome + QStringLiteral("/com.tikora.macos/")
                                                + applicationName + QStringLiteral(".plist"));
        defaults.setValue(DesktopEntryOffer::suppressKey, true);
        defaults.setValue(QStringLiteral("Prefs.defaultsInited"), true);
        defaults.setValue(QStringLiteral("Prefs.autoTrackingEnabled"), true);
        defaults.synchronize();

        writeAutoStartingTask(m_storeDirectory, taskName, {RuleType::applicationLaunched, {}, {}});
    }

    // Starts Tikora and waits until its tray item is up.
    bool launch()
    {
        if (!m_desktop) {
            m_app = m_tray->launch();
            return m_app != nullptr;
        }
        m_app = std::make_unique<AppSession::Program>();
        m_app->process = new QProcess;
        m_ownedProcess.reset(m_app->process);
        m_app->process->setProcessEnvironment(m_environment);
        m_app->process->start(QStringLiteral(TIKORA_APP_PATH), {});
        if (!m_app->process->waitForStarted(60000) || !m_app->says("launched")) {
            ADD_FAILURE() << "Tikora did not launch\n" << m_app->log.constData();
            return false;
        }
        m_itemService = QStringLiteral("org.kde.StatusNotifierItem-%1-1")
                                .arg(m_app->process->processId());
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!waitFor([&] { return bus.interface()->isServiceRegistered(m_itemService).value(); },
                     60000)) {
            ADD_FAILURE() << "no tray item " << m_itemService.toStdString();
            return false;
        }
        return true;
    }

    // Clicks the tray item's menu item labelled `text`, as the panel does.
    bool clickMenuItem(const QString &text)
    {
        if (!m_desktop)
            return m_tray->clickMenuItem(text);
        QDBusConnection bus = QDBusConnection::sessionBus();
        return waitFor([&] { return TrayHost::clickMenuItem(bus, m_itemService, text); }, 20000);
    }

    bool xdotool(const QStringList &arguments)
    {
        QProcess process;
        process.setProcessEnvironment(m_environment);
        process.start(QStringLiteral("xdotool"), arguments);
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
                && process.exitCode() == 0;
    }

    bool click(QPoint at, int button = 1)
    {
        return xdotool({QStringLiteral("mousemove"), QString::number(at.x()),
                        QString::number(at.y()), QStringLiteral("click"), QString::number(button)});
    }

    qint64 pid() const { return m_app->process->processId(); }

    std::optional<XWindow> shownWindow(const std::function<bool(const XWindow &)> &which)
    {
        for (const XWindow &window : m_x->shownWindowsOf(pid()))
            if (which(window))
                return window;
        return std::nullopt;
    }

    // The window titled `title` once it shows where the window manager placed it (the same place
    // twice in a row).
    std::optional<XWindow> placedWindow(const QString &title)
    {
        const auto titled = [&](const XWindow &window) {
            return !window.overrideRedirect && window.name == title;
        };
        std::optional<XWindow> placed;
        waitFor(
                [&] {
                    const std::optional<XWindow> now = shownWindow(titled);
                    const bool still = now && placed && now->geometry == placed->geometry;
                    placed = now;
                    return still;
                },
                60000);
        return placed;
    }

    // The list's window: the program's override-redirect window that shows now.
    std::optional<XWindow> listWindow()
    {
        return shownWindow([](const XWindow &window) { return window.overrideRedirect; });
    }

    // Opens the list of the combo box `dropDown` in the window at `origin` with a click, checks
    // that the screen shows it, and closes it.
    void checkList(const DropDown &dropDown, QPoint origin)
    {
        SCOPED_TRACE(dropDown.name);
        ASSERT_FALSE(listWindow().has_value()) << "a list shows before the click";
        // The screen before the click: where the list opens, the screen must change.
        const QImage before = m_x->screen(QRect(0, 0, 1 << 14, 1 << 14));
        ASSERT_FALSE(before.isNull());
        ASSERT_TRUE(click(origin + dropDown.at));
        std::optional<XWindow> list;
        ASSERT_TRUE(waitFor([&] { return (list = listWindow()).has_value(); }, 20000))
                << "the click opened no list: the combo box is not where the pane had it";
        QImage contents;
        QImage screen;
        // The compositing manager draws the window's frame a little later, later still on a
        // loaded machine; a list that does not reach the screen never does.
        const bool shown = waitFor(
                [&] {
                    list = listWindow().value_or(*list);
                    contents = m_x->contents(*list);
                    screen = m_x->screen(list->geometry);
                    return !contents.isNull() && showsRows(contents)
                            && differingPixels(contents, screen)
                            <= contents.width() * contents.height() / 200
                            && changed(before, screen, list->geometry);
                },
                15000);
        if (!shown)
            dump(dropDown, contents, screen);
        EXPECT_FALSE(contents.isNull()) << "the list's window could not be read";
        EXPECT_TRUE(contents.isNull() || showsRows(contents))
                << "the list's window holds no rows (never painted)";
        EXPECT_TRUE(contents.isNull() || changed(before, contents, list->geometry))
                << "the list's window holds what the screen showed before it opened (never "
                   "painted)";
        EXPECT_TRUE(shown) << "the screen does not show the opened list: of its "
                           << contents.width() * contents.height() << " pixels, "
                           << differingPixels(contents, screen)
                           << " differ from the list's window and "
                           << differingPixels(before.copy(list->geometry), screen)
                           << " from what the screen showed before the click";
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        ASSERT_TRUE(waitFor([&] { return !listWindow().has_value(); }, 20000))
                << "the list did not close";
    }

    // With TIKORA_SCREEN_DUMPS set to a folder: the list as its window holds it and as the screen
    // showed it.
    static void dump(const DropDown &dropDown, const QImage &contents, const QImage &screen)
    {
        const QString folder = qEnvironmentVariable("TIKORA_SCREEN_DUMPS");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        const QString name
                = QString::fromLatin1(dropDown.name)
                          .replace(QRegularExpression(QStringLiteral("\\W+")), QStringLiteral("-"));
        contents.save(folder + u'/' + name + QStringLiteral("-window.png"));
        screen.save(folder + u'/' + name + QStringLiteral("-screen.png"));
    }

    bool m_desktop = false;
    std::unique_ptr<AppSession> m_session;
    std::unique_ptr<TrayHost> m_tray;
    QProcessEnvironment m_environment;
    QString m_configHome;
    QString m_storeDirectory;
    std::unique_ptr<XScreen> m_x;
    std::unique_ptr<AppSession::Program> m_app;
    std::unique_ptr<QProcess> m_ownedProcess;
    QString m_itemService;
};

// Preferences from the tray's menu, then the timer window and the task's rules window from the
// task's context menu; each list opened by a click must reach the screen.
TEST_F(DropDownListsProcessTest, EveryOpenedListReachesTheScreen)
{
    ASSERT_TRUE(launch());

    ASSERT_TRUE(clickMenuItem(QStringLiteral("Preferences…")));
    const std::optional<XWindow> preferences = placedWindow(QStringLiteral("General — Tikora"));
    ASSERT_TRUE(preferences.has_value()) << "Preferences did not show";
    checkList(trayShows, preferences->geometry.topLeft());

    ASSERT_TRUE(clickMenuItem(QStringLiteral("Show Timer Window")));
    const std::optional<XWindow> timer = placedWindow(QStringLiteral("Tikora"));
    ASSERT_TRUE(timer.has_value()) << "the timer window did not show";
    // The task's row, first in the list; its menu's fourth item is Edit Rules….
    const int listTop = TimerViewController::panelHeight + TimerWindowController::switchHeight;
    ASSERT_TRUE(click(timer->geometry.topLeft()
                              + QPoint(timer->geometry.width() / 2,
                                       listTop + BaseTaskListViewController::taskRowHeight / 2),
                      3));
    ASSERT_TRUE(waitFor([&] { return listWindow().has_value(); }, 20000)) << "no task menu";
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100"),
                         QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
                         QStringLiteral("Down"), QStringLiteral("Return")}));
    const std::optional<XWindow> rules
            = placedWindow(QStringLiteral("Auto-tracking Rules for “%1” — Tikora").arg(taskName));
    ASSERT_TRUE(rules.has_value()) << "the rules window did not show";
    ASSERT_TRUE(waitFor([&] { return !listWindow().has_value(); }, 20000));
    checkList(startDelay, rules->geometry.topLeft());
    checkList(ruleKind, rules->geometry.topLeft());
}

} // namespace dropdowns
} // namespace
