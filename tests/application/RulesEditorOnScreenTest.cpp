// The rules window as the screen shows it while rules come and go by real clicks: each "+ Rule"
// and each row's remove button, pressed through the X server, must reach the screen whole. The
// first rule of an empty editor once reached it in part: the new rows over the empty editor's
// "No rules yet" and its dashed frame, which stayed until the window was resized. The window had
// sent the change whole in one frame and the X server held it; GNOME Shell missed that frame (most
// often the first click into the program's first window) and kept the rule area as it was until
// that part was painted again. Runs on openbox (an X server of its own) and on GNOME Shell at 1x
// and 2x (application/list-on-gnome-shell.sh, whose compositor draws the screen read back here).
#include "InAppFixture.h"
#include "WindowOnScreen.h"

#include "platform/desktop/XServer.h"

#include "app/AppDelegate.h"
#include "autotracking/ATRulesViewController.h"
#include "autotracking/ATRulesWindowController.h"
#include "autotracking/DraggingDestinationView.h"
#include "autotracking/RuleCellView.h"
#include "autotracking/RuleOutlineView.h"
#include "engine/PrefsManager.h"
#include "engine/autotracking/AutoTrackingSwitch.h"
#include "model/CoreDataManager.h"
#include "model/Task.h"
#include "ui/LumoDarkButton.h"
#include "ui/LumoFlatButton.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <cmath>
#include <string>

using namespace Qt::StringLiterals;
using namespace tikora::test;

namespace {

class RulesEditorClicks : public InAppFixture
{
protected:
    // The rules window of a new task, as the controller places it, once the screen shows it.
    void openEditor()
    {
        auto *task = context().insert<Task>();
        task->setName(u"Quarterly report"_s);
        delegate->coreDataManager()->saveChanges();
        // The pointer off the window: no hover differs between frames.
        const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
        ASSERT_TRUE(xdotool({u"mousemove"_s, u"1"_s, device(room.bottom() - 2)}));
        delegate->showRulesWindow(task);
        ATRulesWindowController *rules = delegate->rulesWindowController(task);
        ASSERT_NE(rules, nullptr);
        editor = rules->ruleSetViewController();
        ASSERT_NE(editor, nullptr);
        window = rules->window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // At whole device pixels, so that the screen is read where the window is at 2x as well.
        window->move(room.topLeft() + QPoint(40, 40));
        // As a user who looks at the new window before a click: until the screen shows its rule
        // area where it now stands, as it paints it. A busy shell may put a new window's first
        // frames on the screen seconds late; a click then still lands on it, and what the click
        // changes is checked on its own.
        QElapsedTimer waited;
        waited.start();
        while (screenDifference(painted(), onScreen(), 6).pixels > 0 && waited.elapsed() < 10000)
            QTest::qWait(100);
    }

    static QString device(int logical)
    {
        return QString::number(std::lround(logical * qGuiApp->devicePixelRatio()));
    }

    static bool xdotool(const QStringList &arguments)
    {
        QProcess process;
        process.start(u"xdotool"_s, arguments);
        return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit
                && process.exitCode() == 0;
    }

    // A click of the X server's pointer in the middle of `button`.
    bool click(QWidget *button) const
    {
        const QPoint at = button->mapToGlobal(button->rect().center());
        return xdotool({u"mousemove"_s, device(at.x()), device(at.y()), u"click"_s, u"1"_s});
    }

    int rowCount() const { return int(editor->_outlineView->rows().size()); }

    // The rule area (the drop area with the rows or the empty view) as the screen shows it, as
    // the X server holds it and as the window paints it now, in device pixels.
    QRect ruleArea() const
    {
        return {editor->_draggingView->mapTo(window, QPoint(0, 0)), editor->_draggingView->size()};
    }
    QImage onScreen() const { return windowOnScreen(window, ruleArea()); }
    QImage onServer() const { return windowOnServer(window, ruleArea()); }
    QImage painted() const { return windowPainted(window, ruleArea()); }

