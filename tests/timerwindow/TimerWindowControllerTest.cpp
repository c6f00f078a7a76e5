#include "FakeAutoTracking.h"
#include "autotracking/MonitorFixture.h"
#include "platform/desktop/XClient.h"
#include "platform/desktop/XServer.h"

#include "engine/desktop/SoftwareUpdater.h"
#include "model/DataProvider.h"
#include "model/Session.h"
#include "platform/desktop/StatusItem.h"
#include "platform/desktop/StatusNotifierItem.h"
#include "platform/desktop/WindowSystem.h"
#include "support/PrivateBus.h"
#include "tasks/TaskEditViewController.h"
#include "tasks/TaskListOutlineView.h"
#include "tasks/TaskOutlineRowView.h"
#include "timerwindow/AllTaskListViewController.h"
#include "timerwindow/ArchiveViewController.h"
#include "timerwindow/RecentTaskListViewController.h"
#include "timerwindow/StatusBarView.h"
#include "timerwindow/StatusBarViewController.h"
#include "timerwindow/TimerViewController.h"
#include "timerwindow/TimerWindowController.h"
#include "timerwindow/TimerWindowToolbarViewController.h"
#include "ui/KeyMainPanel.h"
#include "ui/LumoFlatButton.h"
#include "ui/LumoSegmentedControl.h"
#include "ui/Popover.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <memory>

using namespace autotracking::test;
using tikora::test::FakeAutoTracking;
using tikora::test::PrivateBus;
using tikora::test::waitUntil;
using tikora::test::XClient;
namespace keysym = tikora::test::keysym;

namespace {

const QString modeKey = TimerWindowController::contentModeKey;

// Key symbols for XTEST input.

// Counts the key presses that reach a window, other than of the modifier keys themselves.
class KeyCounter : public QObject
{
public:
    int presses = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key != Qt::Key_Control && key != Qt::Key_Shift)
                ++presses;
        }
        return false;
    }
};

// The application's window controller over a store, the timer on a manual clock and a monitor
// on a fake activity source; the tray item goes on a bus of the test's own.
class TimerWindowTest : public MonitorFixture
{
protected:
    void TearDown() override
    {
        controller.reset();
        MonitorFixture::TearDown();
    }

    TimerWindowController &make()
    {
        controller.reset();
        controller = std::make_unique<TimerWindowController>(bus.connect(QStringLiteral("app")),
                                                             &autoTracking, monitor.get());
        return *controller;
    }

    KeyMainPanel &panel() { return *controller->window(); }

    // Shown and active.
    void showAndActivate()
    {
        controller->showWindow();
        ASSERT_TRUE(
                tikora::test::waitFor([&] { return QApplication::activeWindow() == &panel(); }));
    }

    // A key as the window gets it from the window system.
    void press(int key, Qt::KeyboardModifiers modifiers)
    {
        QTest::keyClick(panel().windowHandle(), Qt::Key(key), modifiers);
    }

    static std::optional<qint64> stored()
    {
        const QVariant value = platform::UserDefaults::standard().objectForKey(modeKey);
        return value.isValid() ? std::optional<qint64>(value.toLongLong()) : std::nullopt;
    }

    bool highlighted() const
    {
        return controller->_statusBarViewController->view()->isHighlighted();
    }

    int allRootRows() const
    {
        return controller->_allTaskListViewController->proxyModel().rowCount();
    }

    PrivateBus bus;
    FakeAutoTracking autoTracking;
    std::unique_ptr<TimerWindowController> controller;
};

TEST_F(TimerWindowTest, TheWindowHoldsThePanelTheSwitchTheListsAndTheToolbar)
{
    TimerWindowController &c = make();
    panel();
    EXPECT_EQ(c._tabView->count(), 3);
    EXPECT_EQ(c._tabView->widget(0), c._allTaskListViewController);
    EXPECT_EQ(c._tabView->widget(1), c._recentTaskListViewController);
    EXPECT_EQ(c._tabView->widget(2), c._archiveViewController);
    for (BaseTaskListViewController *list :
         {static_cast<BaseTaskListViewController *>(c._allTaskListViewController),
          static_cast<BaseTaskListViewController *>(c._recentTaskListViewController),
          static_cast<BaseTaskListViewController *>(c._archiveViewController)})
        EXPECT_EQ(list->delegate(), &c);
    const auto &segments = c._contentModeControl->segments();
    ASSERT_EQ(segments.size(), 3u);
    const char *titles[] = {"All", "Recent", "Archive"};
    const char *names[] = {"AllTab", "RecentTab", "ArchiveTab"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(segments[i]->title(), QString::fromLatin1(titles[i]));
        EXPECT_EQ(segments[i]->objectName(), QString::fromLatin1(names[i]));
        EXPECT_EQ(segments[i]->accessibleName(), QString::fromLatin1(names[i]));
    }
    // With nothing stored: All, and loading writes nothing.
    EXPECT_EQ(c.contentMode(), TimerWindowController::allTasks);
    EXPECT_EQ(c.currentTaskListViewController, c._allTaskListViewController);
    EXPECT_FALSE(stored().has_value());

    // An archive flashes the Archive segment through the delegate.
    c.flashContentModeSegment(2);
    EXPECT_TRUE(segments[2]->isFlashing());
    EXPECT_FALSE(segments[0]->isFlashing());
}

