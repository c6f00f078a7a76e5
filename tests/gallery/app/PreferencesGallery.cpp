/*
 * Registers pictures of the preferences panes, the preferences window with its tabs, and the
 * About, debug and feedback views. The panes depend on process-wide state (shared shortcut
 * actions, the idle and accessibility providers, stored preferences), so an entry puts the state
 * it needs in place before it builds its view. Entries whose widget can outlive the lambda hand it
 * over as a widget; those whose window belongs to a local controller, or whose settings must hold
 * while it is drawn, return an image taken on the spot. State changed for one entry is put back or
 * installed anew, since entries share one process.
 */
#include "Gallery.h"

#include "app/AboutWindowController.h"
#include "app/DebugWindowController.h"
#include "app/GeneralPrefsViewController.h"
#include "app/IntegrationsViewController.h"
#include "app/NotificationPrefsViewController.h"
#include "app/PrefsPanes.h"
#include "app/ShortcutsPrefsViewController.h"
#include "app/TrackingPrefsViewController.h"
#include "app/WindowController.h"
#include "engine/PrefsManager.h"
#include "engine/autotracking/AutoTrackingSwitch.h"
#include "engine/timer/GlobalShortcutActions.h"
#include "exchange/BackupPrefsViewController.h"
#include "platform/desktop/ShortcutRecorder.h"
#include "ui/FeedbackButton.h"
#include "ui/FeedbackViewController.h"
#include "ui/TabViewController.h"

#include <QCoreApplication>
#include <QKeyEvent>

using platform::KeyboardShortcut;
using platform::ServiceAvailability;