    // After a click that left `rows` rows: once the editor has them, the screen must come to show
    // the rule area as the window paints it. A part of a frame the screen missed stays stale
    // until something paints there again; a busy shell may only put a frame on the screen late,
    // and is given a few seconds.
    void expectOnScreen(int rows, const std::string &step)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return rowCount() == rows; }, 10000))
                << step << ": " << rowCount() << " rows";
        QTest::qWait(300);
        QElapsedTimer waited;
        waited.start();
        ScreenDifference differing;
        do {
            differing = screenDifference(painted(), onScreen(), 6);
            if (differing.pixels == 0)
                return;
            QTest::qWait(100);
        } while (waited.elapsed() < 4000);
        ++stale;
        if (const QString dumps = qEnvironmentVariable("TIKORA_SCREEN_DUMPS"); !dumps.isEmpty()) {
            const QString stem = QStringLiteral("%1/rules-%2-").arg(dumps).arg(stale);
            painted().save(stem + u"painted.png"_s);
            onScreen().save(stem + u"screen.png"_s);
            onServer().save(stem + u"server.png"_s);
        }
        const QRect &at = differing.bounds;
        ADD_FAILURE() << step << ": " << differing.pixels
                      << " pixels of the rule area still differ from its paint after "
                      << waited.elapsed() << " ms, in " << at.width() << "x" << at.height() << "+"
                      << at.x() << "+" << at.y();
    }

    // `cycles` times, each in a new window: two rules added by "+ Rule" to the empty editor,
    // then both removed by their rows' remove buttons, the screen checked after each click.
    void addAndRemoveAgainAndAgain(int cycles)
    {
        const ScopedHook trust(&AutoTrackingSwitch::installTrustCheck, [] { return true; });
        PrefsManager::shared().setAutoTrackingEnabled(true);
        launch();
        for (int cycle = 0; cycle < cycles; ++cycle) {
            const std::string at = "window " + std::to_string(cycle);
            openEditor();
            if (HasFatalFailure())
                return;
            ASSERT_EQ(rowCount(), 0);
            ASSERT_TRUE(click(editor->_addRuleButton));
            expectOnScreen(1, at + ", the first rule");
            ASSERT_TRUE(click(editor->_addRuleButton));
            expectOnScreen(2, at + ", the second rule");
            for (int rows = 2; rows > 0; --rows) {
                auto *row = qobject_cast<RuleCellView *>(editor->_outlineView->rows().back().view);
                ASSERT_NE(row, nullptr);
                ASSERT_TRUE(click(row->_removeButton));
                expectOnScreen(rows - 1, at + ", " + std::to_string(rows - 1) + " rules left");
            }
            QPointer<QWidget> closing = window;
            editor->cancelEditing();
            ASSERT_TRUE(QTest::qWaitFor(
                    [&] {
                        const QWidget *open = closing;
                        return !open || !open->isVisible();
                    },
                    5000));
        }
        EXPECT_EQ(stale, 0) << "of " << cycles * 4 << " clicks in " << cycles << " windows";
    }

    QWidget *window = nullptr;
    BaseRulesViewController *editor = nullptr;
    int stale = 0;
};

} // namespace

TEST_F(RulesEditorClicks, EveryAddAndRemoveReachesTheScreenOnOpenbox)
{
    TIKORA_RUN_ON_X_SERVER({.windowManager = true, .width = 1920, .height = 1080});
    addAndRemoveAgainAndAgain(10);
}

// The same on GNOME Shell, whose compositor draws the screen; only there (see the top).
class RulesEditorClicksOnScreen : public RulesEditorClicks
{
};

TEST_F(RulesEditorClicksOnScreen, EveryAddAndRemoveReachesTheScreen)
{
    if (!onCompositedScreen())
        GTEST_SKIP() << "needs an X screen drawn by a compositing manager "
                        "(application/list-on-gnome-shell.sh)";
    addAndRemoveAgainAndAgain(40);
}
