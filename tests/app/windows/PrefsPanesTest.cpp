/*
 * Changes the controls of each preferences pane as a user would and checks the stored values, then
 * builds a new pane after a simulated restart and checks that it shows them again. Panes already
 * open are also expected to follow changes made directly to the preferences. What the desktop can
 * do is faked: two hooks answer for idle detection and accessibility from fixture members, and
 * FakeGrabs plays the system that grants or refuses global shortcuts. Both are read through
 * captured pointers, so a test can change the answer at any point by setting a member.
 */
#include "PrefsTestSupport.h"

#include "app/GeneralPrefsViewController.h"
#include "app/NotificationPrefsViewController.h"
#include "app/ShortcutsPrefsViewController.h"
#include "app/TrackingPrefsViewController.h"
#include "engine/autotracking/AutoTrackingSwitch.h"
#include "engine/timer/GlobalShortcutActions.h"
#include "platform/desktop/ShortcutRecorder.h"
#include "support/ScopedHook.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>

#include <functional>
#include <memory>

using platform::KeyboardShortcut;
using platform::ServiceAvailability;
using tikora::test::PrefsFixture;
using tikora::test::ScopedHook;

namespace {

// The first key holds the currency's symbol, such as €, and the second its code, such as EUR,
// whatever the key's own name suggests.
const QString currencyKey = QStringLiteral("Prefs.currentCurrency");
const QString currencyCodeKey = QStringLiteral("Prefs.selectedLocaleCode");

class PrefsPanesTest : public PrefsFixture
{
protected:
    void TearDown() override
    {
        // The problem is static state that outlives the test; left set, it would show in the panes
        // of later tests that turn auto-tracking on.
        AutoTrackingSwitch::setProblem(QString());
        PrefsFixture::TearDown();
    }

    // A pane, changed by the user, closed; then the application restarts and the pane opens
    // again: it must show what the user chose.
    template<typename Pane>
    std::unique_ptr<Pane> reopen(std::function<void(Pane &)> change)
    {
        {
            // The inner scope destroys this pane before restart(), so the new one can show the
            // user's choice only if it was stored.
            Pane pane;
            change(pane);
        }
        restart();
        return std::make_unique<Pane>();
    }

