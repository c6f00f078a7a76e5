// Restore Backup in the running application: while it tracks (auto-tracking watching the window
// in front), and when the program is told to end while the restore still asks its questions.
// The real Tikora on a private bus, an X server of its own with openbox and a fresh profile;
// the restore is chosen from the tray menu as a panel does, and answered with keys from the X
// server.
#include "AppSession.h"
#include "platform/desktop/DBusCalls.h"
#include "platform/desktop/FakeStatusNotifierWatcher.h"

#include "app/DesktopEntryOffer.h"
#include "model/CoreDataManager.h"
#include "model/DataProvider.h"
#include "model/Rule.h"
#include "model/RuleSet.h"
#include "model/RuleTypes.h"
#include "model/Task.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/DBusMenuTypes.h"
#include "platform/desktop/StatusNotifierTypes.h"
#include "platform/store/Context.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <csignal>
#include <optional>

using namespace tikora::test;

namespace {

struct RestoredSessionRow
{
    QString task;
    bool ended = false;
    bool autotracked = false;
};

class RestoreWhileTrackingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session.failure().isEmpty()) << session.failure().toStdString();
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xterm")).isEmpty())
                << "needs xterm (scripts/deps --tests installs it)";
        platform::registerDBusMenuTypes();
        platform::registerStatusNotifierTypes();
        // Auto-tracking and automatic backups on, no offer in front, sessions never dropped or
        // stopped for idling.
        platform::UserDefaults defaults(QStringLiteral("com.tikora.macos"), session.defaultsFile());
        defaults.setValue(DesktopEntryOffer::suppressKey, true);
        defaults.setValue(QStringLiteral("Prefs.defaultsInited"), true);
        defaults.setValue(QStringLiteral("Prefs.autoTrackingEnabled"), true);
        defaults.setValue(QStringLiteral("Prefs.automaticBackupsEnabled"), true);
        // The item's label counts the running session's seconds.
        defaults.setValue(QStringLiteral("Prefs.statusBarLabelMode"), 0);
        defaults.setValue(QStringLiteral("Prefs.statusBarLabelShowSeconds"), true);
        defaults.setValue(QStringLiteral("Prefs.dropSessionThreshold"), 7);
        defaults.setValue(QStringLiteral("Prefs.userIdlingTimeout"), 0.0);
        defaults.synchronize();
    }

    // A store with the task "Report", whose rule starts it at once while a window titled with
    // "quarterly draft" is in front.
    void makeStore()
    {
        CoreDataManager manager(QStringLiteral("Wendro"), session.storeDirectory(),
                                QStringLiteral("wendro.storedata"));
        DataProvider provider(manager.mainManagedObjectContext(), &manager);
        platform::store::Context &context = manager.mainManagedObjectContext();
        auto *task = context.insert<Task>();
        task->setName(QStringLiteral("Report"));
        auto *ruleSet = context.insert<RuleSet>();
        ruleSet->setActive(true);
        ruleSet->setStartTypeIndex(std::int16_t(RuleStartType::startAutomatically));
        ruleSet->setStartDelayIndex(0);
        ruleSet->setPauseTypeIndex(std::int16_t(RulePauseType::none));
        ruleSet->setTask(task);
        auto *rule = context.insert<Rule>();
        rule->setActive(true);
        rule->setTypeValue(std::int16_t(RuleType::windowTitle));
        rule->setRelationValue(std::int16_t(RuleRelation::contains));
        rule->setText(QStringLiteral("quarterly draft"));
        rule->setSet(ruleSet);
        manager.saveChanges();
        ASSERT_FALSE(context.hasChanges());
    }

    // The application, its tray item registered and a backup in the backup folder (the launch
    // writes one when there is none of the last day).
    std::unique_ptr<AppSession::Program> launch()
    {
        const bool backupWritten = !newestBackup().isEmpty();
        watcher = std::make_unique<FakeStatusNotifierWatcher>(host);
        if (!watcher->start())
            return nullptr;
        auto app = session.startTikora();
        if (!app)
            return nullptr;
        EXPECT_TRUE(waitFor([&] { return !watcher->registrations().isEmpty(); }, 60000))
                << app->log.constData();
        if (watcher->registrations().isEmpty())
            return nullptr;
        itemService = watcher->registrations().constFirst().service;
        EXPECT_TRUE(backupWritten || app->says("backup written")) << app->log.constData();
        return app;
    }

    QString menuPath()
    {
        return peerProperty(host, itemService, itemPath, itemInterface, QStringLiteral("Menu"))
                .value<QDBusObjectPath>()
                .path();
    }

    // The id of the menu item labelled `text` (without its mnemonic), in any submenu.
    static std::optional<int> findMenuItem(const platform::DBusMenuLayoutItem &item,
                                           const QString &text)
    {
        for (const platform::DBusMenuLayoutItem &child : item.children) {
            if (child.properties.value(QStringLiteral("label")).toString().remove(u'_') == text)
                return child.id;
            if (const std::optional<int> found = findMenuItem(child, text))
                return found;
        }
        return std::nullopt;
    }

    // Clicks the menu item as a panel does.
    bool clickMenuItem(const QString &text)
    {
        const QString path = menuPath();
        const QDBusMessage layout = callPeer(host, itemService, path, menuInterface,
                                             QStringLiteral("GetLayout"), {0, -1, QStringList{}});
        if (layout.arguments().size() < 2)
            return false;
        const std::optional<int> id = findMenuItem(
                qdbus_cast<platform::DBusMenuLayoutItem>(layout.arguments().at(1)), text);
        if (!id)
            return false;
        const QDBusMessage reply = callPeer(
                host, itemService, path, menuInterface, QStringLiteral("Event"),
                {*id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
        return reply.type() == QDBusMessage::ReplyMessage;
    }

    // Runs xdotool in the session; its output.
    std::optional<QByteArray> xdotool(const QStringList &arguments)
    {
        QProcess process;
        process.setProcessEnvironment(session.environment());
        process.start(QStringLiteral("xdotool"), arguments);
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
            || process.exitCode() != 0)
            return std::nullopt;
        return process.readAllStandardOutput();
    }

    // How xdotool finds a window titled exactly `title`; the question of a restore has no title
    // of its own and is found as the one window of the program that shows (after the dialog).
    static QStringList titled(const QString &title)
    {
        return {QStringLiteral("--name"), u'^' + title + u'$'};
    }
    static QStringList question() { return {QStringLiteral("--class"), QStringLiteral("Tikora")}; }

    // Whether such a window shows now.
    bool windowShown(const QStringList &which)
    {
        const std::optional<QByteArray> found = xdotool(
                QStringList{QStringLiteral("search"), QStringLiteral("--onlyvisible")} + which);
        return found && !found->trimmed().isEmpty();
    }
    bool windowShown(const QString &title) { return windowShown(titled(title)); }

    // The titles of the windows that show, for a failure's message.
    std::string shownWindows()
    {
        QStringList titles;
        const std::optional<QByteArray> ids
                = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                           QStringLiteral("--name"), QStringLiteral(".")});
        for (const QByteArray &id : ids.value_or(QByteArray()).split('\n'))
            if (!id.trimmed().isEmpty())
                titles << QString::fromUtf8(xdotool({QStringLiteral("getwindowname"),
                                                     QString::fromLatin1(id.trimmed())})
                                                    .value_or(QByteArray())
                                                    .trimmed());
        return (QStringLiteral("windows: ") + titles.join(QStringLiteral(" | "))).toStdString();
    }

    // Waits until it shows.
    bool windowShows(const QStringList &which)
    {
        return waitFor([&] { return windowShown(which); }, 60000);
    }
    bool windowShows(const QString &title) { return windowShows(titled(title)); }

    // Types the path of `file` into the file dialog and presses Return until the dialog takes it
    // (the first Return may only take the completion the dialog offers while typing; one that
    // goes on showing for a while after a Return did not take the file).
    bool chooseInFileDialog(const QString &file)
    {
        const QString dialog = QStringLiteral("Restore Backup");
        if (!typeIn(dialog, file))
            return false;
        for (int attempt = 0; attempt < 5 && windowShown(dialog); ++attempt) {
            pressIn(dialog, {QStringLiteral("Return")});
            waitFor([&] { return !windowShown(dialog); }, 10000);
        }
        return !windowShown(dialog);
    }

    // Brings the window to the front and presses keys there.
    bool pressIn(const QStringList &which, const QStringList &keys)
    {
        return xdotool(QStringList{QStringLiteral("search"), QStringLiteral("--onlyvisible")}
                       + which
                       + QStringList{QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                     QStringLiteral("key"), QStringLiteral("--clearmodifiers")}
                       + keys)
                .has_value();
    }
    bool pressIn(const QString &title, const QStringList &keys)
    {
        return pressIn(titled(title), keys);
    }

    // The ids of the windows that show, as xdotool finds them.
    QList<QByteArray> shownIds(const QStringList &which)
    {
        QList<QByteArray> ids
                = xdotool(QStringList{QStringLiteral("search"), QStringLiteral("--onlyvisible")}
                          + which)
                          .value_or(QByteArray())
                          .split('\n');
        ids.removeAll(QByteArray());
        return ids;
    }

    // Presses `keys` in the question that shows, once the X server gives it the keyboard's focus
    // (keys pressed before that go elsewhere), and waits until that window is gone (what follows
    // it, such as a progress window, is another one). The keys go once: a sequence such as Tab
    // then space, pressed again, would move the focus on from where the first one left it.
    bool answerQuestion(const QStringList &keys)
    {
        const QList<QByteArray> asking = shownIds(question());
        if (asking.isEmpty())
            return false;
        const QByteArray id = asking.constLast();
        const auto stillAsking = [&] {
            const QList<QByteArray> shown = shownIds(question());
            return std::any_of(asking.begin(), asking.end(),
                               [&](const QByteArray &asked) { return shown.contains(asked); });
        };
        const auto focused = [&] {
            const std::optional<QByteArray> focus = xdotool({QStringLiteral("getwindowfocus")});
            return focus && focus->trimmed() == id;
        };
        for (int attempt = 0; attempt < 10 && !focused(); ++attempt) {
            xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                     QString::fromLatin1(id)});
            waitFor(focused, 1000);
        }
        if (!focused())
            return false;
        xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
                            QStringLiteral("--delay"), QStringLiteral("100")}
                + keys);
        return waitFor([&] { return !stillAsking(); }, 20000);
    }

    bool typeIn(const QString &title, const QString &text)
    {
        return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                        QStringLiteral("--name"), u'^' + title + u'$',
                        QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                        QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                        text})
                .has_value();
    }

    // The newest backup of the backup folder.
    QString newestBackup()
    {
        const QDir backups(session.dataHome() + QStringLiteral("/com.tikora.macos/Backups"));
        const QStringList files
                = backups.entryList({QStringLiteral("*.tikbak")}, QDir::Files, QDir::Time);
        return files.isEmpty() ? QString() : backups.filePath(files.constFirst());
    }

    // Read once the application has ended.
    QStringList storedTaskNames()
    {
        SQLite::Database db(QFile::encodeName(session.storePath()).toStdString(),
                            SQLite::OPEN_READONLY);
        SQLite::Statement query(db, "SELECT name FROM Node ORDER BY pk");
        QStringList names;
        while (query.executeStep())
            names << QString::fromStdString(query.getColumn(0).getString());
        return names;
    }

    std::vector<RestoredSessionRow> storedSessionRows()
    {
        SQLite::Database db(QFile::encodeName(session.storePath()).toStdString(),
                            SQLite::OPEN_READONLY);
        SQLite::Statement query(db,
                                "SELECT n.name, s.\"end\" IS NOT NULL, s.autotracked "
                                "FROM Session s JOIN Node n ON n.pk = s.task ORDER BY s.pk");
        std::vector<RestoredSessionRow> rows;
        while (query.executeStep())
            rows.push_back({QString::fromStdString(query.getColumn(0).getString()),
                            query.getColumn(1).getInt() != 0, query.getColumn(2).getInt() != 0});
        return rows;
    }

    QProcess *startXterm(const QString &title)
    {
        return session
                .start(QStringLiteral("xterm"),
                       {QStringLiteral("-T"), title, QStringLiteral("-e"), QStringLiteral("sleep"),
                        QStringLiteral("100000")})
                ->process;
    }

    AppSession session;
    QDBusConnection host = session.bus().connect(QStringLiteral("host"));
    std::unique_ptr<FakeStatusNotifierWatcher> watcher;
    QString itemService;
};

