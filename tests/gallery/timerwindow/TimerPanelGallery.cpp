/*
 * Registers gallery pictures of the timer panel, the whole timer window, the folder path bar and
 * the begin-to-end line, each with a text saying what should be seen. The panel and window entries
 * hand a prepare function to panelItem or windowItem, which fills a fresh PanelWorld and then puts
 * the real controller over it; an optional second function acts once the widget is shown. A world
 * replaces process-wide shared objects, so it is made a child of the picture's root widget and
 * ends with it. Begin times are counted back from the gallery's manual clock, which entries
 * advance by hand.
 */
#include "Gallery.h"
#include "GallerySupport.h"

#include "autotracking/FakeActivitySource.h"
#include "engine/autotracking/AutoTrackingMonitor.h"
#include "engine/timer/ModelBindings.h"
#include "engine/timer/WDTimer.h"
#include "model/CoreDataManager.h"
#include "model/DataProvider.h"
#include "model/Folder.h"
#include "model/Rule.h"
#include "model/RuleSet.h"
#include "model/RuleTypes.h"
#include "model/Session.h"
#include "model/Task.h"
#include "platform/store/Context.h"
#include "timerwindow/StartEndTimelineView.h"
#include "timerwindow/TimerViewController.h"
#include "timerwindow/TimerWindowController.h"
#include "ui/CustomPathBar.h"
#include "ui/InlineDatePickerView.h"
#include "ui/KeyMainPanel.h"
#include "ui/LumoDatePicker.h"

#include <QDBusConnection>
#include <QPalette>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

// Stands ahead of the registrations because the globals of one source file are initialised in the
// order they are written, and both registrations read this string while they are being built.
const QString timerPanelArea = QStringLiteral("timerwindow");

// A store, the timer and an auto-tracking monitor of the picture's own, installed as the shared
// ones while the picture lives and given back afterwards, so other entries keep theirs.
class PanelWorld : public QObject
{
public:
    // The store's files go into the temporary folder, so m_folder has to exist before the manager
    // asks for its path. The order of the member declarations ensures that, not the order in this
    // list.
    PanelWorld()
        : m_manager(std::make_unique<CoreDataManager>(QStringLiteral("Wendro"), m_folder.path(),
                                                      QStringLiteral("wendro.storedata")))
    {
        // setShared hands back the provider that was installed before. It is kept for the
        // destructor, so the lifetimes of two worlds must nest: if the older one went first, the
        // newer one would later put back a provider whose manager is gone.
        m_previous = DataProvider::setShared(
                std::make_unique<DataProvider>(context(), m_manager.get()));
        // Live durations of folders and tasks add the timer's running session, as at launch.
        ModelBindings::install();
        // The monitor takes ownership of the source, so a plain pointer is saved before the move
        // for showWindow() to use.
        auto source = std::make_unique<autotracking::test::FakeActivitySource>();
        m_source = source.get();
        monitor = std::make_unique<AutoTrackingMonitor>(std::move(source), nullptr);
    }
    // Takes things down in the reverse order of the constructor, with the timer dropped before the
    // provider is swapped. The provider that setShared returns in the last statement is this
    // world's own and dies right there, while m_manager is still alive. After the body the members
    // go from last to first: the manager closes down before the temporary folder is deleted from
    // under it.
    ~PanelWorld() override
    {
        monitor.reset();
        ModelBindings::uninstall();
        WDTimer::resetShared();
        DataProvider::setShared(std::move(m_previous));
    }

    // Already usable inside the constructor's body, since m_manager is set in the initialiser
    // list. The reference is good for as long as this world lives.
    platform::store::Context &context() { return m_manager->mainManagedObjectContext(); }

    // Without a parent the folder sits at the top level. The caller gets a borrowed pointer and
    // must not delete it or use it after the world has gone.
    Folder *folder(const char *name, Folder *parent = nullptr)
    {
        auto *folder = context().insert<Folder>();
        folder->setName(QString::fromUtf8(name));
        folder->setParent(parent);
        return folder;
    }

    // As with folder(), no parent means top level, and the pointer is borrowed. The colour is an
    // id and not an RGB value; it is narrowed to 16 bits, so it has to fit that range.
    Task *task(const char *name, int colorId, Folder *parent = nullptr)
    {
        auto *task = context().insert<Task>();
        task->setName(QString::fromUtf8(name));
        task->setColorId(std::int16_t(colorId));
        task->setParent(parent);
        return task;
    }

