// The activity monitor: its rows from a source the test fills, and against the real activity
// service in a desktop session of its own (Xvfb, openbox, xterm and Firefox).
#include "autotracking/ASMCellView.h"
#include "autotracking/ASMViewController.h"
#include "engine/autotracking/ActivitySource.h"
#include "engine/autotracking/WendroActivityClient.h"
#include "engine/autotracking/WendroActivityClientDelegate.h"
#include "platform/NotificationCenter.h"
#include "support/desktop/DesktopSession.h"

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using activityservice::test::DesktopSession;
using activityservice::test::waitFor;

// States set by hand.
class Source : public ActivitySource
{
public:
    // The connection and monitoring calls do nothing, and this source announces nothing by itself.
    // A test edits the fields and then calls post() to tell the view.
    bool connected() const override { return true; }
    void setDelegate(WendroActivityClientDelegate *) override { }
    // Hands out the live table, so an edit to states is there at the view's next read, even before
    // a notice is posted.
    const QHash<QString, AppState> &apps() const override { return states; }
    const std::optional<QString> &frontAppBundleId() const override { return front; }
    void connect() override { }
    void disconnect() override { }
    void startMonitoring() override { }
    void stopMonitoring() override { }

    // Inserts or replaces the application, with title as both its front window and its only
    // window. The reference points into the hash, and a later insert may move the entries, so
    // finish with it before adding another.
    AppState &add(const QString &bundleId, const QString &title)
    {
        AppState state(bundleId);
        state.windowTitles = {title};
        state.frontWindowTitle = title;
        return states.insert(bundleId, state).value();
    }

    QHash<QString, AppState> states;
    std::optional<QString> front;
};

// Posts on the default centre with no sender, in place of the real client. Notices about one
// application name it under the "app" key.
void post(const QString &name, const QVariantMap &userInfo = {})
{
    platform::NotificationCenter::defaultCenter().post(name, nullptr, userInfo);
}

QString appNotice()
{
    return WendroActivityClient::didUpdateAppStateNotification();
}

// What one cell displays, as plain values. docsShown is separate because a hidden label still
// keeps its text.
struct Row
{
    QString bundleId, frontTitle, titles, docTitle, doc, docs;
    bool docsShown;
    // Compares all the fields, so a single EXPECT_EQ on two vectors checks the texts, the
    // visibility, the order and the number of rows.
    bool operator==(const Row &) const = default;
};

// Lets GoogleTest print a readable row when a comparison fails.
std::ostream &operator<<(std::ostream &out, const Row &row)
{
    return out << row.bundleId.toStdString() << " | " << row.frontTitle.toStdString() << " | "
               << row.titles.toStdString() << " | " << row.docTitle.toStdString() << " "
               << row.doc.toStdString() << " | " << row.docs.toStdString()
               << (row.docsShown ? "" : " (docs hidden)");
}

// Reads a row back from its labels. A row without a cell gives empty texts and docsShown false,
// which differs from a filled row without documents, where docsShown is true.
Row rowOf(const ASMViewController &view, int index)
{
    const ASMCellView *cell = view.cellAt(index);
    if (!cell)
        return {};
    // The values follow the order of Row's fields. isHidden() tells whether the label itself was
    // hidden, whereas isVisible() would also be false whenever a parent is not on screen.
    return {cell->textField->text(),    cell->frontTitleValue->text(), cell->titlesValue->text(),
            cell->frontDocTitle->text(), cell->frontDocValue->text(),  cell->docsValue->text(),
            !cell->docsValue->isHidden()};
}

std::vector<Row> rows(const ASMViewController &view)
{
    std::vector<Row> all;
    for (int i = 0; i < view.tableView()->count(); ++i)
        all.push_back(rowOf(view, i));
    return all;
}