// A session runs by hand while a window that a rule of "Report" matches is in front, so that
// rule waits. The restore lets the timer go, which would let that rule start while the restored
// tree is being written, on the task being deleted: a new default task with an auto-tracked
// session beside the restored tree. Nothing starts meanwhile; once the restore is written, the
// restored rule and the window in front start the restored "Report".
TEST_F(RestoreWhileTrackingTest, ARestoreStartsNothingUntilItIsWrittenThenTheRestoredRulesDecide)
{
    makeStore();
    auto app = launch();
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(app->says("auto-tracking monitors")) << app->log.constData();
    const QString backup = newestBackup();
    ASSERT_FALSE(backup.isEmpty());

    // By hand, as a middle click on the item does (on a new task): the label starts to count.
    const auto label = [&] {
        return peerProperty(host, itemService, itemPath, itemInterface,
                            QStringLiteral("XAyatanaLabel"))
                .toString();
    };
    const QString idle = label();
    callPeer(host, itemService, itemPath, itemInterface, QStringLiteral("SecondaryActivate"),
             {0, 0});
    ASSERT_TRUE(waitFor([&] { return label() != idle; }, 30000)) << app->log.constData();
    startXterm(QStringLiteral("Quarterly Draft - notes"));
    ASSERT_TRUE(app->says("auto-tracking matches Report")) << app->log.constData();
    EXPECT_FALSE(app->log.contains("auto-tracking started")) << app->log.constData();

    ASSERT_TRUE(clickMenuItem(QStringLiteral("Restore Backup…")));
    ASSERT_TRUE(windowShows(QStringLiteral("Restore Backup"))) << app->log.constData();
    ASSERT_TRUE(chooseInFileDialog(backup)) << app->log.constData();
    ASSERT_TRUE(windowShows(question())) << shownWindows() << app->log.constData();
    // Cancel is the question's default and its Escape: Tab goes on to Restore, space presses it.
    ASSERT_TRUE(answerQuestion({QStringLiteral("Tab"), QStringLiteral("space")}))
            << app->log.constData();
    ASSERT_TRUE(app->says("auto-tracking started Report")) << app->log.constData();

    ::kill(pid_t(app->process->processId()), SIGTERM);
    ASSERT_TRUE(app->ends()) << app->log.constData();
    EXPECT_EQ(storedTaskNames(), QStringList{QStringLiteral("Report")}) << app->log.constData();
    const std::vector<RestoredSessionRow> rows = storedSessionRows();
    ASSERT_EQ(rows.size(), 1u) << app->log.constData();
    EXPECT_EQ(rows[0].task, QStringLiteral("Report"));
    EXPECT_TRUE(rows[0].ended);
}

