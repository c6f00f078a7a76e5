/*
 * Builds gallery pictures of the two Jira panes, Cloud and server, signed out, loaded and failing,
 * without asking a server for issues. An entry's function makes its widget through pane(), which
 * answers alerts, waits for the keyring and then drives the pane into its state. The rest happens
 * in the returned callback, run once the pane is on its host window: it marks and ticks the sample
 * issues and puts the alert runner back. The runner, the browser opener and the preferences are
 * shared by the whole process, so a change left behind would reach the entries rendered next.
 */
#include "Gallery.h"

#include "app/IntegrationsViewController.h"
#include "engine/jira/JiraClient.h"
#include "engine/jira/JiraCloudClient.h"
#include "engine/jira/JiraRecords.h"
#include "engine/jira/JiraSignIn.h"
#include "engine/jira/SecretStore.h"
#include "integrations/JiraCloudController.h"
#include "integrations/JiraController.h"
#include "integrations/JiraIssueOutline.h"
#include "platform/UserDefaults.h"
#include "ui/Alert.h"

#include <QCoreApplication>
#include <QLineEdit>

namespace {

constexpr QSize paneSize(560, 440);

// What a search of a signed-in user answers: two projects, one issue already a task.
JiraResult assignedIssues()
{
    // The project name groups the issues: WEB-12 and WEB-15 fall under Web shop, APP-3 and APP-7
    // under Mobile app. The callback in pane() finds the WEB issues by key, so renaming them here
    // would leave nothing marked or ticked.
    auto list = JiraRecords::decodeIssueList(
            R"({"issues":[)"
            R"({"id":"1","key":"WEB-12","fields":{"summary":"Checkout page times out","project":{"name":"Web shop"}}},)"
            R"({"id":"2","key":"WEB-15","fields":{"summary":"Coupon field accepts spaces","project":{"name":"Web shop"}}},)"
            R"({"id":"3","key":"APP-3","fields":{"summary":"Dark mode for settings","project":{"name":"Mobile app"}}},)"
            R"({"id":"4","key":"APP-7","fields":{"summary":"Crash on sign-out","project":{"name":"Mobile app"}}}]})");
    return JiraResult::succeeded(list);
}

// The panes with their alerts answered at once: the gallery asks no one.
template<typename Pane>
GalleryItem pane(std::function<void(Pane &)> setUp)
{
    // Set before the pane exists, so that an alert raised by its constructor is answered too. The
    // runner it replaces is kept in a shared pointer because the callback needs it after this
    // function has returned.
    auto previous = std::make_shared<Alert::Runner>(
            Alert::setRunner([](Alert &) { return Alert::firstButtonReturn; }));
    auto widget = std::make_unique<Pane>();
    widget->resize(paneSize);
    // The keyring's first answer comes before anything else happens to the pane.
    for (int turn = 0; turn < 200 && !JiraClient::shared().secrets().isLoaded(); ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The loop gives up after 200 turns of at most 10 ms, about two seconds, and the set-up then
    // runs even without the keyring's answer. If the secrets were loaded already, this is the one
    // round of events the new pane gets first.
    QCoreApplication::processEvents();
    setUp(*widget);
    // The outline block is compiled only for a pane type that has outlineView(). The callback
    // serves the signed-out and error entries as well, where a missing WEB-15 row just means that
    // nothing is ticked.
    return GalleryItem{std::move(widget), {}, [previous](QWidget &shown) {
                           auto &jiraPane = static_cast<Pane &>(shown);
                           if constexpr (requires { jiraPane.outlineView(); }) {
                               // WEB-15 ticked, so its project shows mixed and Sync is enabled.
                               // WEB-12 is a task already (the gallery has no tasks to find).
                               for (const auto &group : jiraPane.dataIssues().groups()) {
                                   for (const auto &issue : group.issues)
                                       issue->synced = issue->key == QStringLiteral("WEB-12");
                               }
                               // The flags were changed in the data directly, so the rows are
                               // reloaded to show them. The item is looked up afterwards, so that
                               // the tick lands on a row of the reloaded list.
                               jiraPane.outlineView()->reloadData();
                               if (auto *item = jiraPane.outlineView()->issueItem(
                                           QStringLiteral("WEB-15")))
                                   item->setCheckState(0, Qt::Checked);
                           }
                           QCoreApplication::processEvents();
                           // Put back last, so that an alert raised by the tick or its events is
                           // still answered at once.
                           Alert::setRunner(*previous);
                       }};
}

const GalleryRegistration jiraPanesRegistration{
        {QStringLiteral("integrations"), QStringLiteral("JiraCloudController"),
         QStringLiteral("signed out"),
         QStringLiteral("The connection box: client ID, secret and callback URL of the user's "
                        "OAuth app, two lines on registering one, Clear ID and Secret and the "
                        "connect button"),
         [] {
             // Stored before the pane is built and removed right after, so the ID is there while
             // the pane starts up and gone for the entries that follow.
             platform::UserDefaults::standard().setValue(JiraCloudClient::clientIdKey,
                                                         QStringLiteral("a1B2c3D4e5F6g7H8i9J0k1L2m3N4o5P6"));
             auto item = pane<JiraCloudController>([](JiraCloudController &) {});
             platform::UserDefaults::standard().removeObject(JiraCloudClient::clientIdKey);
             return item;
         }},
        {QStringLiteral("integrations"), QStringLiteral("JiraCloudController"),
         QStringLiteral("signed in with issues"),
         QStringLiteral("Two projects with \"%n Tasks\", 28 px rows, WEB-12 marked Synced, WEB-15 "
                        "ticked so Web shop shows mixed and Sync is enabled"),
         [] {
             return pane<JiraCloudController>(
                     [](JiraCloudController &view) { view.handleLoadResult(assignedIssues()); });
         }},
        {QStringLiteral("integrations"), QStringLiteral("JiraCloudController"),
         QStringLiteral("error"),
         QStringLiteral("A sign-in that cannot start: the callback URL is not a loopback address, "
                        "said under the fields"),
         [] {
             return pane<JiraCloudController>([](JiraCloudController &view) {
                 view.clientIdField()->setText(QStringLiteral("a1B2c3D4e5F6g7H8i9J0k1L2m3N4o5P6"));
                 view.redirectField()->setText(QStringLiteral("https://example.org/callback"));
                 view.presentSignInSheet();
                 view.clientIdField()->setText(QString());
                 platform::UserDefaults::standard().removeObject(JiraCloudClient::redirectUriKey);
             });
         }},
        {QStringLiteral("integrations"), QStringLiteral("JiraCloudController"),
         QStringLiteral("no browser"),
         QStringLiteral("A sign-in where no web browser could be opened: it still waits, with the "
                        "sign-in page's address to open by hand and Cancel"),
         [] {
             return pane<JiraCloudController>([](JiraCloudController &view) {
                 view.clientIdField()->setText(QStringLiteral("a1B2c3D4e5F6g7H8i9J0k1L2m3N4o5P6"));
                 // An opener that reports failure stands for a desktop without a browser, and
                 // nothing is launched. The earlier opener returns as soon as the sign-in has been
                 // started.
                 const auto opener
                         = JiraSignIn::setBrowserOpener([](const QUrl &) { return false; });
                 view.presentSignInSheet();
                 JiraSignIn::setBrowserOpener(opener);
                 platform::UserDefaults::standard().removeObject(JiraCloudClient::clientIdKey);
                 platform::UserDefaults::standard().removeObject(JiraCloudClient::redirectUriKey);
             });
         }},
        {QStringLiteral("integrations"), QStringLiteral("JiraController"),
         QStringLiteral("signed out"),
         QStringLiteral("Server, user name and password, the keyring note and Connect (disabled "
                        "until all three are filled)"),
         [] { return pane<JiraController>([](JiraController &) {}); }},
        {QStringLiteral("integrations"), QStringLiteral("JiraController"),
         QStringLiteral("signed in with issues"),
         QStringLiteral("As the Cloud pane: two projects, one issue synced, one ticked"),
         [] {
             return pane<JiraController>(
                     [](JiraController &view) { view.handleLoadResult(assignedIssues()); });
         }},
        {QStringLiteral("integrations"), QStringLiteral("JiraController"), QStringLiteral("error"),
         QStringLiteral("A failed load: the error box with Try Again, no sign-in fields"),
         [] {
             return pane<JiraController>([](JiraController &view) {
                 view.handleLoadResult(JiraResult::failed(QStringLiteral("Service Unavailable"), 503));
             });
         }},
};

} // namespace