TEST(ActivityMonitorTest, RowsInIdentifierOrderWithTheirTextsAsTyped)
{
    Source source;
    AppState &editor = source.add(QStringLiteral("org.gnome.TextEditor"), QStringLiteral("<b>x</b>"));
    // The editor's fields are all set before the browser is added, since that insert may
    // invalidate this reference.
    editor.windowTitles = {QStringLiteral("<b>x</b>"), QStringLiteral("notes.txt")};
    editor.frontDoc = QStringLiteral("/home/u/<i>notes</i>.txt");
    editor.docs = {QStringLiteral("/home/u/a.txt"), QStringLiteral("/home/u/b.txt")};
    AppState &browser = source.add(QStringLiteral("firefox-esr"), QStringLiteral("Example"));
    browser.type = AppType::browser;
    browser.frontUrl = QUrl(QStringLiteral("https://example.org/a?b=c"));
    // The browser does have a document, yet the expected row has no document text and a hidden
    // label: the type decides this, not an empty list.
    browser.docs = {QStringLiteral("https://example.org/a?b=c")};
    // Inserted directly because add() would give it a window title, and this row is meant to have
    // none.
    AppState bare(QStringLiteral("app.windowless"));
    source.states.insert(bare.bundleId, bare);
    source.front = QStringLiteral("firefox-esr");

    ASMViewController view(&source);
    view.show();
    // Showing the view only makes the rows. Their texts are filled in from the event loop, so
    // without this call the cells would still be empty.
    QCoreApplication::processEvents();
    EXPECT_EQ(view.appsCountLabel()->text(), QStringLiteral("3 app(s) launched"));
    EXPECT_EQ(view.frontAppLabel()->text(), QStringLiteral("firefox-esr"));
    // The editor was added first but comes last here: the rows are sorted by identifier, not by
    // insertion. Several titles or documents are joined with a comma and a space.
    const std::vector<Row> expected = {
            {u"app.windowless"_s, u""_s, u""_s, u"Front doc:"_s, u""_s, u""_s, true},
            {u"firefox-esr"_s, u"Example"_s, u"Example"_s, u"URL:"_s, u"https://example.org/a?b=c"_s, u""_s, false},
            {u"org.gnome.TextEditor"_s, u"<b>x</b>"_s, u"<b>x</b>, notes.txt"_s, u"Front doc:"_s,
             u"/home/u/<i>notes</i>.txt"_s, u"/home/u/a.txt, /home/u/b.txt"_s, true},
    };
    EXPECT_EQ(rows(view), expected);
    // text() returns the raw string whether or not the label renders it as rich text, so the row
    // comparison cannot notice "<b>x</b>" being shown in bold. Only the format tells.
    for (QLabel *label : view.cellAt(2)->findChildren<QLabel *>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText);

    // One application's update replaces its row alone.
    const ASMCellView *browserCell = view.cellAt(1);
    // Looked up again because the inserts since then may have invalidated the editor reference.
    const auto textEditor = source.states.find(QStringLiteral("org.gnome.TextEditor"));
    ASSERT_NE(textEditor, source.states.end());
    textEditor->frontWindowTitle = QStringLiteral("notes.txt");
    post(appNotice(), {{QStringLiteral("app"), QStringLiteral("org.gnome.TextEditor")}});
    QCoreApplication::processEvents();
    EXPECT_EQ(rowOf(view, 2).frontTitle, QStringLiteral("notes.txt"));
    // The same pointer means that the browser's cell was kept, not rebuilt with equal texts.
    EXPECT_EQ(view.cellAt(1), browserCell);

    // Notices without a usable "app", for an application the source no longer has, or for one
    // the list does not show yet change nothing; a new application shows with the next full
    // refresh.
    source.add(QStringLiteral("new.app"), QStringLiteral("New"));
    // The four cases in turn: no "app" key, a number in place of a text, an application missing
    // from the source, and one that the source has but the list lacks.
    for (const QVariantMap &info :
         {QVariantMap{}, QVariantMap{{QStringLiteral("app"), 42}},
          QVariantMap{{QStringLiteral("app"), QStringLiteral("gone.app")}},
          QVariantMap{{QStringLiteral("app"), QStringLiteral("new.app")}}})
        post(appNotice(), info);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.tableView()->count(), 3);
    EXPECT_EQ(view.cellAt(1), browserCell);
    post(WendroActivityClient::didUpdateAllStatesNotification());
    QCoreApplication::processEvents();
    EXPECT_EQ(view.appsCountLabel()->text(), QStringLiteral("4 app(s) launched"));
    // "new.app" sorts between "firefox-esr" and "org.gnome.TextEditor", so it takes index 2 and
    // the editor moves to 3.
    EXPECT_EQ(rowOf(view, 2).bundleId, QStringLiteral("new.app"));

    source.front.reset();
    post(WendroActivityClient::didUpdateFrontAppNotification(),
         {{QStringLiteral("app"), QString()}});
    // No events are processed before this check, so the label has to change while the notice is
    // being posted.
    EXPECT_EQ(view.frontAppLabel()->text(), QString());

    // Hidden, the view no longer follows the client.
    view.hide();
    source.states.clear();
    post(WendroActivityClient::didUpdateAllStatesNotification());
    QCoreApplication::processEvents();
    // The source is empty by now, so a view still following the notices would show no rows.
    EXPECT_EQ(view.tableView()->count(), 4);
}

TEST(ActivityMonitorTest, ARowFilledAfterTheListChangedShowsItsOwnApplicationOrNothing)
{
    // Events are deliberately not processed between show() and the removal below, which leaves the
    // filling of all three rows pending when the list changes.
    Source source;
    source.add(QStringLiteral("a.app"), QStringLiteral("A"));
    source.add(QStringLiteral("b.app"), QStringLiteral("B"));
    source.add(QStringLiteral("c.app"), QStringLiteral("C"));
    ASMViewController view(&source);
    view.show();
    // The rows are made, their filling still to come: the list changes meanwhile. "a.app" goes,
    // so every later row moves up one place, and the last row of the old list is gone.
    source.states.remove(QStringLiteral("a.app"));
    post(WendroActivityClient::didUpdateAllStatesNotification());
    QCoreApplication::processEvents();
    // "b.app" moves from row 1 to 0 and "c.app" from 2 to 1. A filling that kept to its old row
    // number would put the wrong application in a row, or look for a row 2 that is gone.
    const std::vector<Row> expected = {
            {u"b.app"_s, u"B"_s, u"B"_s, u"Front doc:"_s, u""_s, u""_s, true},
            {u"c.app"_s, u"C"_s, u"C"_s, u"Front doc:"_s, u""_s, u""_s, true},
    };
    EXPECT_EQ(rows(view), expected);

    // A row made and then left behind by a refresh (its view replaced) is never filled; the
    // filling that was due for a row no longer in the list does nothing either.
    ASMCellView *stale = view.viewForRow(1);
    ASSERT_NE(stale, nullptr);
    std::unique_ptr<ASMCellView> owned(stale);
    source.states.clear();
    post(WendroActivityClient::didUpdateAllStatesNotification());
    QCoreApplication::processEvents();
    EXPECT_FALSE(stale->isFilled());
    EXPECT_EQ(view.tableView()->count(), 0);
    // With the list empty even row 0 is out of range, and the answer is null, not an empty cell.
    EXPECT_EQ(view.viewForRow(0), nullptr);
}