// A logout (SIGTERM) while Restore Backup asks for its file, or for confirmation: nothing has
// changed yet, so the program closes the question and ends at once rather than waiting for an
// answer that may never come.
TEST_F(RestoreWhileTrackingTest, AQuitWhileTheRestoreAsksClosesTheQuestionAndEnds)
{
    for (const bool confirming : {false, true}) {
        SCOPED_TRACE(confirming ? "the confirmation" : "the file dialog");
        auto app = launch();
        ASSERT_NE(app, nullptr);
        const QString backup = newestBackup();
        ASSERT_FALSE(backup.isEmpty());
        ASSERT_TRUE(clickMenuItem(QStringLiteral("Restore Backup…")));
        ASSERT_TRUE(windowShows(QStringLiteral("Restore Backup"))) << app->log.constData();
        if (confirming) {
            ASSERT_TRUE(chooseInFileDialog(backup)) << app->log.constData();
            ASSERT_TRUE(windowShows(question())) << shownWindows() << app->log.constData();
        }

        ::kill(pid_t(app->process->processId()), SIGTERM);
        ASSERT_TRUE(app->ends()) << "still waiting for the answer\n" << app->log.constData();
        EXPECT_EQ(app->process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app->process->exitCode(), 0) << app->log.constData();
        EXPECT_FALSE(app->log.contains("again: ending now")) << app->log.constData();
        watcher.reset();
    }
}

} // namespace
