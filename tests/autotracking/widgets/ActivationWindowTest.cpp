// The activation window's two steps, on a session whose answers the test gives.
#include "app/TimerFixture.h"

#include "autotracking/ATActivationWindowController.h"
#include "engine/autotracking/AutoTrackingSwitch.h"
#include "platform/Observation.h"
#include "platform/desktop/AccessibilityAccess.h"
#include "support/PrivateBus.h"
#include "ui/LumoDarkButton.h"

#include <QApplication>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Watchable = ATActivationWindowController::Session;

namespace {

// Fixture whose trust check and controller environment read the same two fields, session and
// accessible, through lambdas. A test changes what the window sees by assigning a field, even
// after the controller exists.
class ActivationWindow : public tikora::test::TimerFixture
{
protected:
    void SetUp() override
    {
        TimerFixture::SetUp();
        // Other applications can be watched once the window manager answers and the
        // accessibility interface is on, as on the desktop.
        AutoTrackingSwitch::installTrustCheck(
                [this] { return session == Watchable::readable && accessible; });
        // Counts only changes that leave the preference on, so switching it off would not add to
        // switchOns.
        switchedOn = platform::observe(prefs(), "autoTrackingEnabled",
                                       [this](const platform::ObservedChange &) {
                                           if (prefs().autoTrackingEnabled())
                                               ++switchOns;
                                       });
    }

    // Undoes SetUp in reverse. The trust check is installed through a static function and its
    // lambda captures this fixture, so an empty check has to replace it before the fixture goes
    // away.
    void TearDown() override
    {
        controller.reset();
        switchedOn.reset();
        AutoTrackingSwitch::installTrustCheck({});
        TimerFixture::TearDown();
    }

    // Builds a fresh controller and drops any earlier one, so the returned reference holds until
    // the next make() or TearDown.
    ATActivationWindowController &make()
    {
        ATActivationWindowController::Environment environment;
        environment.session = [this] { return session; };
        environment.accessibilityEnabled = [this] { return accessible; };
        environment.enableAccessibility = [this] {
            ++enableCalls;
            // Turning the field on here also makes the trust check true, which lets the same click
            // go on to the second step.
            accessible = true;
            return true;
        };
        controller = std::make_unique<ATActivationWindowController>(environment);
        return *controller;
    }

    // Delivers the activation straight to the window, with no window manager involved. sendEvent
    // returns after the handlers have run, so a test can check the result on the next line.
    static void becomeKey(QWidget *window)
    {
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(window, &activate);
    }

    // Sends the key to the window itself and not to a button, so the window has to pass it on to
    // its current default button.
    static void pressReturn(QWidget *window)
    {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(window, &key);
    }

    // The starting point is a readable session with accessibility off, so the trust check gives
    // false until accessible is set.
    Watchable session = Watchable::readable;
    bool accessible = false;
    int enableCalls = 0;
    int switchOns = 0;
    platform::ObservationToken switchedOn;
    std::unique_ptr<ATActivationWindowController> controller;
};

} // namespace

TEST_F(ActivationWindow, TurningOnAccessibilityLeadsToTheSecondStep)
{
    ATActivationWindowController &c = make();
    c.showWindow();
    EXPECT_EQ(c.currentStep(), 1);
    EXPECT_TRUE(c._step1Text->text().contains(u"is off"_s)) << c._step1Text->text().toStdString();
    EXPECT_EQ(c._openPrefsButton->title(), u"Turn On Accessibility"_s);
    EXPECT_EQ(c.defaultButton(), c._openPrefsButton);

    // Coming back without a change: the first step stays, the preference untouched.
    becomeKey(c.window());
    EXPECT_EQ(c.currentStep(), 1);
    EXPECT_EQ(switchOns, 0);
    EXPECT_EQ(enableCalls, 0) << "only on the user's click";

    // Return presses the first step's button: the interface goes on, and auto-tracking with it.
    pressReturn(c.window());
    EXPECT_EQ(enableCalls, 1);
    EXPECT_EQ(c.currentStep(), 2);
    EXPECT_TRUE(prefs().autoTrackingEnabled());
    EXPECT_EQ(switchOns, 1);
    EXPECT_EQ(c.defaultButton(), c._doneButton);
    // Trust still holds at this second activation, so a window that wrote the preference each time
    // it became key would show up here.
    becomeKey(c.window());
    EXPECT_EQ(switchOns, 1) << "exactly once";

    // Return on the second step closes the window.
    pressReturn(c.window());
    EXPECT_FALSE(c.window()->isVisible());

    // Shown again: the first step, and with auto-tracking on nothing more happens.
    c.showWindow();
    EXPECT_EQ(c.currentStep(), 1);
    // Accessibility is on by now, so the button that read "Turn On Accessibility" at the first
    // showing has another title.
    EXPECT_EQ(c._openPrefsButton->title(), u"Check Again"_s);
    becomeKey(c.window());
    EXPECT_EQ(c.currentStep(), 1);
}

