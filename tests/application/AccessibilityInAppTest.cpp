// The way to the desktop's accessibility interface in the launched application, on an X server
// of its own with openbox (other applications and their titles can be watched) and a session
// bus whose accessibility bus starts switched off, as on many desktops: documents and web sites
// cannot be read, and every place that speaks of auto-tracking leads the user to turn it on.
#include "InAppFixture.h"

#include "platform/desktop/DBusCalls.h"
#include "platform/desktop/XServer.h"

#include "app/WindowController.h"
#include "autotracking/ATActivationWindowController.h"
#include "autotracking/ATRulesWindowController.h"
#include "autotracking/AutoTrackingPrefsViewController.h"
#include "autotracking/RuleSetBlockingViewController.h"
#include "engine/PrefsManager.h"
#include "engine/autotracking/AutoTrackingSwitch.h"
#include "model/CoreDataManager.h"
#include "model/Rule.h"
#include "model/RuleSet.h"
#include "model/Task.h"
#include "platform/Clock.h"
#include "platform/desktop/AccessibilityAccess.h"
#include "platform/store/Context.h"
#include "support/PrivateBus.h"
#include "ui/LumoDarkButton.h"
#include "ui/LumoSwitch.h"
#include "ui/TabViewController.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QToolButton>

#include <memory>

using namespace tikora::test;
using platform::Date;

namespace {

const QString a11yService = QStringLiteral("org.a11y.Bus");

QWidget *shownWindow(const QString &objectName)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == objectName && window->isVisible())
            return window;
    }
    return nullptr;
}