// The real service: xterm and Firefox, the list in identifier order, a title change reloading
// one row, and the browser's row with its address.
TEST(ActivityMonitorDesktopTest, ShowsWhatTheServiceReports)
{
    QString why;
    DesktopSession *session = DesktopSession::instance(&why);
    ASSERT_NE(session, nullptr) << "no desktop session: " << why.toStdString();
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("firefox-esr")).isEmpty())
            << "firefox-esr is not installed (scripts/deps --tests installs it)";
    const QString xtermId = QStringLiteral("debian-xterm");
    const QString firefoxId = QStringLiteral("firefox-esr");
    const QString terminal = session->startXterm(QStringLiteral("Monitor One"));
    ASSERT_FALSE(terminal.isEmpty());
    const QString page = session->pageUrl(QStringLiteral("Page.html"));
    session->startFirefox(page);
    QString firefox;
    // Waits for the page title in the window, not just for the process, and allows a minute
    // because a browser can be slow to start.
    ASSERT_TRUE(waitFor(
            [&] {
                firefox = session->findWindow(QStringLiteral("Page One .* Firefox"));
                return !firefox.isEmpty();
            },
            60000));

    WendroActivityClient client(session->busAddress());
    client.connect(); // the bus starts the service
    // Firefox has to be in front for the front application label checked further down.
    ASSERT_TRUE(session->activate(firefox));
    // Both applications must be in the table before the view is built. The address is compared in
    // lower case because it is reported that way: "Page.html" comes back as "page.html".
    ASSERT_TRUE(waitFor([&] {
        const auto it = client.apps().constFind(firefoxId);
        return client.apps().contains(xtermId) && it != client.apps().cend()
                && it->frontUrl == QUrl(page.toLower());
    }, 30000));

    ASMViewController view(&client);
    view.show();
    QCoreApplication::processEvents();
    // Finds a row by the identifier it displays, so a row that is not filled yet counts as absent
    // and gives -1.
    const auto indexOf = [&](const QString &bundleId) {
        for (int i = 0; i < view.tableView()->count(); ++i)
            if (rowOf(view, i).bundleId == bundleId)
                return i;
        return -1;
    };
    ASSERT_TRUE(waitFor([&] { return indexOf(firefoxId) >= 0 && indexOf(xtermId) >= 0; }));
    EXPECT_EQ(view.appsCountLabel()->text(),
              QStringLiteral("%1 app(s) launched").arg(client.apps().size()));
    // Compares the shown order with a sorted copy, not a fixed list, so the check holds whatever
    // other applications the session reports.
    QStringList shown;
    for (const Row &row : rows(view))
        shown.append(row.bundleId);
    QStringList sorted = shown;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(shown, sorted);
    EXPECT_EQ(view.frontAppLabel()->text(), firefoxId);

    const Row browserRow = rowOf(view, indexOf(firefoxId));
    EXPECT_EQ(browserRow.docTitle, QStringLiteral("URL:"));
    EXPECT_EQ(browserRow.doc, page.toLower());
    EXPECT_FALSE(browserRow.docsShown);
    const Row terminalRow = rowOf(view, indexOf(xtermId));
    EXPECT_EQ(terminalRow.docTitle, QStringLiteral("Front doc:"));
    EXPECT_TRUE(terminalRow.titles.contains(QStringLiteral("Monitor One")));

    // The terminal's title changes: its row is reloaded, the browser's stays as it was.
    const ASMCellView *browserCell = view.cellAt(indexOf(firefoxId));
    // The markup in the new title has to come through the service and the view as typed
    // characters.
    session->setTitle(terminal, QStringLiteral("<b>Monitor Two</b>"));
    ASSERT_TRUE(waitFor([&] {
        return rowOf(view, indexOf(xtermId)).titles.contains(QStringLiteral("<b>Monitor Two</b>"));
    }));
    EXPECT_EQ(view.cellAt(indexOf(firefoxId)), browserCell);

    // The view is hidden first so that it stops following the client before disconnect() empties
    // the table it reads. The service that the bus started is ended last, once its client has
    // left.
    view.hide();
    client.disconnect();
    session->endActivatedService();
}

} // namespace