// At its smallest size the window's parts are whole: the panel's duration beside its button, at
// every length it takes; the switch with each title; the toolbar's three buttons apart; and a
// task row in the list. The window once allowed 54 × 294, where all of them were cut.
TEST_F(TimerWindowTest, AtItsSmallestSizeEveryPartIsWhole)
{
    makeTask("Design review");
    manager->saveChanges();
    TimerWindowController &c = make();
    panel().show();
    panel().resize(1, 1); // held at its minimum
    QApplication::processEvents();
    c._allTaskListViewController->outlineView()->ensureRowViews();
    ASSERT_EQ(panel().size(), panel().minimumSizeHint());

    TimerViewController &timer = *c._timerViewController;
    for (const double seconds : {0.0, 359999.0, 3599999.0, 35999999.0}) {
        SCOPED_TRACE(seconds);
        timer.showDuration(seconds);
        const QLabel &duration = *timer._timerMainLabel;
        EXPECT_GE(duration.width(),
                  QFontMetrics(duration.font()).horizontalAdvance(duration.text()));
        EXPECT_LT(duration.geometry().right(), timer._startPauseButton->x());
    }
    EXPECT_LE(timer._startPauseButton->geometry().right(), timer.width());

    for (const LumoFlatButton *segment : c._contentModeControl->segments())
        EXPECT_GE(segment->width(), segment->sizeHint().width()) << qPrintable(segment->title());

    const TimerWindowToolbarViewController &toolbar = *c._toolbarViewController;
    const QRect add = toolbar._addButton->geometry();
    const QRect reports = toolbar._reportsButton->geometry();
    const QRect settings = toolbar._settingsButton->geometry();
    EXPECT_LT(add.right(), reports.left());
    EXPECT_LT(reports.right(), settings.left());
    EXPECT_TRUE(toolbar.rect().contains(add) && toolbar.rect().contains(settings));

    TaskListOutlineView &outline = *c._allTaskListViewController->outlineView();
    const QWidget *row = outline.indexWidget(outline.model()->index(0, 0));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->height(), BaseTaskListViewController::taskRowHeight);
    EXPECT_TRUE(outline.viewport()->rect().contains(row->geometry()));
}