TEST_F(ActivationWindow, TrustFoundOnBecomingKeySwitchesAutoTrackingOn)
{
    ATActivationWindowController &c = make();
    c.showWindow();
    accessible = true; // switched on elsewhere, while the window was in the back
    becomeKey(c.window());
    EXPECT_EQ(c.currentStep(), 2);
    EXPECT_TRUE(prefs().autoTrackingEnabled());
    // The field was set directly, so zero calls shows that the window noticed the change without
    // switching anything on itself.
    EXPECT_EQ(enableCalls, 0);
}

TEST_F(ActivationWindow, SessionsThatCannotBeWatchedSaySoPlainly)
{
    session = Watchable::wayland;
    ATActivationWindowController &c = make();
    c.showWindow();
    EXPECT_TRUE(c._step1Text->text().contains(u"Wayland"_s));
    EXPECT_TRUE(c._step1Text->text().contains(u"X11 session"_s));
    EXPECT_EQ(c._openPrefsButton->title(), u"Close"_s);
    c._openPrefsButton->click();
    EXPECT_FALSE(c.window()->isVisible());
    EXPECT_EQ(enableCalls, 0);
    EXPECT_FALSE(prefs().autoTrackingEnabled());

    // The controller is the same one as before. The text can change from Wayland to the window
    // manager only if showWindow() asks for the session again.
    session = Watchable::noWindowManager;
    c.showWindow();
    EXPECT_TRUE(c._step1Text->text().contains(u"window manager"_s));
    c._openPrefsButton->click();
    EXPECT_EQ(c.currentStep(), 1);
    EXPECT_EQ(enableCalls, 0);
    EXPECT_FALSE(prefs().autoTrackingEnabled());
}

// The first step's button asks the session's accessibility bus to switch on: a real D-Bus call
// to org.a11y.Status, here answered by a stand-in for the accessibility bus launcher.
TEST(AccessibilityBus, IsSwitchedOnThroughItsStatusProperty)
{
    tikora::test::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    QDBusConnection app = bus.connect(QStringLiteral("app"));
    EXPECT_FALSE(platform::AccessibilityAccess::enableAccessibilityBus(app)) << "nobody to ask";

    // The arguments after the module name are the bus name to own, the object path and the main
    // interface of the mocked object.
    QProcess *launcher = bus.startProcess(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("org.a11y.Bus"),
             QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Status")},
            bus.environment());
    ASSERT_NE(launcher, nullptr);
    // The process starts before it owns its name, and a call sent too early would find no
    // receiver.
    ASSERT_TRUE(
            tikora::test::waitFor([&] { return bus.hasOwner(QStringLiteral("org.a11y.Bus")); }));
    QDBusMessage add = QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
            QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("AddProperty"));
    // AddProperty takes its value as a D-Bus variant. QDBusVariant gives the argument that type,
    // where a bare bool would be sent as a plain boolean and not match the method's signature.
    add << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled")
        << QVariant::fromValue(QDBusVariant(false));
    ASSERT_EQ(app.call(add).type(), QDBusMessage::ReplyMessage);

    // The property is read before and after the switch, so the test sees the stored value go from
    // false to true and does not rely on the return value alone.
    EXPECT_FALSE(platform::AccessibilityAccess::accessibilityBusEnabled(app));
    EXPECT_TRUE(platform::AccessibilityAccess::enableAccessibilityBus(app));
    EXPECT_TRUE(platform::AccessibilityAccess::accessibilityBusEnabled(app));
}