    // A rule set that starts `task` 30 s after a window title contains `text`.
    void track(Task *task, const char *text)
    {
        auto *ruleSet = context().insert<RuleSet>();
        ruleSet->setActive(true);
        ruleSet->setStartTypeIndex(std::int16_t(RuleStartType::startAutomatically));
        // An index into the possible delays, not a number of seconds. Index 1 is the 30 s named
        // above, which is why the countdown entries advance the clock by 10 to get a bar one third
        // full.
        ruleSet->setStartDelayIndex(1);
        ruleSet->setTask(task);
        auto *rule = context().insert<Rule>();
        rule->setActive(true);
        rule->setTypeValue(std::int16_t(RuleType::windowTitle));
        rule->setRelationValue(std::int16_t(RuleRelation::contains));
        rule->setText(QString::fromUtf8(text));
        // The link is made from the rule's side; without it the set would have no condition and
        // the rule would belong to no task.
        rule->setSet(ruleSet);
    }

    // The prepare functions call this after their last insert and before they start a session or
    // the monitor.
    void save() { m_manager->saveChanges(); }
    // Pretends that a window with this title is in front. The application id stays the same, so it
    // is the title alone that decides whether a rule from track() matches. The monitor must still
    // exist, as it owns the source.
    void showWindow(const char *title)
    {
        m_source->show(QStringLiteral("org.example.Editor"), QString::fromUtf8(title));
    }

    // Public because the item builders pass it to the controllers, and the countdown entries start
    // it themselves.
    std::unique_ptr<AutoTrackingMonitor> monitor;

private:
    // Must stay above m_manager: it is then created earlier and removed later than the store that
    // lives in it.
    QTemporaryDir m_folder;
    std::unique_ptr<CoreDataManager> m_manager;
    std::unique_ptr<DataProvider> m_previous;
    // Owned by the monitor, so it dangles once the monitor is reset.
    autotracking::test::FakeActivitySource *m_source = nullptr;
};

// The panel over a world that `prepare` fills; `afterShow` acts once it is on screen.
GalleryItem panelItem(std::function<void(PanelWorld &)> prepare,
                      std::function<void(PanelWorld &, TimerViewController &)> afterShow = {})
{
    // The world comes first and is filled before the panel is built, so the panel's constructor
    // already finds the tasks and any running session.
    auto *world = new PanelWorld;
    prepare(*world);
    auto panel = std::make_unique<TimerViewController>(nullptr, world->monitor.get());
    // Qt deletes children after the panel's own destructor has run, so the panel can still reach
    // the timer and the store while it shuts down.
    world->setParent(panel.get());
    // The function outlives this call, hence the captures by value. The world pointer stays good
    // because the world is a child of the widget passed in, and the cast holds because that widget
    // is the panel moved into the item.
    return {std::move(panel), {}, [world, afterShow](QWidget &widget) {
                if (afterShow)
                    afterShow(*world, static_cast<TimerViewController &>(widget));
            }};
}

platform::ManualClock &clock()
{
    return Gallery::clock();
}

// The whole timer window over a world that `prepare` fills, on a grey desk: the window shows
// over the desk once the desk is on screen, and `afterShow` acts then. The controller goes
// before the world it shows. `smallest`: the window at its smallest size instead of its own.
GalleryItem windowItem(std::function<void(PanelWorld &)> prepare,
                       std::function<void(PanelWorld &)> afterShow = {}, bool smallest = false)
{
    // The desk is the item's root widget and owns both the controller and the world. The timer
    // window is a top-level window of its own and not a child laid out inside the desk.
    auto desk = std::make_unique<QWidget>();
    QPalette grey = desk->palette();
    grey.setColor(QPalette::Window, QColor(0x8a, 0x8f, 0x96));
    desk->setPalette(grey);
    auto *world = new PanelWorld;
    prepare(*world);
    // No bus: the item is not what the picture is about.
    auto *controller
            = new TimerWindowController(QDBusConnection(QString()), nullptr, world->monitor.get());
    // The order of these two calls matters: Qt deletes children in the order they were added, so
    // the controller goes first and the world after it.
    controller->setParent(desk.get());
    world->setParent(desk.get());
    const QSize size = smallest
            ? controller->window()->minimumSizeHint()
            : QSize(TimerWindowController::windowWidth, TimerWindowController::windowHeight);
    // Leaves one margin free on each side: with a margin of 20, a window of 340 × 560 would get a
    // desk of 380 × 600.
    desk->resize(size + QSize(2 * Gallery::margin, 2 * Gallery::margin));
    return {std::move(desk), {}, [world, controller, afterShow, size](QWidget &shown) {
                KeyMainPanel *window = controller->window();
                window->resize(size);
                // A top-level window is placed in screen coordinates, so the desk's inner corner
                // has to be mapped. That gives the right spot only once the desk itself has its
                // place on screen, which is why it is done in this callback.
                window->move(shown.mapToGlobal(QPoint(Gallery::margin, Gallery::margin)));
                window->show();
                // Brings the window in front of the desk, which was shown earlier and would
                // otherwise be able to cover it.
                window->raise();
                if (afterShow)
                    afterShow(*world);
            }};
}

