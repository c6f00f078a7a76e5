// The reports window, taken from the X server as it shows itself.
#include "Gallery.h"

#include "engine/timer/ModelBindings.h"
#include "engine/timer/WDTimer.h"
#include "model/CoreDataManager.h"
#include "model/DataProvider.h"
#include "model/Folder.h"
#include "model/Session.h"
#include "model/Task.h"
#include "platform/UserDefaults.h"
#include "platform/store/Context.h"
#include "reports/ReportsWindowController.h"

#include <QPalette>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

// Defined above the registration that copies it: objects at namespace scope in one source file are
// initialised from top to bottom, so the string is ready when the entries are built.
const QString reportsWindowArea = QStringLiteral("reports");

// A store of the picture's own, installed as the shared one while the picture lives.
class ReportsWorld : public QObject
{
public:
    ReportsWorld()
        : m_manager(std::make_unique<CoreDataManager>(QStringLiteral("Wendro"), m_folder.path(),
                                                      QStringLiteral("wendro.storedata")))
    {
        // Done in the body because context() goes through m_manager, which has to exist first.
        // setShared hands back the provider installed until now, and it is kept so that the
        // destructor can put it back.
        m_previous = DataProvider::setShared(
                std::make_unique<DataProvider>(context(), m_manager.get()));
        ModelBindings::install();
    }
    ~ReportsWorld() override
    {
        // The bindings and the shared timer are dropped while this world's provider is still the
        // shared one. The last step swaps the former provider in; the one it returns dies at the
        // end of that statement, before m_manager, whose address it was given, is destroyed.
        ModelBindings::uninstall();
        WDTimer::resetShared();
        DataProvider::setShared(std::move(m_previous));
    }

    platform::store::Context &context() { return m_manager->mainManagedObjectContext(); }

    // Two tasks with a few hours this week.
    void fill()
    {
        auto *client = context().insert<Folder>();
        client->setName(QStringLiteral("Acme"));
        const platform::Date now = Gallery::clock().now();
        // Shifts the second task by two hours so that its sessions don't overlap the first one's.
        int hour = 0;
        for (const char *name : {"Design review", "Invoices"}) {
            auto *task = context().insert<Task>();
            task->setName(QString::fromUtf8(name));
            task->setParent(client);
            for (int i = 1; i <= 3; ++i) {
                auto *session = context().insert<Session>();
                session->setTask(task);
                // With hour 0 the first task begins 6, 12 and 18 hours before now, with hour 2 the
                // second begins 8, 14 and 20 hours before. 5400 seconds make 1.5 hours, so the
                // first session runs from 6 to 4.5 hours ago. The six sessions add up to 9 hours,
                // or 720 at the rate of 80.
                session->setBegin(now.addingTimeInterval(-3600.0 * (6 * i + hour)));
                session->setEnd(now.addingTimeInterval(-3600.0 * (6 * i + hour) + 5400));
                session->setHourlyRate(80.0f);
                // The billing state has to match the filter that the "day, billed" entry selects,
                // or that picture would lose its sessions.
                session->setBillableState(Session::billed);
            }
            hour += 2;
        }
        m_manager->saveChanges();
    }

private:
    // The order of these members matters: m_folder is built before m_manager, whose initialiser
    // asks for its path, and is destroyed after it, so the directory outlasts the manager that
    // works in it.
    QTemporaryDir m_folder;
    std::unique_ptr<CoreDataManager> m_manager;
    std::unique_ptr<DataProvider> m_previous;
};

