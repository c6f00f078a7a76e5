/*
 * Makes the gallery pictures of the auto-tracking preferences pane and of the activity monitor.
 * The pane pictures share one helper that puts global answers and the enabled preference in place,
 * grabs the widget and then resets them, so the pictures don't depend on the order they are made
 * in. The monitor picture is fed from a fixed in-memory source instead of a running activity
 * service. Both helpers return a finished image, because their widgets are local and gone by the
 * time the item is used.
 */
#include "Gallery.h"

#include "autotracking/ASMViewController.h"
#include "autotracking/AutoTrackingPrefsViewController.h"
#include "engine/PrefsManager.h"
#include "engine/autotracking/ActivitySource.h"
#include "engine/autotracking/AutoTrackingSwitch.h"

#include <QCoreApplication>

namespace {

// The pane as shown with this session's answer and the preference; both go back afterwards.
GalleryItem pane(bool trusted, bool enabled, int page = 0, bool documentsReadable = true)
{
    // The checks and the preference are global, so they are set before the controller exists. Set
    // later, anything it read while being built would come from the previous state.
    AutoTrackingSwitch::installTrustCheck([trusted] { return trusted; });
    AutoTrackingSwitch::installDocumentsCheck([documentsReadable] { return documentsReadable; });
    PrefsManager::shared().setAutoTrackingEnabled(enabled);
    GalleryItem item;
    {
        // The inner scope ends the pane's life before the globals are reset, so a living pane
        // never sees the reset. The image is a copy and outlasts it.
        AutoTrackingPrefsViewController shown;
        shown.show();
        shown.showExample(page);
        QCoreApplication::processEvents();
        item.image = shown.grab().toImage();
    }
    // Leaves the preference off and the checks empty, which is what the next picture starts from.
    PrefsManager::shared().setAutoTrackingEnabled(false);
    AutoTrackingSwitch::installTrustCheck({});
    AutoTrackingSwitch::installDocumentsCheck({});
    return item;
}

// Application states as the activity service would report them.
class SampleSource : public ActivitySource
{
public:
    SampleSource()
    {
        // The second title looks like markup on purpose: a view that took titles as rich text
        // would show a bold x instead of the characters as typed.
        AppState terminal(QStringLiteral("debian-xterm"));
        terminal.windowTitles = {QStringLiteral("kim@desk: ~/reports"), QStringLiteral("<b>x</b>")};
        terminal.frontWindowTitle = QStringLiteral("kim@desk: ~/reports");
        // Filed under the state's own bundleId, so key and state can't drift apart.
        m_apps.insert(terminal.bundleId, terminal);
        AppState browser(QStringLiteral("firefox-esr"));
        browser.type = AppType::browser;
        browser.windowTitles = {QStringLiteral("Board — Mozilla Firefox")};
        // Taken from the list, so the front title is sure to be one of the window titles.
        browser.frontWindowTitle = browser.windowTitles.first();
        browser.frontUrl = QUrl(QStringLiteral("https://tracker.example.com/board"));
        m_apps.insert(browser.bundleId, browser);
        // The front window is the second of the two, so a view that simply took the first title or
        // document would show the wrong one.
        AppState editor(QStringLiteral("org.gnome.TextEditor"));
        editor.windowTitles = {QStringLiteral("budget.txt"), QStringLiteral("notes.txt")};
        editor.frontWindowTitle = QStringLiteral("notes.txt");
        editor.frontDoc = QStringLiteral("/home/kim/Clients/Acme/notes.txt");
        editor.docs = {QStringLiteral("/home/kim/Clients/Acme/budget.txt"),
                       QStringLiteral("/home/kim/Clients/Acme/notes.txt")};
        m_apps.insert(editor.bundleId, editor);
        // Must equal a key of m_apps, here the browser's; otherwise the front application would
        // have no state to look up.
        m_front = QStringLiteral("firefox-esr");
    }
    // Connected from the start and never changing: with nothing to announce, the delegate is not
    // kept and the connecting and monitoring calls do nothing.
    bool connected() const override { return true; }
    void setDelegate(WendroActivityClientDelegate *) override { }
    // Hands out a reference to the member, so the source has to outlive whoever reads it.
    const QHash<QString, AppState> &apps() const override { return m_apps; }
    const std::optional<QString> &frontAppBundleId() const override { return m_front; }
    void connect() override { }
    void disconnect() override { }
    void startMonitoring() override { }
    void stopMonitoring() override { }

private:
    QHash<QString, AppState> m_apps;
    std::optional<QString> m_front;
};

GalleryItem activityMonitor()
{
    // Declared before the view, which gets its address, so that it is destroyed after the view.
    SampleSource source;
    ASMViewController view(&source);
    view.resize(560, 360);
    view.show();
    // The rows are filled a turn after they are made.
    QCoreApplication::processEvents();
    // The second round handles what the first one queued; after a single round the grab could
    // catch rows without their contents.
    QCoreApplication::processEvents();
    return GalleryItem{nullptr, view.grab().toImage(), {}};
}

// Stands above the registration because objects in one source file are initialised in the order
// they are written, and the registration copies this string.
const QString autoTrackingPaneArea = QStringLiteral("autotracking");

// The page passed to pane() counts from zero, so 1 shows the second example and 2 the third. The
// last pane entry differs from "on" in its page and in the documents check, which answers false.
const GalleryRegistration autoTrackingPaneRegistration{
        {autoTrackingPaneArea, QStringLiteral("AutoTrackingPrefsViewController"),
         QStringLiteral("cannot watch yet"),
         QStringLiteral("520 wide: \"Activate Auto-tracking…\" beside \"Auto-tracking:\", no "
                        "switch; under it why; \"Example 1\" over the countdown picture "
                        "(440 × 250) and three 8 px dots 5 apart, the first in the label colour"),
         [] { return pane(false, false); }},
        {autoTrackingPaneArea, QStringLiteral("AutoTrackingPrefsViewController"),
         QStringLiteral("can watch, off"),
         QStringLiteral("The switch, off, where the button was; the text says what "
                        "auto-tracking does; the second example (the intent prompt), second dot"),
         [] { return pane(true, false, 1); }},
        {autoTrackingPaneArea, QStringLiteral("AutoTrackingPrefsViewController"), QStringLiteral("on"),
         QStringLiteral("The switch on (green); the third example (a rules window), third dot"),
         [] { return pane(true, true, 2); }},
        {autoTrackingPaneArea, QStringLiteral("AutoTrackingPrefsViewController"),
         QStringLiteral("on, documents unseen"),
         QStringLiteral("The switch on and \"Turn On Accessibility\" beside it; the text says "
                        "that documents, folders and web sites go unseen while the "
                        "accessibility interface is off"),
         [] { return pane(true, true, 0, false); }},
        {autoTrackingPaneArea, QStringLiteral("ASMViewController"), QStringLiteral("three applications"),
         QStringLiteral("\"3 app(s) launched\", front firefox-esr; rows in identifier order; the "
                        "browser's row shows \"URL:\" and no documents line; \"<b>x</b>\" "
                        "shows as typed"),
         [] { return activityMonitor(); }},
};

} // namespace