// A few folders and tasks for the lists.
Task *fillLists(PanelWorld &world)
{
    // The returned task lies two folders deep, so that a session on it gives the path "ACME ›
    // CLIENTS" and counts towards Acme as well. Acme holds a subfolder and a task side by side,
    // and two more tasks stand at the top level.
    Folder *acme = world.folder("Acme");
    Folder *clients = world.folder("Clients", acme);
    Task *review = world.task("Design review", 6, clients);
    world.task("Invoices", 2, acme);
    world.task("Mail", 11);
    world.task("Reading", 14);
    return review;
}

// These entries move a top-level window to a position on the screen, which X11 lets a client do
// and Wayland does not.
const GalleryX11Registration windows{
        {timerPanelArea, QStringLiteral("TimerWindowController"), QStringLiteral("idle"),
         QStringLiteral("340 × 560, square top corners and bottom corners rounded by 6: the panel "
                        "with \"No task\", the switch All / Recent / Archive on All, the list "
                        "of folders and tasks, the toolbar with + on the left, the reports "
                        "(disabled) and settings buttons on the right"),
         [] {
             return windowItem([](PanelWorld &world) {
                 fillLists(world);
                 world.save();
             });
         }},
        {timerPanelArea, QStringLiteral("TimerWindowController"), QStringLiteral("running"),
         QStringLiteral("\"ACME › CLIENTS\" over \"Design review\", 1:02:05, the pause glyph on "
                        "blue; the Acme folder, which holds the running task, counts with it"),
         [] {
             return windowItem(
                     [](PanelWorld &world) {
                         Task *task = fillLists(world);
                         world.save();
                         // 3724 s back is 1:02:04. The callback's 1.05 s carries it to 3725.05 s,
                         // shown as 1:02:05. Starting at 3725 instead would make the picture read
                         // 1:02:06.
                         WDTimer::shared().startSession(
                                 task, clock().now().addingTimeInterval(-3724), false);
                     },
                     // One tick of the timer, which the rows follow.
                     [](PanelWorld &) { clock().advance(1.05); });
         }},
        {timerPanelArea, QStringLiteral("TimerWindowController"), QStringLiteral("countdown"),
         QStringLiteral("Auto-tracking counts down to a start of two matching tasks: "
                        "\"[Multiple tasks]\", the lightning bolt and the thin bar a third of the "
                        "way along under the panel"),
         [] {
             return windowItem(
                     [](PanelWorld &world) {
                         fillLists(world);
                         // Both tasks get a rule on the same text, so one title matches two of
                         // them and the panel shows "[Multiple tasks]" in place of a name.
                         world.track(world.task("Report", 6), "report");
                         world.track(world.task("Review", 2), "report");
                         world.save();
                         // Started once the rules are saved; the matching window appears later, in
                         // the callback, so the countdown begins on screen.
                         world.monitor->start();
                     },
                     [](PanelWorld &world) {
                         // The title contains "report" and sets off the 30 s delay. Ten seconds
                         // on, the bar stands at 10 / 30, and 20 s are left before a task would
                         // start.
                         world.showWindow("Quarterly report");
                         clock().advance(10);
                     });
         }},
        {timerPanelArea, QStringLiteral("TimerWindowController"), QStringLiteral("smallest"),
         QStringLiteral("The window at its smallest size: the panel with the whole running "
                        "duration beside its button, the switch with all three titles, the list "
                        "one task row high, and the toolbar's three buttons apart"),
         [] {
             return windowItem(
                     [](PanelWorld &world) {
                         Task *task = fillLists(world);
                         world.save();
                         // Same session as in the "running" entry, so the full 1:02:05 has to fit
                         // beside the button at the minimum width.
                         WDTimer::shared().startSession(
                                 task, clock().now().addingTimeInterval(-3724), false);
                     },
                     [](PanelWorld &) { clock().advance(1.05); }, true);
         }},
};