namespace {

// Session-wide shortcuts that are grabbed without touching the display the gallery runs on.
void installShortcuts(ServiceAvailability availability = ServiceAvailability())
{
    // Replaces the shared instance, with a backend of two functions: one that answers every grab
    // with a default Result, and one that reports the given availability. With no argument the
    // service counts as available, so the pane shows its normal state.
    GlobalShortcutActions::installShared(std::make_unique<GlobalShortcutActions>(
            GlobalShortcutActions::Backend{[](const QString &, const KeyboardShortcut &) {
                                               return GlobalShortcutActions::Result{};
                                           },
                                           [availability] { return availability; }}));
}

// Sets what the Tracking pane is told about reading idle time. The provider stays until the next
// call, so an entry that reports idle detection as unavailable must set it back afterwards.
void idleDetection(ServiceAvailability availability)
{
    // Captured by value, because the provider is called long after this function's parameter is
    // gone.
    TrackingPrefsViewController::setIdleAvailabilityProvider(
            [availability] { return availability; });
}

// Builds a pane in the plain state: shortcuts and idle detection both available. The pane is
// returned as a live widget, and the gallery shows and pictures it later, after this function has
// returned.
template<typename Pane>
GalleryItem pane()
{
    // Both are set before the pane is constructed, so that nothing an earlier entry installed can
    // show in it.
    installShortcuts();
    idleDetection(ServiceAvailability());
    return GalleryItem{std::make_unique<Pane>(), {}, {}};
}

// A whole window as it shows on screen (without the window manager's frame).
QImage windowPicture(QWidget *window)
{
    // Works on a window the caller still owns. The result is an image of its own, so the window
    // may be destroyed as soon as this returns, as happens with the local controllers below.
    window->show();
    // Lets the events queued by show(), such as layout and paint requests, run before the grab.
    QCoreApplication::processEvents();
    return window->grab().toImage();
}

// The Tracking pane with auto-tracking on, the session's accessibility as given, and what stood
// in auto-tracking's way; the settings go back as they were.
GalleryItem autoTrackingPane(bool accessibility, const QString &problem)
{
    // Idle detection is made available, so that its own notice does not appear beside the
    // auto-tracking one.
    idleDetection(ServiceAvailability());
    // The setter hands back the provider it replaces, which is kept to be put back at the end.
    auto previous = TrackingPrefsViewController::setAccessibilityProvider(
            [accessibility] { return accessibility; });
    // Problem and switch are both set before the pane is constructed, so it starts out with
    // auto-tracking on and the reason already known.
    AutoTrackingSwitch::setProblem(problem);
    PrefsManager::shared().setAutoTrackingEnabled(true);
    // Taken while the settings hold: the pane follows them.
    TrackingPrefsViewController pane;
    // An image and not the widget: a live pane would be drawn only after the lines below had
    // switched auto-tracking off again, and the picture would miss the state it is meant to show.
    GalleryItem item{nullptr, windowPicture(&pane), {}};
    // The switch goes to off and the problem to none, the state the other entries here expect;
    // only the accessibility provider is restored from a saved value.
    PrefsManager::shared().setAutoTrackingEnabled(false);
    AutoTrackingSwitch::setProblem(QString());
    TrackingPrefsViewController::setAccessibilityProvider(std::move(previous));
    return item;
}

// Constructed at start-up, when only the lambdas are stored. The widgets inside them are made when
// the gallery calls `make`, by which time the application object and the gallery's clock can
// exist.
const GalleryRegistration preferencesRegistration{
        {QStringLiteral("app"), QStringLiteral("GeneralPrefsViewController"),
         QStringLiteral("first run"),
         QStringLiteral("520 wide: login and taskbar boxes off, the tray showing the current "
                        "session, seconds on; titles right-aligned in a 160 px column"),
         [] { return pane<GeneralPrefsViewController>(); }},
        {QStringLiteral("app"), QStringLiteral("TrackingPrefsViewController"),
         QStringLiteral("first run"),
         QStringLiteral("Idle question after 5 minutes, sessions never dropped, rounding off (its "
                        "pop-ups disabled: up to 1 minute), currency US Dollar (US$)"),
         [] { return pane<TrackingPrefsViewController>(); }},
        {QStringLiteral("app"), QStringLiteral("TrackingPrefsViewController"),
         QStringLiteral("idle detection unavailable"),
         QStringLiteral("Under the idle pop-up, in the secondary colour, why idle time cannot be "
                        "read (here: a Wayland session)"),
         [] {
             // The availability is wrong only while the pane is constructed, so the pane has to
             // take up the reason then. The widget itself is drawn after the provider has been set
             // back.
             idleDetection(
                     ServiceAvailability::unavailable(ServiceAvailability::Reason::WaylandSession));
             GalleryItem item{std::make_unique<TrackingPrefsViewController>(), {}, {}};
             idleDetection(ServiceAvailability());
             return item;
         }},
        {QStringLiteral("app"), QStringLiteral("TrackingPrefsViewController"),
         QStringLiteral("auto-tracking without its service"),
         QStringLiteral("Auto-tracking on, its activity service missing beside Tikora: the reason "
                        "in the secondary colour beside \"Auto-tracking:\" at the bottom"),
         [] {
             // Accessibility is given as on, so the missing service is the one reason to show.
             return autoTrackingPane(
                     true,
                     QStringLiteral("Auto-tracking is off: its activity service, "
                                    "TikoraActivityService, is missing from /opt/tikora, "
                                    "the folder Tikora runs from."));
         }},
        {QStringLiteral("app"), QStringLiteral("TrackingPrefsViewController"),
         QStringLiteral("auto-tracking with accessibility off"),
         QStringLiteral("Auto-tracking on in a session whose accessibility is off: documents and "
                        "web addresses go unseen, application and title rules work"),
         [] { return autoTrackingPane(false, QString()); }},
        {QStringLiteral("app"), QStringLiteral("ShortcutsPrefsViewController"),
         QStringLiteral("no shortcuts"),
         QStringLiteral("Two recorders, empty, with the hint on recording under them"),
         [] { return pane<ShortcutsPrefsViewController>(); }},
        {QStringLiteral("app"), QStringLiteral("ShortcutsPrefsViewController"),
         QStringLiteral("shortcut refused"),
         QStringLiteral("Ctrl+Alt+T typed while another application holds it: the old F8 stays, "
                        "the reason in orange under the recorders"),
         [] {
             // A backend that refuses one key. It stays installed after this lambda returns,
             // because the key press in afterShow still needs it; later entries that show
             // shortcuts install their own.
             GlobalShortcutActions::installShared(
                     std::make_unique<GlobalShortcutActions>(GlobalShortcutActions::Backend{
                             [](const QString &, const KeyboardShortcut &shortcut) {
                                 // Only the key is compared, not the modifiers: F8 gets a default
                                 // Result, while T, typed below as Ctrl+Alt+T, gets the refusal.
                                 if (shortcut.key() != Qt::Key_T)
                                     return GlobalShortcutActions::Result{};
                                 return GlobalShortcutActions::Result{
                                         GlobalShortcutActions::Result::Status::InUseElsewhere,
                                         QStringLiteral("The shortcut %1 is already used by "
                                                        "another application.")
                                                 .arg(shortcut.toString())};
                             },
                             [] { return ServiceAvailability(); }}));
             // F8 is set before the pane is constructed, so the refused shortcut has an older one
             // to fall back on.
             GlobalShortcutActions::shared().setShortcut(
                     GlobalShortcutActions::startPauseAction(),
                     KeyboardShortcut(Qt::Key_F8, Qt::NoModifier));
             auto view = std::make_unique<ShortcutsPrefsViewController>();
             // Typing waits for afterShow, when the pane is visible and laid out, as it would be
             // for a user.
             return GalleryItem{std::move(view), {}, [](QWidget &w) {
                                    // The cast holds because `w` is the very pane moved into this
                                    // item.
                                    auto &p = static_cast<ShortcutsPrefsViewController &>(w);
                                    platform::ShortcutRecorder *recorder = p.startPauseRecorder();
                                    // Recording has to be on before the key arrives, for the
                                    // recorder to take it as a new shortcut and not as ordinary
                                    // input.
                                    recorder->startRecording();
                                    QKeyEvent press(QEvent::KeyPress, Qt::Key_T,
                                                    Qt::ControlModifier | Qt::AltModifier);
                                    // Delivered at once, so the refusal has already been handled
                                    // when the next statement clears the stored shortcut.
                                    QCoreApplication::sendEvent(recorder, &press);
                                    // Nothing stays stored for the entries after this one.
                                    GlobalShortcutActions::shared().setShortcut(
                                            GlobalShortcutActions::startPauseAction(), {});
                                }};
         }},
        {QStringLiteral("app"), QStringLiteral("ShortcutsPrefsViewController"),
         QStringLiteral("unavailable"),
         QStringLiteral("Recorders disabled and the reason instead of the hint"),
         [] {
             installShortcuts(
                     ServiceAvailability::unavailable(ServiceAvailability::Reason::WaylandSession));
             // Built between the two installs, so that it finds the service unavailable; the
             // normal backend is back before the gallery draws the widget.
             GalleryItem item{std::make_unique<ShortcutsPrefsViewController>(), {}, {}};
             installShortcuts();
             return item;
         }},
        {QStringLiteral("app"), QStringLiteral("NotificationPrefsViewController"),
         QStringLiteral("first run"),
         QStringLiteral("Every notice and the heads-up announcement on"),
         [] { return pane<NotificationPrefsViewController>(); }},
        {QStringLiteral("app"), QStringLiteral("IntegrationsViewController"),
         QStringLiteral("nothing connected"),
         QStringLiteral("Jira Cloud and Jira in the list with their images and no disconnect "
                        "button, the Jira Cloud pane's connection box beside them"),
         [] { return pane<IntegrationsViewController>(); }},
        {QStringLiteral("app"), QStringLiteral("WindowController"),
         QStringLiteral("General selected"),
         QStringLiteral("The six tabs built so far centred in the toolbar (image above label), "
                        "General checked; the window exactly the toolbar and the pane"),
         [] {
             installShortcuts();
             idleDetection(ServiceAvailability());
             WindowController controller;
             // The tabs and their panes are created here, which is why the shortcut and idle state
             // is settled first.
             controller.setItems(PrefsPanes::tabViewItems());
             return GalleryItem{nullptr, windowPicture(controller.window()), {}};
         }},
        {QStringLiteral("app"), QStringLiteral("WindowController"),
         QStringLiteral("Tracking selected"),
         QStringLiteral("After the 0.25 s transition: the window grown to the Tracking pane, "
                        "Tracking checked"),
         [] {
             installShortcuts();
             idleDetection(ServiceAvailability());
             WindowController controller;
             controller.setItems(PrefsPanes::tabViewItems());
             // The window is up before the tab changes, so the selection acts on a visible window,
             // as a user's click does.
             controller.showWindow();
             // Indexes count from 0, so 1 is the second tab, Tracking.
             controller.tabViewController()->setSelectedTabViewItemIndex(1);
             // The transition follows the gallery's manual clock and does not move by itself.
             // Advancing by 0.3 s goes past its 0.25 s, so the picture shows the final size and
             // not a step on the way.
             Gallery::clock().advance(0.3);
             return GalleryItem{nullptr, windowPicture(controller.window()), {}};
         }},
        {QStringLiteral("app"), QStringLiteral("WindowController"), QStringLiteral("seven tabs"),
         QStringLiteral("Seven tabs in order, each with its image; the General pane in the middle "
                        "of the wider window"),
         [] {
             installShortcuts();
             idleDetection(ServiceAvailability());
             WindowController controller;
             controller.setItems(PrefsPanes::tabViewItems());
             // The picture is taken before `controller`, and the window with it, goes out of
             // scope.
             return GalleryItem{nullptr, windowPicture(controller.window()), {}};
         }},
        {QStringLiteral("app"), QStringLiteral("AboutWindowController"),
         QStringLiteral("version and build"),
         QStringLiteral("The timer mark in blue, \"Tikora\" bold 20 px, \"Version 0.1.0 (Build "
                        "n)\", the notice with the year 2024"),
         [] {
             // Fixed values in place of the program's own, so the picture stays the same from
             // build to build: the line reads "Version 0.1.0 (Build 123)".
             AboutWindowController about(
                     {{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("0.1.0")},
                      {QStringLiteral("CFBundleVersion"), QStringLiteral("123")}});
             return GalleryItem{nullptr, windowPicture(about.window()), {}};
         }},
        {QStringLiteral("app"), QStringLiteral("DebugWindowController"), QStringLiteral("opened"),
         QStringLiteral("The language pop-up on English and the light-appearance box"),
         [] {
             DebugWindowController debug;
             return GalleryItem{nullptr, windowPicture(debug.window()), {}};
         }},
        {QStringLiteral("app"), QStringLiteral("FeedbackViewController"), QStringLiteral("normal"),
         QStringLiteral("A question, a line of text and the blue \"Write to us\" button"),
         [] {
             return GalleryItem{std::make_unique<FeedbackViewController>(), {}, {}};
         }},
        {QStringLiteral("app"), QStringLiteral("FeedbackButton"), QStringLiteral("normal"),
         QStringLiteral("Yellow #ffed2e with only the upper corners rounded by 4, the title in "
                        "#222222"),
         [] {
             auto button = std::make_unique<FeedbackButton>();
             button->setTitle(QStringLiteral("Feedback"));
             // Called by hand, since the button is made in code and nothing else here calls it.
             button->awakeFromNib();
             // No layout surrounds the button, so it is given its size directly.
             button->resize(90, 24);
             return GalleryItem{std::move(button), {}, {}};
         }},
};

} // namespace
