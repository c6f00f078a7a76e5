/*
 * Makes the gallery pictures of the rules window, in its blocked, empty, filled and dragging
 * states, and of the activation window's steps. A scoped world gives each picture its own store,
 * session answers and preference, and undoes them when it ends. The rules pictures create a saved
 * task, open the controller on it, let one hook fill the editor before showing and another act on
 * the visible window, then grab it. The editor's changes are discarded before the store behind
 * them goes. The activation pictures run on the same world but replace its trust answer and supply
 * a fixed environment.
 */
#include "Gallery.h"

#include "autotracking/ATActivationWindowController.h"
#include "autotracking/ATRulesViewController.h"
#include "autotracking/ATRulesWindowController.h"
#include "autotracking/RuleOutlineView.h"
#include "engine/PrefsManager.h"
#include "engine/autotracking/AutoTrackingSwitch.h"
#include "model/CoreDataManager.h"
#include "model/DataProvider.h"
#include "model/Rule.h"
#include "model/RuleCombination.h"
#include "model/RuleSet.h"
#include "model/Task.h"
#include "platform/store/Context.h"
#include "ui/LumoSwitch.h"

#include <QApplication>
#include <QComboBox>
#include <QMimeData>
#include <QScrollArea>
#include <QTemporaryDir>

#include <memory>

namespace {

// A store of its own behind the shared data provider, a session in which other applications
// can be watched, and auto-tracking on or off, for one picture.
class RulesWorld
{
public:
    // m_wasEnabled is read in the initialiser list, before the body overwrites the preference;
    // read any later, it would keep the picture's value instead of the earlier one.
    explicit RulesWorld(bool autoTracking, bool documentsReadable = true)
        : m_manager(std::make_unique<CoreDataManager>(QStringLiteral("Wendro"), m_folder.path(),
                                                      QStringLiteral("wendro.storedata"))),
          m_wasEnabled(PrefsManager::shared().autoTrackingEnabled())
    {
        m_previous = DataProvider::setShared(
                std::make_unique<DataProvider>(context(), m_manager.get()));
        // The session counts as trusted by default. A picture that needs the opposite installs its
        // own check after building the world, as activation() does.
        AutoTrackingSwitch::installTrustCheck([] { return true; });
        AutoTrackingSwitch::installDocumentsCheck(
                [documentsReadable] { return documentsReadable; });
        PrefsManager::shared().setAutoTrackingEnabled(autoTracking);
    }
    // Undoes the constructor: the preference gets its earlier value, the checks become empty
    // whoever installed them last, and the earlier provider returns while m_manager still exists.
    ~RulesWorld()
    {
        PrefsManager::shared().setAutoTrackingEnabled(m_wasEnabled);
        AutoTrackingSwitch::installTrustCheck({});
        AutoTrackingSwitch::installDocumentsCheck({});
        DataProvider::setShared(std::move(m_previous));
    }

    platform::store::Context &context() { return m_manager->mainManagedObjectContext(); }