    // As constructed, this means the service is available. It and accessibilityEnabled are
    // declared before the hooks that read them, so they are destroyed after them.
    ServiceAvailability idleAvailability;
    bool accessibilityEnabled = true;
    const ScopedHook<TrackingPrefsViewController::AvailabilityProvider> idle{
            &TrackingPrefsViewController::setIdleAvailabilityProvider,
            [this] { return idleAvailability; }};
    const ScopedHook<TrackingPrefsViewController::AccessibilityProvider> accessibility{
            &TrackingPrefsViewController::setAccessibilityProvider,
            [this] { return accessibilityEnabled; }};
};

// Gives the row whose data matches, or -1 if there is none. Tests look rows up by data so that
// they do not depend on the order of the list; selecting -1 would clear the pop-up and fail the
// checks that follow.
int indexOfData(QComboBox *popUp, const QVariant &data)
{
    return popUp->findData(data);
}

TEST_F(PrefsPanesTest, GeneralKeepsItsSettings)
{
    // The first-run values: nothing checked but the seconds, the current session shown.
    {
        GeneralPrefsViewController pane;
        EXPECT_FALSE(pane.launchAtLoginCheckBox()->isChecked());
        EXPECT_FALSE(pane.hideDockIconCheckBox()->isChecked());
        EXPECT_TRUE(pane.showSecondsCheckBox()->isChecked());
        // The data is the stored mode number, which need not equal the row.
        EXPECT_EQ(pane.statusBarLabelModePopUp()->currentData(), QVariant(0));
        EXPECT_EQ(pane.statusBarLabelModePopUp()->count(), 7);
    }
    auto pane = reopen<GeneralPrefsViewController>([](GeneralPrefsViewController &p) {
        p.launchAtLoginCheckBox()->click();
        p.hideDockIconCheckBox()->click();
        p.showSecondsCheckBox()->click();
        p.statusBarLabelModePopUp()->setCurrentIndex(indexOfData(p.statusBarLabelModePopUp(), 5));
    });
    EXPECT_TRUE(prefs().launchAtLogin());
    EXPECT_TRUE(prefs().hideDockIcon());
    EXPECT_FALSE(prefs().statusBarLabelShowSeconds());
    EXPECT_EQ(prefs().statusBarLabelMode(), 5);
    EXPECT_TRUE(pane->launchAtLoginCheckBox()->isChecked());
    EXPECT_TRUE(pane->hideDockIconCheckBox()->isChecked());
    EXPECT_FALSE(pane->showSecondsCheckBox()->isChecked());
    EXPECT_EQ(pane->statusBarLabelModePopUp()->currentData(), QVariant(5));

    // A change made elsewhere shows in the open pane.
    prefs().setStatusBarLabelMode(2);
    prefs().setHideDockIcon(false);
    EXPECT_EQ(pane->statusBarLabelModePopUp()->currentData(), QVariant(2));
    EXPECT_FALSE(pane->hideDockIconCheckBox()->isChecked());
}

TEST_F(PrefsPanesTest, NotificationsKeepTheirSettings)
{
    auto pane = reopen<NotificationPrefsViewController>([](NotificationPrefsViewController &p) {
        for (QCheckBox *box :
             {p.timerStartPauseCheckBox(), p.quitCheckBox(), p.sessionDroppedCheckBox(),
              p.pausedAutotrackingCheckBox(), p.autoTrackingHUDCheckBox()}) {
            // click() only toggles, so the off values expected below hold only if each box starts
            // checked.
            EXPECT_TRUE(box->isChecked()) << "all on after the first run";
            box->click();
        }
    });
    EXPECT_FALSE(prefs().notifyOnTimerStartPause());
    EXPECT_FALSE(prefs().notifyOnQuit());
    EXPECT_FALSE(prefs().notifyOnSessionDropped());
    EXPECT_FALSE(prefs().notifyOnPausedAutotrackingSession());
    // Despite its name, this preference has the same sense as the box: unchecked stores false.
    EXPECT_FALSE(prefs().autoTrackingHUDisHidden());
    for (QCheckBox *box :
         {pane->timerStartPauseCheckBox(), pane->quitCheckBox(), pane->sessionDroppedCheckBox(),
          pane->pausedAutotrackingCheckBox(), pane->autoTrackingHUDCheckBox()})
        EXPECT_FALSE(box->isChecked()) << box->text().toStdString();
}

TEST_F(PrefsPanesTest, IdleTimeoutIndexMapsTheOffered)
{
    // Rows 0 to 7 hold the offered timeouts, such as row 0 for 60 s and row 2 for 300 s, and row 8
    // stores 0. A timeout with no row of its own also shows row 8, as 120 and -5 do here. The same
    // pane stays open throughout, so the pop-up must follow each change to the preference.
    TrackingPrefsViewController pane;
    const struct
    {
        double timeout;
        int index;
    } reads[] = {{300, 2}, {0, 8}, {120, 8}, {60, 0}, {3600, 7}, {2700, 6}, {-5, 8}};
    for (const auto &read : reads) {
        prefs().setUserIdlingTimeout(read.timeout);
        EXPECT_EQ(pane.idlingTimeoutIndex(), read.index) << read.timeout;
        EXPECT_EQ(pane.idlingTimeoutPopUp()->currentIndex(), read.index) << read.timeout;
    }
    // Indexes outside the list must store 0 and not read past its ends: -1, which a QComboBox
    // reports when nothing is selected, and 9, one past the last row.
    const struct
    {
        int index;
        double timeout;
    } writes[] = {{2, 300}, {7, 3600}, {8, 0}, {-1, 0}, {9, 0}, {5, 1800}};
    for (const auto &write : writes) {
        pane.setIdlingTimeoutIndex(write.index);
        EXPECT_DOUBLE_EQ(prefs().userIdlingTimeout(), write.timeout) << write.index;
    }
}

TEST_F(PrefsPanesTest, TrackingKeepsItsSettings)
{
    auto pane = reopen<TrackingPrefsViewController>([](TrackingPrefsViewController &p) {
        EXPECT_EQ(p.idlingTimeoutPopUp()->currentIndex(), 2) << "300 s after the first run";
        EXPECT_EQ(p.dropSessionThresholdPopUp()->currentData(), QVariant(7));
        EXPECT_FALSE(p.roundingToPopUp()->isEnabled()) << "rounding is off";
        // Row 8 is stored as a timeout of 0, checked after the restart.
        p.idlingTimeoutPopUp()->setCurrentIndex(8);
        p.dropSessionThresholdPopUp()->setCurrentIndex(
                indexOfData(p.dropSessionThresholdPopUp(), 3));
        p.roundingCheckBox()->click();
        // The pop-up must follow the box at once, in the open pane and not just in one opened
        // later.
        EXPECT_TRUE(p.roundingToPopUp()->isEnabled());
        p.roundingToPopUp()->setCurrentIndex(indexOfData(p.roundingToPopUp(), 4));
        // The row's data is the option as an int, so both the search and the later comparison need
        // the cast.
        p.roundingMethodPopUp()->setCurrentIndex(
                indexOfData(p.roundingMethodPopUp(), int(RoundingMethodOption::down)));
    });
    EXPECT_DOUBLE_EQ(prefs().userIdlingTimeout(), 0.0);
    EXPECT_EQ(prefs().dropSessionThreshold(), 3);
    EXPECT_TRUE(prefs().roundingEnabled());
    EXPECT_EQ(prefs().roundingTo(), 4);
    EXPECT_EQ(prefs().roundingMethod(), RoundingMethodOption::down);
    EXPECT_EQ(pane->idlingTimeoutPopUp()->currentIndex(), 8);
    EXPECT_EQ(pane->dropSessionThresholdPopUp()->currentData(), QVariant(3));
    EXPECT_TRUE(pane->roundingCheckBox()->isChecked());
    EXPECT_EQ(pane->roundingToPopUp()->currentData(), QVariant(4));
    EXPECT_EQ(pane->roundingMethodPopUp()->currentData(),
              QVariant(int(RoundingMethodOption::down)));
}

TEST_F(PrefsPanesTest, ACurrencyIsStoredWithItsCodeAndShownAgain)
{
    // Stays -1 if no row has the code. It is captured by reference because the reopened pane is
    // checked against the same row.
    int euro = -1;
    auto pane = reopen<TrackingPrefsViewController>([&euro](TrackingPrefsViewController &p) {
        for (int i = 0; i < p.items().size(); ++i)
            if (p.items()[i].currencyCode == QStringLiteral("EUR"))
                euro = i;
        // A failed ASSERT returns from the lambda only, not from the test. It still keeps the
        // lines below from using -1 as an index.
        ASSERT_GE(euro, 0);
        // Rows of the pop-up and entries of items() run in parallel, so one index serves both. The
        // name is dereferenced and must be present.
        EXPECT_EQ(p.currencyPopUpButton()->itemText(euro),
                  *p.items()[euro].currencyName + QStringLiteral(" (€)"));
        p.currencyPopUpButton()->setCurrentIndex(euro);
        // QComboBox sends activated() for a choice made by the user, not for setCurrentIndex(), so
        // the test calls the handler itself to stand for that choice.
        p.selectCurrencyItem(p.currencyPopUpButton());
    });
    const platform::UserDefaults &defaults = platform::UserDefaults::standard();
    // The symbol alone would not be enough to find the row again, since several currencies can
    // share one, as many dollars share $.
    EXPECT_EQ(defaults.stringForKey(currencyKey), QStringLiteral("€"));
    EXPECT_EQ(defaults.stringForKey(currencyCodeKey), QStringLiteral("EUR"));
    EXPECT_EQ(pane->currencyPopUpButton()->currentIndex(), euro);
}

TEST_F(PrefsPanesTest, AnUnknownCurrencySymbolShowsTheDefaultCurrency)
{
    // Value first, key second: the reverse of the order UserDefaults::setValue() takes. The symbol
    // is one that no row has, and no code is stored here to go with it.
    prefs().setValue(QStringLiteral("¤¤"), currencyKey);
    TrackingPrefsViewController pane;
    const int shown = pane.currencyPopUpButton()->currentIndex();
    // The index is used on items() next, so the test has to stop if nothing is selected.
    ASSERT_GE(shown, 0);
    EXPECT_EQ(pane.items()[shown].currencyCode, QStringLiteral("USD"));
}

TEST_F(PrefsPanesTest, IdleDetectionThatCannotWorkSaysWhy)
{
    {
        TrackingPrefsViewController pane;
        // isHidden() and not isVisible(): the pane is never shown, so isVisible() would be false
        // for every widget in it, whatever the pane decided.
        EXPECT_TRUE(pane.idleDetectionNote()->isHidden());
    }
    idleAvailability
            = ServiceAvailability::unavailable(ServiceAvailability::Reason::WaylandSession);
    // A second pane is built because the test expects the availability to be picked up when a pane
    // is created, not in one already open.
    TrackingPrefsViewController pane;
    EXPECT_FALSE(pane.idleDetectionNote()->isHidden());
    EXPECT_TRUE(pane.idleDetectionNote()->text().contains(idleAvailability.text()));
}

// While auto-tracking is on, the pane says what keeps it from working here: an activity service
// that cannot be reached first, else the documents and addresses that need accessibility; and it
// follows both as they change.
TEST_F(PrefsPanesTest, AutoTrackingSaysWhatItCannotDoHere)
{
    const QString unreachable = QStringLiteral("Auto-tracking is off: its activity service could "
                                               "not be started (no such file).");
    TrackingPrefsViewController pane;
    QLabel *note = pane.autoTrackingNote();
    // The first case has both obstacles and expects no note, since auto-tracking is off. The
    // fourth has both with auto-tracking on and expects the service's text, which settles which of
    // the two comes first.
    struct Case
    {
        const char *name;
        bool enabled;
        bool accessibility;
        QString problem;
        const char *shows; // nullptr: the note is hidden
    } cases[] = {
            {"off", false, false, unreachable, nullptr},
            {"on, nothing in the way", true, true, QString(), nullptr},
            {"on, accessibility off", true, false, QString(), "Documents and web addresses"},
            {"on, no service", true, false, unreachable, "could not be started (no such file)"},
            {"on, no service, accessibility on", true, true, unreachable, "could not be started"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        accessibilityEnabled = c.accessibility;
        AutoTrackingSwitch::setProblem(c.problem);
        // Going through the opposite value makes the next call a real change, whatever the case
        // before left behind, so the open pane has something to react to. The problem and the
        // accessibility answer are set first, to be in place when it does.
        PrefsManager::shared().setAutoTrackingEnabled(!c.enabled);
        PrefsManager::shared().setAutoTrackingEnabled(c.enabled);
        EXPECT_EQ(note->isHidden(), c.shows == nullptr);
        if (c.shows) {
            EXPECT_TRUE(note->text().contains(QString::fromUtf8(c.shows)))
                    << note->text().toStdString();
        }
        // A pane opened now shows the same.
        TrackingPrefsViewController fresh;
        EXPECT_EQ(fresh.autoTrackingNote()->isHidden(), c.shows == nullptr);
    }
    // Plain text: a reason is never read as markup.
    EXPECT_EQ(note->textFormat(), Qt::PlainText);
}

// Grabs every shortcut but the ones another application "holds".
class FakeGrabs
{
public:
    // The functions capture this, so a FakeGrabs must outlive the GlobalShortcutActions built on
    // it; the tests declare it first.
    GlobalShortcutActions::Backend backend()
    {
        return {[this](const QString &action, const KeyboardShortcut &shortcut) {
                    ++grabs;
                    // Returns before held is touched, so a refusal leaves the earlier grab in
                    // place. An empty shortcut goes past this and is recorded as empty, which is
                    // how a release shows.
                    if (shortcut == taken)
                        return GlobalShortcutActions::Result{
                                GlobalShortcutActions::Result::Status::InUseElsewhere,
                                QStringLiteral("The shortcut %1 is already used by another "
                                               "application.")
                                        .arg(shortcut.toString())};
                    held[action] = shortcut;
                    return GlobalShortcutActions::Result{
                            shortcut.isEmpty() ? GlobalShortcutActions::Result::Status::Released
                                               : GlobalShortcutActions::Result::Status::Grabbed,
                            QString()};
                },
                [this] { return availability; }};
    }

    KeyboardShortcut taken{Qt::Key_T, Qt::ControlModifier | Qt::AltModifier};
    ServiceAvailability availability;
    std::map<QString, KeyboardShortcut> held;
    int grabs = 0;
};

// Stands for a user who clicks the recorder and presses the keys. sendEvent() delivers straight to
// the recorder and returns when it has been handled, so callers can check the result on the next
// line, and the event may live on the stack.
void typeShortcut(platform::ShortcutRecorder &recorder, Qt::Key key,
                  Qt::KeyboardModifiers modifiers)
{
    recorder.window()->show(); // a recorder holds the keyboard while it records
    recorder.startRecording();
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&recorder, &press);
}

TEST_F(PrefsPanesTest, ShortcutsAreGrabbedStoredAndShownAgain)
{
    // The fake and the actions live through the restart while the pane does not, so what the
    // second pane shows cannot come from the first pane's widgets.
    FakeGrabs grabs;
    GlobalShortcutActions actions(grabs.backend());
    const KeyboardShortcut f8(Qt::Key_F8, Qt::NoModifier);
    const KeyboardShortcut ctrlAltS(Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    {
        ShortcutsPrefsViewController pane(actions);
        EXPECT_TRUE(pane.toggleTimerWindowRecorder()->shortcut().isEmpty());
        typeShortcut(*pane.toggleTimerWindowRecorder(), Qt::Key_S,
                     Qt::ControlModifier | Qt::AltModifier);
        typeShortcut(*pane.startPauseRecorder(), Qt::Key_F8, Qt::NoModifier);
        EXPECT_EQ(grabs.held[GlobalShortcutActions::toggleTimerWindowAction()], ctrlAltS);
        EXPECT_EQ(grabs.held[GlobalShortcutActions::startPauseAction()], f8);
        EXPECT_TRUE(pane.messageLabel()->text().isEmpty());
    }
    restart();
    ShortcutsPrefsViewController pane(actions);
    EXPECT_EQ(pane.toggleTimerWindowRecorder()->shortcut(), ctrlAltS);
    EXPECT_EQ(pane.startPauseRecorder()->shortcut(), f8);

    // At the next launch the stored ones are grabbed again.
    grabs.held.clear();
    // held was emptied just before, so F8 can be back in it only if restore() called the backend.
    // The lookup below would otherwise add an empty shortcut and the comparison would fail.
    EXPECT_TRUE(actions.restore().isEmpty());
    EXPECT_EQ(grabs.held[GlobalShortcutActions::startPauseAction()], f8);

    // Clearing releases and forgets.
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    // Backspace means clear only to a recorder that is recording, so recording is started first.
    pane.startPauseRecorder()->startRecording();
    QApplication::sendEvent(pane.startPauseRecorder(), &backspace);
    // F8 was held a moment ago, so an empty value here shows that the release reached the backend;
    // the next line checks that the stored shortcut went too.
    EXPECT_TRUE(grabs.held[GlobalShortcutActions::startPauseAction()].isEmpty());
    EXPECT_TRUE(actions.shortcut(GlobalShortcutActions::startPauseAction()).isEmpty());
}

TEST_F(PrefsPanesTest, AShortcutHeldElsewhereIsRefusedWithTheReason)
{
    FakeGrabs grabs;
    GlobalShortcutActions actions(grabs.backend());
    ShortcutsPrefsViewController pane(actions);
    // F8 is granted first so that there is an old shortcut to keep when Ctrl+Alt+T, the one in
    // FakeGrabs::taken, is refused.
    typeShortcut(*pane.startPauseRecorder(), Qt::Key_F8, Qt::NoModifier);
    typeShortcut(*pane.startPauseRecorder(), Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);

    EXPECT_TRUE(pane.messageLabel()->text().contains(QStringLiteral("another application")));
    EXPECT_EQ(pane.startPauseRecorder()->shortcut(), KeyboardShortcut(Qt::Key_F8, {}))
            << "the old shortcut stays";
    // The recorder and the actions each keep a shortcut of their own, and a refusal must leave
    // both at F8, or the pane would show a key that is not in effect.
    EXPECT_EQ(actions.shortcut(GlobalShortcutActions::startPauseAction()),
              KeyboardShortcut(Qt::Key_F8, {}));

    // The next shortcut that works clears the message.
    typeShortcut(*pane.startPauseRecorder(), Qt::Key_F9, Qt::NoModifier);
    EXPECT_TRUE(pane.messageLabel()->text().isEmpty());
}

TEST_F(PrefsPanesTest, ShortcutsThatCannotWorkSayWhy)
{
    FakeGrabs grabs;
    // Set before the actions and the pane are built, so the pane finds shortcuts unavailable from
    // the start.
    grabs.availability
            = ServiceAvailability::unavailable(ServiceAvailability::Reason::WaylandSession);
    GlobalShortcutActions actions(grabs.backend());
    ShortcutsPrefsViewController pane(actions);
    EXPECT_FALSE(pane.startPauseRecorder()->isEnabled());
    EXPECT_TRUE(pane.availabilityNote()->text().contains(grabs.availability.text()));
}

} // namespace