TEST_F(TimerWindowTest, CtrlWithOneTwoThreeSwitchesListsAndTheChoiceIsKept)
{
    make();
    showAndActivate();
    press(Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(controller->contentMode(), TimerWindowController::recentTasks);
    EXPECT_EQ(controller->_tabView->currentWidget(), controller->_recentTaskListViewController);
    EXPECT_EQ(controller->_contentModeControl->selectedSegment(), 1);
    EXPECT_TRUE(controller->_toolbarViewController->_addButton->isHidden());
    EXPECT_EQ(stored(), 1);

    // Other modifiers, or other keys, are not the switch.
    struct Case
    {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
    };
    const Case others[] = {
            {"Ctrl+Shift+3", Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier},
            {"Alt+3", Qt::Key_3, Qt::AltModifier},
            {"Ctrl+Alt+1", Qt::Key_1, Qt::ControlModifier | Qt::AltModifier},
            {"3 alone", Qt::Key_3, Qt::NoModifier},
            {"Ctrl+4", Qt::Key_4, Qt::ControlModifier},
    };
    for (const Case &other : others) {
        press(other.key, other.modifiers);
        EXPECT_EQ(controller->contentMode(), TimerWindowController::recentTasks) << other.name;
        EXPECT_EQ(stored(), 1) << other.name;
    }

    press(Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(controller->contentMode(), TimerWindowController::archive);
    EXPECT_FALSE(controller->_toolbarViewController->_addButton->isHidden());
    EXPECT_EQ(stored(), 2);

    // The next launch shows the Archive.
    platform::UserDefaults::resetStandard();
    make();
    panel();
    EXPECT_EQ(controller->contentMode(), TimerWindowController::archive);
    EXPECT_EQ(controller->currentTaskListViewController, controller->_archiveViewController);
    EXPECT_EQ(controller->_contentModeControl->selectedSegment(), 2);

    // A click on a segment and the go-to commands store too.
    controller->_contentModeControl->segments()[1]->click();
    EXPECT_EQ(controller->contentMode(), TimerWindowController::recentTasks);
    EXPECT_EQ(stored(), 1);
    controller->goToAllTasks();
    EXPECT_EQ(stored(), 0);
}

TEST_F(TimerWindowTest, AStoredValueThatIsNoListShowsAll)
{
    for (const QVariant &bad : {QVariant(7), QVariant(-1), QVariant(QStringLiteral("Archive"))}) {
        platform::UserDefaults::standard().setValue(modeKey, bad);
        make();
        panel();
        EXPECT_EQ(controller->contentMode(), TimerWindowController::allTasks)
                << bad.toString().toStdString();
        EXPECT_EQ(controller->_tabView->currentIndex(), 0);
        EXPECT_EQ(controller->_contentModeControl->selectedSegment(), 0);
        // Left as it was: only the user's choice writes it.
        EXPECT_EQ(platform::UserDefaults::standard().objectForKey(modeKey), bad);
    }
}

TEST_F(TimerWindowTest, ANewTaskOrFolderSwitchesToAllWhereNeeded)
{
    make();
    panel();
    struct Case
    {
        const char *name;
        int from;
        bool folder;
        int shownAfter;
        int rowsAdded;
    };
    const Case cases[] = {
            {"task from Recent", TimerWindowController::recentTasks, false, 0, 1},
            {"task from Archive", TimerWindowController::archive, false, 0, 1},
            {"task from All", TimerWindowController::allTasks, false, 0, 1},
            {"folder from Archive", TimerWindowController::archive, true, 0, 1},
            // The Recent list makes no folders, and the window stays on it.
            {"folder from Recent", TimerWindowController::recentTasks, true, 1, 0},
    };
    for (const Case &c : cases) {
        controller->selectContentMode(c.from);
        platform::UserDefaults::standard().setValue(modeKey, c.from);
        const int before = allRootRows();
        if (c.folder)
            controller->newFolder();
        else
            controller->newTask();
        QApplication::processEvents();
        EXPECT_EQ(controller->contentMode(), c.shownAfter) << c.name;
        EXPECT_EQ(stored(), c.shownAfter) << c.name;
        EXPECT_EQ(allRootRows(), before + c.rowsAdded) << c.name;
    }
}

TEST_F(TimerWindowTest, TheWindowClosesWhenAnotherWindowBecomesActiveAndTheHighlightGoes)
{
    make();
    showAndActivate();
    EXPECT_TRUE(highlighted());

    QWidget other;
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    EXPECT_TRUE(tikora::test::waitFor([&] { return !controller->isWindowVisible(); }));
    EXPECT_FALSE(highlighted());

    // While an alert is up over it, the window stays.
    showAndActivate();
    panel().setClosesOnKeyResign(false);
    other.activateWindow();
    ASSERT_TRUE(tikora::test::waitFor([&] { return QApplication::activeWindow() == &other; }));
    EXPECT_TRUE(controller->isWindowVisible());
    EXPECT_TRUE(highlighted());
    panel().setClosesOnKeyResign(true);

    // Escape and the close command close it; so does a second click on the item.
    struct Case
    {
        const char *name;
        std::function<void()> close;
    };
    const Case closers[] = {
            {"Escape",
             [&] {
                 QTest::keyClick(controller->_allTaskListViewController->outlineView(),
                                 Qt::Key_Escape);
             }},
            {"Ctrl+W",
             [&] {
                 QTest::keyClick(controller->_allTaskListViewController->outlineView(), Qt::Key_W,
                                 Qt::ControlModifier);
             }},
            {"the item", [&] { controller->statusBarItemDidClick(); }},
    };
    for (const Case &closer : closers) {
        showAndActivate();
        EXPECT_TRUE(highlighted()) << closer.name;
        closer.close();
        EXPECT_FALSE(controller->isWindowVisible()) << closer.name;
        EXPECT_FALSE(highlighted()) << closer.name;
    }
}

TEST_F(TimerWindowTest, TheUpdateItemIsOfferedOnlyWithAnUpdateFeed)
{
    make();
    panel();
    int checks = 0;
    controller->setCommands({{}, [&] { ++checks; }, {}, {}, {}, {}, {}});
    QMenu *settings = controller->_toolbarViewController->_settingsMenu;
    QAction *item = controller->_checkForUpdatesMenuItem;
    EXPECT_FALSE(item->isVisible());

    platform::UserDefaults::standard().setValue(SoftwareUpdater::feedURLKey,
                                                QStringLiteral("https://example.org/appcast.xml"));
    emit settings->aboutToShow();
    EXPECT_TRUE(item->isVisible());
    item->trigger();
    EXPECT_EQ(checks, 1);

    // Not an address the updater reads: hidden again.
    platform::UserDefaults::standard().setValue(SoftwareUpdater::feedURLKey,
                                                QStringLiteral("ftp://example.org/feed"));
    emit settings->aboutToShow();
    EXPECT_FALSE(item->isVisible());

    // Commands the application does not give are not offered; the reports button waits for a
    // reports window.
    EXPECT_FALSE(controller->_toolbarViewController->_reportsButton->isEnabled());
    int reports = 0;
    controller->setCommands({{}, {}, {}, {}, [&] { ++reports; }, {}, {}});
    EXPECT_TRUE(controller->_toolbarViewController->_reportsButton->isEnabled());
    controller->_toolbarViewController->_reportsButton->click();
    EXPECT_EQ(reports, 1);
}

TEST_F(TimerWindowTest, EditNotesAsksThePanelForTheNotesOfTheCurrentSession)
{
    make();
    Task *task = makeTask("Work");
    save();
    panel();
    Session *asked = nullptr;
    QWidget *anchor = nullptr;
    controller->_timerViewController->setNotesEditorPresenter([&](Session &session, QWidget *at) {
        asked = &session;
        anchor = at;
        return nullptr;
    });
    controller->editNotes();
    EXPECT_EQ(asked, nullptr) << "no session: nothing";
    timer().startSession(task, now(), false);
    controller->editNotes();
    EXPECT_EQ(asked, timer().currentSession());
    EXPECT_EQ(anchor, controller->_timerViewController->_infoButton);
}

// --- On a real X server with openbox ---------------------------------------------------------

class TimerWindowOnX : public TimerWindowTest
{
protected:
    void SetUp() override
    {
        TimerWindowTest::SetUp();
        inChild = tikora::test::XServer::isChild();
        if (inChild) {
            x = std::make_unique<XClient>(qEnvironmentVariable("DISPLAY"));
            ASSERT_TRUE(x->isConnected());
        }
    }

    xcb_window_t id() { return xcb_window_t(panel().winId()); }

    // What the item's Activate(x, y) hands over: a click at that point of the panel.
    void activateItemAt(QPoint point)
    {
        // As a host's click arrives: through the StatusNotifierItem, which the status item
        // remembers the position of.
        emit controller->_statusBarViewController->statusItem()->statusNotifierItem()->activated(
                point);
    }

    bool managedAndActive()
    {
        return !x->property32(id(), "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL).empty()
                && x->activeWindow() == id();
    }

    bool inChild = false;
    std::unique_ptr<XClient> x;
};

TEST_F(TimerWindowOnX, OpensUnderTheClickOnEveryDesktopKeptOnScreenAndClosesOnDeactivation)
{
    TIKORA_RUN_ON_X_SERVER({.windowManager = true});
    QScreen *screen = QGuiApplication::primaryScreen();
    // A panel of 32 pixels along the top, as a desktop's top bar reserves it.
    x->createTopStrut(screen->geometry().width(), 32);
    ASSERT_TRUE(waitUntil([&] { return screen->availableGeometry().top() == 32; }));
    const QRect area = screen->availableGeometry();

    make();
    // An item near the top right corner: the window's right edge where the item's is, under
    // the panel.
    activateItemAt(QPoint(area.right() - 20, 16));
    ASSERT_TRUE(controller->isWindowVisible());
    ASSERT_TRUE(waitUntil([&] { return managedAndActive(); }));
    const QRect placed = controller->lastPlacement();
    const QRect anchor = controller->_statusBarViewController->windowAnchorRect();
    EXPECT_EQ(placed.right(), std::min(anchor.right(), area.right()));
    EXPECT_EQ(placed.top(), area.top());
    EXPECT_TRUE(area.contains(placed));
    EXPECT_TRUE(waitUntil([&] { return x->geometry(id()) == placed; }))
            << "at " << x->geometry(id()).x() << "," << x->geometry(id()).y();
    EXPECT_TRUE(highlighted());
    // On every desktop, as the window manager keeps it.
    EXPECT_TRUE(waitUntil([&] {
        return x->property32(id(), "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL)
                == std::vector<uint32_t>{0xFFFFFFFF};
    }));

    // Real keys: Ctrl+2 shows Recent, Ctrl+Shift+3 is not the switch.
    KeyCounter keys;
    panel().windowHandle()->installEventFilter(&keys);
    x->typeChord({keysym::controlL}, keysym::digit2);
    EXPECT_TRUE(waitUntil([&] { return controller->contentMode() == 1; }));
    x->typeChord({keysym::controlL, keysym::shiftL}, keysym::digit3);
    ASSERT_TRUE(waitUntil([&] { return keys.presses == 2; }));
    EXPECT_EQ(controller->contentMode(), 1);
    panel().windowHandle()->removeEventFilter(&keys);

    // The settings menu pops up over the window, which stays.
    LumoFlatButton *settings = controller->_toolbarViewController->_settingsButton;
    const QPoint onSettings = settings->mapToGlobal(settings->rect().center());
    int clicks = 0;
    QObject::connect(settings, &QAbstractButton::clicked, [&] { ++clicks; });
    x->click(onSettings.x(), onSettings.y());
    EXPECT_TRUE(waitUntil([&] { return clicks == 1; }));
    QMenu *menu = controller->_toolbarViewController->_settingsMenu;
    ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
    EXPECT_TRUE(controller->isWindowVisible());
    menu->close();
    ASSERT_TRUE(waitUntil([&] { return x->activeWindow() == id(); }));
    EXPECT_TRUE(controller->isWindowVisible());

    // Another window takes the focus: the window closes and the item is no longer highlighted.
    x->createWindow(QRect(100, 300, 300, 200));
    EXPECT_TRUE(waitUntil([&] { return !controller->isWindowVisible(); }));
    EXPECT_FALSE(highlighted());

    // An item in a panel along the bottom: the window opens above it, inside the screen.
    activateItemAt(QPoint(200, area.bottom() - 4));
    ASSERT_TRUE(waitUntil([&] { return managedAndActive(); }));
    const QRect above = controller->lastPlacement();
    EXPECT_TRUE(area.contains(above)) << above.y() << "+" << above.height();
    EXPECT_LE(above.bottom(), area.bottom());
    EXPECT_TRUE(waitUntil([&] { return x->geometry(id()) == above; }));

    // Where the panel gives no position (0, 0): the item is where the pointer clicked it, and
    // the window hangs under an item there.
    controller->closeWindow();
    x->moveTo(400, 200);
    ASSERT_TRUE(waitUntil([&] { return QCursor::pos() == QPoint(400, 200); }));
    activateItemAt(QPoint());
    ASSERT_TRUE(waitUntil([&] { return managedAndActive(); }));
    const QRect underPointer = controller->_statusBarViewController->windowAnchorRect();
    EXPECT_EQ(controller->lastPlacement().topLeft(), underPointer.topLeft());
    EXPECT_LE(underPointer.left(), 400);
    EXPECT_GT(underPointer.right(), 400);
    EXPECT_GT(underPointer.top(), 200);
}

// The question an editor asks on Done (the rate of a task with sessions) comes above the
// editor's popover and takes real keys and clicks: Escape discards the edit, a click on OK
// applies it, and the popover goes with the answer.
TEST_F(TimerWindowOnX, TheRateQuestionOverAnEditorTakesEscapeAndClicks)
{
    TIKORA_RUN_ON_X_SERVER({.windowManager = true});
    Task *task = makeTask("Design review");
    save();
    timer().startSession(task, now(), false);
    clock.advance(3600);
    timer().pauseSession(now(), false);
    Session *session = timer().currentSession();
    ASSERT_NE(session, nullptr);

    make();
    activateItemAt(QPoint(300, 16));
    ASSERT_TRUE(waitUntil([&] { return managedAndActive(); }));
    AllTaskListViewController &all = *controller->_allTaskListViewController;

    const struct
    {
        const char *what;
        bool byEscape;
        bool billable;
        float rate;
    } cases[] = {{"Escape", true, false, 0.0f}, {"a click on OK", false, true, 50.0f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        all.editNode(all.indexOf(task));
        QPointer<Popover> popover = all.lastOpenedPopover();
        ASSERT_TRUE(popover);
        ASSERT_TRUE(waitUntil([&] {
            const Popover *opening = popover;
            return opening && opening->isVisible();
        }));
        Popover *shown = popover;
        auto *editor = shown
                ? qobject_cast<TaskEditViewController *>(shown->contentViewController())
                : nullptr;
        ASSERT_NE(editor, nullptr);
        editor->billingRadio(NodeEditViewContoller::billableTag)->click();
        editor->rateField()->selectAll();
        QTest::keyClicks(editor->rateField(), QStringLiteral("50.00"));

        // The question runs modally inside the click's handling: it is answered from a timer
        // of that loop, as a user would, once it shows with the focus.
        QPointer<QMessageBox> question;
        QString asked;
        bool popupWhileAsked = false;
        bool answered = false;
        bool stuck = false;
        QElapsedTimer waiting;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (answered)
                return;
            if (!question) {
                auto *modal = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (!modal || !modal->isVisible())
                    return;
                question = modal;
                waiting.start();
                asked = modal->text();
                popupWhileAsked = QApplication::activePopupWidget() != nullptr;
            }
            QMessageBox *box = question;
            if (!box)
                return;
            if (waiting.elapsed() > 20000) {
                // Nothing reached it: end it from here so that the test can tell.
                stuck = answered = true;
                box->reject();
                return;
            }
            if (x->activeWindow() != xcb_window_t(box->winId())
                || QApplication::activeWindow() != box)
                return;
            answered = true;
            if (c.byEscape) {
                x->tap(keysym::escape);
                return;
            }
            for (QAbstractButton *button : box->buttons()) {
                if (button->text() == QStringLiteral("OK")) {
                    const QPoint onOk = button->mapToGlobal(button->rect().center());
                    x->click(onOk.x(), onOk.y());
                }
            }
        });
        driver.start(50);
        QPushButton *done = editor->doneButton();
        const QPoint onDone = done->mapToGlobal(done->rect().center());
        x->click(onDone.x(), onDone.y());
        ASSERT_TRUE(waitUntil([&] { return answered && !QApplication::activeModalWidget(); },
                              std::chrono::seconds(40)));
        driver.stop();
        EXPECT_FALSE(stuck) << "the question never got the input";
        EXPECT_EQ(asked, QStringLiteral("Update the existing sessions on this task?"));
        EXPECT_FALSE(popupWhileAsked) << "the popover held the input while the question was up";
        EXPECT_TRUE(waitUntil([&] {
            const Popover *closing = popover;
            return !closing || (!closing->isShown() && !closing->isVisible());
        }));
        EXPECT_EQ(task->isBillable(), c.billable);
        EXPECT_EQ(task->hourlyRate(), c.rate);
        // The timer window stayed through the question.
        EXPECT_TRUE(controller->isWindowVisible());
    }
}

// The first task of an empty list has its full row at once on a real display: made with + (also
// from another list) or by the timer's start.
TEST_F(TimerWindowOnX, TheFirstRowOfAnEmptyListHasItsFullHeight)
{
    TIKORA_RUN_ON_X_SERVER({.windowManager = true});
    make();
    activateItemAt(QPoint(300, 16));
    ASSERT_TRUE(waitUntil([&] { return managedAndActive(); }));
    AllTaskListViewController &all = *controller->_allTaskListViewController;
    for (const int way : {0, 1, 2}) {
        SCOPED_TRACE(way == 0 ? "+" : way == 1 ? "+ from Recent" : "the start");
        ASSERT_EQ(all.proxyModel().rowCount(), 0);
        if (way == 1)
            controller->selectContentMode(TimerWindowController::recentTasks);
        if (way == 2)
            timer().startSession(nullptr, now(), false);
        else
            controller->newTask();
        std::vector<Node *> roots = DataProvider::shared()->childNodes(nullptr);
        ASSERT_EQ(roots.size(), 1u);
        const QModelIndex first = all.indexOf(roots.front());
        for (int pass = 0; pass < 3; ++pass) {
            SCOPED_TRACE(pass);
            all.outlineView()->ensureRowViews();
            const auto *row = all.outlineView()->rowViewAt(first);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(all.outlineView()->visualRect(first).height(),
                      BaseTaskListViewController::taskRowHeight);
            EXPECT_EQ(row->height(), BaseTaskListViewController::taskRowHeight);
            QTest::qWait(200);
        }
        timer().setIdle();
        context().deleteObject(roots.front());
        save();
    }
}

} // namespace