    // Saves at once so that the task is in the store and not just in this context, where an editor
    // working in a context of its own could not find it. The task belongs to the context, so the
    // pointer must not outlive the world.
    Task *task(const char *name)
    {
        auto *task = context().insert<Task>();
        task->setName(QString::fromUtf8(name));
        context().save();
        return task;
    }

private:
    QTemporaryDir m_folder;
    std::unique_ptr<CoreDataManager> m_manager;
    std::unique_ptr<DataProvider> m_previous;
    bool m_wasEnabled;
};

// Shows the window, runs the hook and grabs the result. The first round of events settles the
// window before the hook acts on it, and the second lets what the hook changed reach the picture.
// The window is only hidden, as its controller owns it.
QImage rulesShown(QWidget *window, const std::function<void()> &afterShow = {})
{
    window->show();
    QCoreApplication::processEvents();
    if (afterShow)
        afterShow();
    QCoreApplication::processEvents();
    QImage image = window->grab().toImage();
    window->hide();
    return image;
}

// Adds an active top-level rule to the editor and stores the value in the field that goes with the
// type: a web site's address, a window title's text, an application's path. The rule is made by
// the editor and is not the caller's to delete.
Rule *rule(BaseRulesViewController &editor, RuleType type, const QString &value,
           RuleRelation relation = RuleRelation::equals, bool windowInFocus = false)
{
    Rule *made = editor.newRule();
    made->setActive(true);
    // The model keeps type and relation as 16-bit integers, hence the casts from the enums.
    made->setTypeValue(std::int16_t(type));
    made->setRelationValue(std::int16_t(relation));
    made->setWindowInFocus(windowInFocus);
    switch (type) {
    case RuleType::website:
        made->setWebsiteUrl(value);
        break;
    case RuleType::windowTitle:
        made->setText(value);
        break;
    case RuleType::applicationLaunched:
        made->setApplicationPath(value);
        break;
    // Types without a case of their own are given a file path, as fileOpened is in fill().
    default:
        made->setFilePath(value);
        break;
    }
    return made;
}

// The editor with two rules, a combination of two, and one rule after it.
void fill(BaseRulesViewController &editor)
{
    // Works directly on the editor's controls, so the window must have been loaded; rulesWindow()
    // calls window() before the hook that leads here.
    editor._activeSwitch->setOn(true, false);
    // Start after 30 seconds, picked as the user picks it.
    editor._startDelayPopup->setCurrentIndex(1);
    // Qt sends activated() only when the user picks an entry, not for setCurrentIndex(). Without
    // sending it by hand the popup would show the new delay but its handler would not run.
    emit editor._startDelayPopup->activated(1);
    rule(editor, RuleType::applicationLaunched,
         QStringLiteral("/usr/share/applications/org.gnome.TextEditor.desktop"),
         RuleRelation::equals, true);
    rule(editor, RuleType::website, QStringLiteral("tracker.example.com/board"),
         RuleRelation::contains);
    // Made third, which puts it in row 2 of the outline, after the application and the web site.
    // The drop picture counts on that position.
    RuleCombination *combination = editor.newCombination();
    combination->setActive(true);
    // The two children go through addRuleToCombination() because rule() makes top-level rules
    // only. The folder becomes child 0 and the window title child 1.
    Rule *folder = editor.addRuleToCombination(combination);
    folder->setActive(true);
    folder->setTypeValue(std::int16_t(RuleType::folderOpened));
    folder->setFilePath(QStringLiteral("/home/kim/Clients/Acme"));
    Rule *title = editor.addRuleToCombination(combination);
    title->setActive(true);
    title->setTypeValue(std::int16_t(RuleType::windowTitle));
    title->setRelationValue(std::int16_t(RuleRelation::beginsWith));
    title->setText(QStringLiteral("Quarterly report"));
    // A top-level rule after the combination, so the picture shows the indentation ending again.
    rule(editor, RuleType::fileOpened, QStringLiteral("/home/kim/Clients/Acme/budget.ods"));
}

// Opens the rules window for a new task and grabs it. `change` runs after the window is loaded but
// before it is shown, and `afterShow` once it is on screen; either may be empty. Hooks that reach
// into the rule editor are passed with auto-tracking on, since with it off the window shows its
// blocking view and there may be no editor.
GalleryItem rulesWindow(bool autoTracking,
                        const std::function<void(ATRulesWindowController &)> &change = {},
                        const std::function<void(ATRulesWindowController &)> &afterShow = {},
                        bool documentsReadable = true, const char *taskName = "Quarterly report")
{
    RulesWorld world(autoTracking, documentsReadable);
    ATRulesWindowController controller;
    // The task is given before window() is called, so it is known when the contents are built.
    controller.setTask(world.task(taskName));
    controller.window();
    if (change)
        change(controller);
    // Capturing by reference is fine because rulesShown() calls the hook before it returns. The
    // wrapper is never empty itself, so the optional hook is tested inside it.
    QImage image = rulesShown(controller.window(), [&] {
        if (afterShow)
            afterShow(controller);
    });
    // The editor's context goes before the store.
    if (controller.ruleSetViewController())
        controller.ruleSetViewController()->discardChanges();
    return {{}, image, {}};
}

// Draws the activation window with fixed answers about the session and the accessibility
// interface. Step 1 is shown in either case and step 2 follows on top of it, as in real use; any
// step other than 2 stays at the first.
GalleryItem activation(int step, ATActivationWindowController::Session session, bool accessible)
{
    RulesWorld world(false);
    // Has to come after the world, whose constructor installs a check that answers true. The
    // world's destructor clears this one too.
    AutoTrackingSwitch::installTrustCheck([] { return false; });
    // Fixed answers keep the picture independent of the desktop it is made on. Turning
    // accessibility on is answered with false and changes nothing.
    ATActivationWindowController::Environment environment;
    environment.session = [session] { return session; };
    environment.accessibilityEnabled = [accessible] { return accessible; };
    environment.enableAccessibility = [] { return false; };
    ATActivationWindowController controller(environment);
    controller.window();
    controller.showStep1();
    if (step == 2)
        controller.showStep2();
    return {{}, rulesShown(controller.window()), {}};
}

const QString rulesWindowArea = QStringLiteral("autotracking");

const GalleryRegistration rulesWindowRegistration{
        {rulesWindowArea, QStringLiteral("ATRulesWindowController"),
         QStringLiteral("blocking view"),
         QStringLiteral("680 × 290, titled \"Auto-tracking Rules\": \"Auto-tracking is off\", "
                        "the explanation centred below it, and the switch, off"),
         [] { return rulesWindow(false); }},
        {rulesWindowArea, QStringLiteral("ATRulesWindowController"),
         QStringLiteral("blocking view, documents unseen"),
         QStringLiteral("As the blocking view, with \"Turn On Accessibility\" beside the "
                        "switch"),
         [] { return rulesWindow(false, {}, {}, false); }},
        {rulesWindowArea, QStringLiteral("ATRulesWindowController"), QStringLiteral("empty editor"),
         QStringLiteral("680 × 565: the title with the task's name and the rule set's switch, "
                        "the start and pause rows, \"Rules\" with + Rule and + Combination, the "
                        "dashed drop area with \"No rules yet\", Cancel and Save"),
         [] { return rulesWindow(true); }},
        {rulesWindowArea, QStringLiteral("ATRulesWindowController"),
         QStringLiteral("long task name"),
         QStringLiteral(
                 "680 × 565 still: a task named by an issue's title of 100 characters ends in "
                 "\"…\" in the title, the whole name in its tooltip"),
         [] {
             // The two empty hooks are there only to reach the last parameter, the task name.
             return rulesWindow(true, {}, {}, true,
                                "A very long task name that goes on and on to see how the lists "
                                "and reports handle it without clipping");
         }},
        {rulesWindowArea, QStringLiteral("ATRulesWindowController"),
         QStringLiteral("rules and a combination"),
         QStringLiteral("An application rule tied to the window in focus, a web site, a "
                        "combination (\"All of these rules apply\") with a folder and a window "
                        "title indented below it, then a file; start after 30 seconds"),
         [] {
             return rulesWindow(
                     true, [](ATRulesWindowController &c) { fill(*c.ruleSetViewController()); });
         }},
        {rulesWindowArea, QStringLiteral("ATRulesWindowController"),
         QStringLiteral("drop in progress"),
         QStringLiteral("A rule dragged between the combination's two rules: the accent line "
                        "with its dot, indented under the combination"),
         [] {
             // Two hooks, because the rows must exist before the window is shown while the drop
             // line is drawn over rows that are already laid out.
             return rulesWindow(
                     true, [](ATRulesWindowController &c) { fill(*c.ruleSetViewController()); },
                     [](ATRulesWindowController &c) {
                         ATRulesViewController *e = c.ruleSetViewController();
                         const auto &rows = e->_outlineView->rows();
                         // Row 2 is the combination, after the application in row 0 and the web
                         // site in row 1. Child position 1 lies between its folder (0) and its
                         // window title (1).
                         e->_outlineView->showDropIndicator(
                                 RuleOutlineView::DropTarget{rows.at(2).object, 1});
                     });
         }},
        {rulesWindowArea, QStringLiteral("ATRulesWindowController"),
         QStringLiteral("link over the drop area"),
         QStringLiteral("A file dragged over the empty editor: the dashed border in the accent "
                        "colour"),
         [] {
             return rulesWindow(true, {}, [](ATRulesWindowController &c) {
                 // No real drag takes place: the view's handler is called directly with data that
                 // lives for the call. The file need not exist, since fromLocalFile() only builds
                 // a URL from the path.
                 QMimeData data;
                 data.setUrls({QUrl::fromLocalFile(QStringLiteral("/home/kim/notes.txt"))});
                 c.ruleSetViewController()->_draggingView->draggingEntered(&data);
             });
         }},
        {rulesWindowArea, QStringLiteral("ATActivationWindowController"),
         QStringLiteral("step 1, X11"),
         QStringLiteral("520 × 300: what auto-tracking reads, that the accessibility interface "
                        "is off, and \"Turn On Accessibility\""),
         [] { return activation(1, ATActivationWindowController::Session::readable, false); }},
        {rulesWindowArea, QStringLiteral("ATActivationWindowController"),
         QStringLiteral("step 1, Wayland"),
         QStringLiteral("Says plainly that Wayland does not let auto-tracking see other windows "
                        "and that an X11 session is needed; the button closes"),
         [] { return activation(1, ATActivationWindowController::Session::wayland, false); }},
        {rulesWindowArea, QStringLiteral("ATActivationWindowController"), QStringLiteral("step 2"),
         QStringLiteral("\"Auto-tracking is on\", what happens now, and Done"),
         [] { return activation(2, ATActivationWindowController::Session::readable, true); }},
};

} // namespace