// The window on a grey desk; `act` sets the scope and filters once it shows. `narrowest`: the
// window at its smallest width for the scope `act` sets (which it then sets before it shows),
// instead of its own width.
GalleryItem windowItem(bool withData, std::function<void(ReportsWindowController &)> act,
                       bool narrowest = false)
{
    auto desk = std::make_unique<QWidget>();
    QPalette grey = desk->palette();
    grey.setColor(QPalette::Window, QColor(0x8a, 0x8f, 0x96));
    desk->setPalette(grey);
    // Built before the controller, so that the controller is constructed with this world's
    // provider already shared.
    auto *world = new ReportsWorld;
    if (withData)
        world->fill();
    // Each picture starts from the window's first opening.
    for (const QString &key :
         {ReportsWindowController::scopeTypeKey, ReportsWindowController::showArchivedKey,
          ReportsWindowController::representationTypeKey, ReportsWindowController::customTypeKey})
        platform::UserDefaults::standard().removeObject(key);
    // Both objects end up as children of the desk, which deletes its children in the order they
    // were added. The controller is therefore given its parent first: it goes while the world and
    // its store still exist.
    auto *controller = new ReportsWindowController;
    controller->setParent(desk.get());
    world->setParent(desk.get());
    QSize size(1020, 640);
    if (narrowest) {
        // What the window needs at the least once it shows the scope.
        controller->window();
        // An empty std::function throws when called, and entries without an action pass one, hence
        // the test here and in the callback below.
        if (act)
            act(*controller);
        // Measured after `act`, because the minimum width depends on what the scope puts into the
        // window. The height stays at 640.
        size.setWidth(controller->window()->minimumSizeHint().width());
    }
    // Leaves a strip of the desk visible around the window: for the usual size the desk is 1020
    // plus two margins wide and 640 plus two margins high.
    desk->resize(size + QSize(2 * Gallery::margin, 2 * Gallery::margin));
    // The callback may hold the bare controller pointer because the desk, which owns the
    // controller, is the widget handed to it. The window is placed in global coordinates, so the
    // desk must already have its position on the screen. In the narrowest case `act` has run
    // before the measurement and isn't repeated; the measured size is applied instead.
    return {std::move(desk), {}, [controller, act, size, narrowest](QWidget &shown) {
                QWidget *window = controller->window();
                window->move(shown.mapToGlobal(QPoint(Gallery::margin, Gallery::margin)));
                controller->showWindow();
                if (narrowest)
                    window->resize(size);
                else if (act)
                    act(*controller);
            }};
}

// An entry carries a function and not a finished item, so a world takes over the shared provider
// when that function is called, not when the list is built.
const GalleryX11Registration windows{
        {reportsWindowArea, QStringLiteral("ReportsWindowController"), QStringLiteral("week"),
         QStringLiteral("1020 × 640, dark: the task filter in the sidebar; Day / Week / Month / "
                        "Year / Custom "
                        "on Week; the week's dates in medium type with light years and dash "
                        "between the chevrons, Today dimmed; chart and list segments, All "
                        "Sessions, the archived switch, Export, the total in money and time; "
                        "the yellow Feedback button on the lower edge at the right"),
         [] { return windowItem(true, {}); }},
        {reportsWindowArea, QStringLiteral("ReportsWindowController"),
         QStringLiteral("day, billed"),
         QStringLiteral("Day: one date, no representation segments; the billing filter reads "
                        "Billed"),
         [] {
             return windowItem(true, [](ReportsWindowController &c) {
                 // The scope is set before the filter, so the filter is chosen in the day view
                 // that the picture shows.
                 c.gotoScopeType(ReportScopeType::daily);
                 c.selectBillableFilter(ReportsWindowController::billedTag);
             });
         }},
        {reportsWindowArea, QStringLiteral("ReportsWindowController"), QStringLiteral("month"),
         QStringLiteral("Month: the month's name and its year"),
         [] {
             return windowItem(true, [](ReportsWindowController &c) {
                 c.gotoScopeType(ReportScopeType::monthly);
             });
         }},
        {reportsWindowArea, QStringLiteral("ReportsWindowController"), QStringLiteral("year"),
         QStringLiteral("Year: the year alone"),
         [] {
             return windowItem(true, [](ReportsWindowController &c) {
                 c.gotoScopeType(ReportScopeType::yearly);
             });
         }},
        {reportsWindowArea, QStringLiteral("ReportsWindowController"),
         QStringLiteral("custom, previous"),
         QStringLiteral("Custom: the range of the previous week; Today bright"),
         [] {
             return windowItem(true, [](ReportsWindowController &c) {
                 // The scope has to change first: the step back then moves the custom range and
                 // not the range of the week the window opened on.
                 c.gotoScopeType(ReportScopeType::custom);
                 c.gotoPreviousTimeRange();
             });
         }},
        {reportsWindowArea, QStringLiteral("ReportsWindowController"), QStringLiteral("narrowest"),
         QStringLiteral("The window at its smallest width (986 px, it fits a 1024 px wide "
                        "screen), on the previous week as a custom range: the range's months "
                        "abbreviated between the chevrons, Today and the totals whole at the "
                        "right, the Feedback button on the lower edge"),
         [] {
             // The final `true` makes windowItem run the action before it measures, so the width
             // fits the text of this range. With the 986 px named above, the window becomes 986 ×
             // 640 and the desk 986 plus two margins wide.
             return windowItem(
                     true,
                     [](ReportsWindowController &c) {
                         c.gotoScopeType(ReportScopeType::custom);
                         c.gotoPreviousTimeRange();
                     },
                     true);
         }},
        {reportsWindowArea, QStringLiteral("ReportsWindowController"), QStringLiteral("empty"),
         QStringLiteral("No sessions: total 00:00:00 and No Entries"),
         [] { return windowItem(false, {}); }},
};

} // namespace