const GalleryRegistration timerPanelRegistration{
        {timerPanelArea, QStringLiteral("TimerViewController"), QStringLiteral("idle"),
         QStringLiteral("320 × 168: \"No task\", 0:00:00 in large light digits, the paused play "
                        "button in the default colour; no times, no notes button, no bar"),
         [] { return panelItem([](PanelWorld &) {}); }},
        {timerPanelArea, QStringLiteral("TimerViewController"), QStringLiteral("running"),
         QStringLiteral("\"ACME › CLIENTS\" in small bold capitals above \"Design review\", the "
                        "duration 1:02:05, the pause glyph on the task's blue; the begin time, a "
                        "dotted line and NOW (dim); the notes button bottom right"),
         [] {
             return panelItem([](PanelWorld &world) {
                 Task *task = world.task("Design review", 6,
                                         world.folder("Clients", world.folder("Acme")));
                 world.save();
                 // 3725 s is 3600 + 2 × 60 + 5, so 1:02:05 at once. No tick follows here, unlike
                 // in the window entries, which start a second lower.
                 WDTimer::shared().startSession(task, clock().now().addingTimeInterval(-3725),
                                                false);
             });
         }},
        {timerPanelArea, QStringLiteral("TimerViewController"), QStringLiteral("paused"),
         QStringLiteral("A top-level task (no path, the name in the middle), its session's "
                        "duration 0:45:00, the play button; begin and end times with a solid, "
                        "fainter line between them"),
         [] {
             return panelItem([](PanelWorld &world) {
                 Task *task = world.task("Mail", 11);
                 world.save();
                 // The session begins an hour before now and is paused 2700 s after its beginning.
                 // The duration is therefore 0:45:00, and the end time lies 15 minutes in the
                 // past, not at the present moment.
                 const platform::Date begin = clock().now().addingTimeInterval(-3600);
                 WDTimer::shared().startSession(task, begin, false);
                 WDTimer::shared().pauseSession(begin.addingTimeInterval(2700), false);
             });
         }},
        {timerPanelArea, QStringLiteral("TimerViewController"),
         QStringLiteral("countdown to a start"),
         QStringLiteral("\"[Multiple tasks]\" (two tasks match), the lightning bolt, and at the "
                        "bottom a 3 px bar a third of the way along on a faint white track"),
         [] {
             return panelItem(
                     [](PanelWorld &world) {
                         world.track(world.task("Report", 6), "report");
                         world.track(world.task("Review", 2), "report");
                         world.save();
                         world.monitor->start();
                     },
                     [](PanelWorld &world, TimerViewController &) {
                         world.showWindow("Quarterly report");
                         clock().advance(10);
                     });
         }},
        {timerPanelArea, QStringLiteral("TimerViewController"), QStringLiteral("editing the begin"),
         QStringLiteral("The begin time replaced by a date field in a dark rounded box: the "
                        "time first, where the label's text was, selected whole to be typed "
                        "over, then the date with a four-digit year"),
         [] {
             return panelItem(
                     [](PanelWorld &world) {
                         Task *task = world.task("Design review", 6);
                         world.save();
                         // Begun 1500 s, or 25 minutes, ago. This gives the panel a begin time,
                         // which the callback then swaps for the date field.
                         WDTimer::shared().startSession(
                                 task, clock().now().addingTimeInterval(-1500), false);
                     },
                     [](PanelWorld &, TimerViewController &panel) { panel.beginEditingBegin(); });
         }},
        {QStringLiteral("ui"), QStringLiteral("CustomPathBar"), QStringLiteral("three folders"),
         QStringLiteral("\"ACME › CLIENTS › CAFÉ STRASSE\": bold 10 px capitals in the secondary "
                        "label colour, small arrows between them"),
         [] {
             // Built without panelItem since no timer panel is involved, but folders and tasks
             // still need a world whose store they can be inserted into.
             auto *world = new PanelWorld;
             // The name tests the capitals: "ß" has to become "SS" and "é" has to keep its accent.
             // The innermost folder() call runs first, so each parent exists before its child.
             Folder *cafe = world->folder("Café straße",
                                          world->folder("Clients", world->folder("Acme")));
             auto bar = std::make_unique<CustomPathBar>();
             world->setParent(bar.get());
             // The bar is given a task and shows the folders above it; "Menu" itself does not
             // appear in the expected text.
             bar->showPath(world->task("Menu", 3, cafe));
             // Has to follow showPath(), because the size hint depends on the path shown.
             bar->resize(bar->sizeHint());
             return GalleryItem{std::move(bar), {}, {}};
         }},
        {timerPanelArea, QStringLiteral("StartEndTimelineView"),
         QStringLiteral("running and stopped"),
         QStringLiteral("Two lines 120 px long: above, dotted (1 on, 2 off) in white at 0.18; "
                        "below, solid in white at 0.07"),
         [] {
             auto host = std::make_unique<QWidget>();
             host->resize(120, 20);
             // Keeps the default of isRunning, which gives the dotted line. Both views are owned
             // by the host and split its 20 px of height into two halves of 10.
             auto *running = new StartEndTimelineView(host.get());
             running->setGeometry(0, 0, 120, 10);
             auto *stopped = new StartEndTimelineView(host.get());
             // Set before the view is first painted, so no repaint has to be asked for.
             stopped->isRunning = false;
             stopped->setGeometry(0, 10, 120, 10);
             return GalleryItem{std::move(host), {}, {}};
         }},
};

} // namespace