// Switches the accessibility bus of this process's session bus, as the desktop's setting does.
bool setAccessibility(bool on)
{
    QDBusMessage set = QDBusMessage::createMethodCall(
            a11yService, QStringLiteral("/org/a11y/bus"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    set << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled")
        << QVariant::fromValue(QDBusVariant(on));
    return QDBusConnection::sessionBus().call(set).type() == QDBusMessage::ReplyMessage;
}

bool accessibilityOn()
{
    return platform::AccessibilityAccess::accessibilityBusEnabled(QDBusConnection::sessionBus());
}

class AccessibilityInApp : public InAppFixture
{
protected:
    void TearDown() override
    {
        InAppFixture::TearDown();
        a11yBus.reset();
    }

    // In the parent: a session bus with the desktop's accessibility bus launcher on it, which
    // starts switched off (settings in memory, so off by default).
    QString startAccessibilityBus()
    {
        a11yBus = std::make_unique<PrivateBus>();
        if (!a11yBus->isRunning())
            return QString();
        QProcessEnvironment environment = a11yBus->environment();
        environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
        environment.remove(QStringLiteral("DISPLAY"));
        if (!a11yBus->startProcess(QStringLiteral("/usr/libexec/at-spi-bus-launcher"), {},
                                   environment))
            return QString();
        if (!waitFor([&] { return a11yBus->hasOwner(a11yService); }))
            return QString();
        return a11yBus->address();
    }

    Task *makeTaskWithWebsiteRule(const char *name)
    {
        platform::store::Context &store = context();
        auto *task = store.insert<Task>();
        task->setName(QString::fromUtf8(name));
        auto *set = store.insert<RuleSet>();
        set->setTask(task);
        set->setActive(true);
        auto *rule = store.insert<Rule>();
        rule->setTypeValue(std::int16_t(RuleType::website));
        rule->setWebsiteUrl(QStringLiteral("https://tracker.example.org"));
        rule->setActive(true);
        rule->setSet(set);
        delegate->coreDataManager()->saveChanges();
        return task;
    }

    std::unique_ptr<PrivateBus> a11yBus;
    platform::ManualClock clock{Date(1709643600.0)};
};

} // namespace

TEST_F(AccessibilityInApp, EveryWayIntoAutoTrackingLeadsToTurningAccessibilityOn)
{
    if (!XServer::isChild()) {
        ASSERT_TRUE(QFile::exists(QStringLiteral("/usr/libexec/at-spi-bus-launcher")))
                << "needs at-spi2-core (scripts/deps)";
        const QString address = startAccessibilityBus();
        ASSERT_FALSE(address.isEmpty()) << "the accessibility bus did not start";
        TIKORA_RUN_ON_X_SERVER({.windowManager = true, .sessionBusAddress = address});
    }
    // A window manager answers; the accessibility bus is there, and off.
    ASSERT_TRUE(AutoTrackingSwitch::accessibilityAccessGranted());
    ASSERT_TRUE(QDBusConnection::sessionBus().interface()->isServiceRegistered(a11yService));
    ASSERT_FALSE(accessibilityOn());
    // The activity service stays out of this: a monitor that only counts.
    int state = AutoTrackingSwitch::off;
    const ScopedHook monitor(&AutoTrackingSwitch::installMonitor,
                             {[&] { return state; },
                              [&] { state = AutoTrackingSwitch::monitoring; },
                              [&] { state = AutoTrackingSwitch::off; }});
    launch();
    Task *task = makeTaskWithWebsiteRule("Tracker");

    // The rules window, auto-tracking off: the switch, and beside it the way to accessibility.
    delegate->showRulesWindow(task);
    ATRulesWindowController *rules = delegate->rulesWindowController(task);
    ASSERT_NE(rules, nullptr);
    RuleSetBlockingViewController *blocking = rules->blockingViewController();
    ASSERT_NE(blocking, nullptr);
    EXPECT_TRUE(blocking->_switch->isVisibleTo(blocking));
    EXPECT_FALSE(blocking->_activateButton->isVisibleTo(blocking));
    EXPECT_TRUE(blocking->_accessibilityButton->isVisibleTo(blocking));
    EXPECT_EQ(blocking->_accessibilityButton->title(), QStringLiteral("Turn On Accessibility"));
    rules->close();

    // The Auto-tracking pane: the same, and a note that says what goes unseen.
    delegate->openPreferencesWindow();
    TabViewController *tabs = delegate->windowController()->tabViewController();
    auto *pane = qobject_cast<AutoTrackingPrefsViewController *>(
            tabs->tabViewItems()[2].viewController.data());
    ASSERT_NE(pane, nullptr);
    tabs->tabButton(2)->click();
    clock.advance(0.3);
    ASSERT_TRUE(waitFor([&] { return tabs->visiblePane() == pane && pane->isVisible(); }));
    EXPECT_EQ(pane->state(), ATStatus::accessibilityActivated);
    EXPECT_TRUE(pane->_switch->isVisible());
    EXPECT_TRUE(pane->_accessibilityButton->isVisible());
    EXPECT_TRUE(pane->_statusNote->text().contains(QStringLiteral("go unseen")))
            << pane->_statusNote->text().toStdString();

    // It opens the activation window, whose first step turns the interface on.
    pane->_accessibilityButton->click();
    ASSERT_TRUE(waitFor([] { return shownWindow(QStringLiteral("ATActivationWindow")); }));
    ATActivationWindowController *activation = delegate->_atActivationWindowController();
    EXPECT_EQ(activation->currentStep(), 1);
    EXPECT_EQ(activation->_openPrefsButton->title(), QStringLiteral("Turn On Accessibility"));
    EXPECT_TRUE(activation->_step1Text->text().contains(QStringLiteral("log in again")))
            << "what to do on this desktop: " << activation->_step1Text->text().toStdString();
    activation->_openPrefsButton->click();
    EXPECT_TRUE(accessibilityOn());
    EXPECT_EQ(activation->currentStep(), 2);
    EXPECT_TRUE(PrefsManager::shared().autoTrackingEnabled());
    activation->_doneButton->click();

    // Back in the preferences: the switch stands on, and nothing is missing any more.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(pane, &activate);
    EXPECT_EQ(pane->state(), ATStatus::on);
    EXPECT_FALSE(pane->_accessibilityButton->isVisible());
    EXPECT_FALSE(pane->_statusNote->text().contains(QStringLiteral("go unseen")));

    // The interface goes off again while auto-tracking is on: its rules name a web site, so the
    // next activation says so, once, and offers to turn it back on. Auto-tracking stays on.
    ASSERT_TRUE(setAccessibility(false));
    ASSERT_TRUE(waitFor([] { return !accessibilityOn(); }));
    std::optional<bool> answer;
    QObject::connect(delegate.get(), &AppDelegate::accessibilityAlertAnswered,
                     [&](bool start) { answer = start; });
    delegate->applicationDidBecomeActive();
    auto *alert = qobject_cast<QMessageBox *>(shownWindow(QStringLiteral("AccessibilityAlert")));
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(PrefsManager::shared().autoTrackingEnabled());
    EXPECT_EQ(state, AutoTrackingSwitch::monitoring);
    QAbstractButton *turnOn = nullptr;
    for (QAbstractButton *button : alert->buttons())
        if (button->text() == QStringLiteral("Turn On Accessibility"))
            turnOn = button;
    ASSERT_NE(turnOn, nullptr);
    turnOn->click();
    ASSERT_TRUE(waitFor([&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer);
    ASSERT_TRUE(waitFor([] { return shownWindow(QStringLiteral("ATActivationWindow")); }));
    EXPECT_EQ(activation->_openPrefsButton->title(), QStringLiteral("Turn On Accessibility"));
    delegate->applicationDidBecomeActive();
    EXPECT_EQ(shownWindow(QStringLiteral("AccessibilityAlert")), nullptr) << "told once";
}
