#include "autotracking/ATActivationWindowController.h"

#include "engine/PrefsManager.h"
#include "engine/autotracking/AutoTrackingSwitch.h"
#include "platform/desktop/AccessibilityAccess.h"
#include "platform/desktop/WindowSystem.h"
#include "ui/LumoDarkButton.h"
#include "ui/Palette.h"

#include <QDBusConnection>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int activationWindowWidth = 520;
constexpr int activationWindowHeight = 300;

QLabel *label(const QString &text, QWidget *parent, bool heading)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    if (heading) {
        QFont font = l->font();
        font.setPixelSize(17);
        font.setWeight(QFont::DemiBold);
        l->setFont(font);
        Palette::setTextColor(l, Palette::paletteLabel());
    } else {
        Palette::setTextColor(l, Palette::paletteSecondaryLabel());
    }
    return l;
}

bool waylandSession()
{
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return true;
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland")
            || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// Where this desktop keeps the accessibility interface on for good, in a sentence.
QString desktopAccessibilityHowTo()
{
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP").toUpper();
    const auto is = [&](const char *name) {
        return desktop.split(u':').contains(QString::fromLatin1(name));
    };
    if (is("X-CINNAMON") || is("CINNAMON"))
        return ATActivationWindowController::tr(
                "On Cinnamon it stays on after you run \"gsettings set "
                "org.cinnamon.desktop.interface toolkit-accessibility true\" and log in again.");
    if (is("GNOME") || is("UNITY") || is("BUDGIE") || is("PANTHEON"))
        return ATActivationWindowController::tr(
                "On GNOME it stays on after you run \"gsettings set "
                "org.gnome.desktop.interface toolkit-accessibility true\" and log in again.");
    if (is("XFCE"))
        return ATActivationWindowController::tr(
                "On Xfce it stays on after you tick \"Enable assistive technologies\" in "
                "Settings, Accessibility, and log in again.");
    if (is("MATE"))
        return ATActivationWindowController::tr(
                "On MATE it stays on after you tick \"Enable assistive technologies\" in "
                "Preferences, Assistive Technologies, and log in again.");
    return ATActivationWindowController::tr(
            "The interface comes with the at-spi2-core package; where it is missing, install it "
            "and log in again.");
}

} // namespace

ATActivationWindowController::Environment ATActivationWindowController::desktopEnvironment()
{
    Environment environment;
    environment.session = [] {
        if (platform::WindowSystem::windowManager())
            return Session::readable;
        return waylandSession() ? Session::wayland : Session::noWindowManager;
    };
    environment.accessibilityEnabled = [] {
        return platform::AccessibilityAccess::accessibilityBusEnabled(
                QDBusConnection::sessionBus());
    };
    environment.enableAccessibility = [] {
        return platform::AccessibilityAccess::enableAccessibilityBus(QDBusConnection::sessionBus());
    };
    return environment;
}

ATActivationWindowController::ATActivationWindowController(QObject *parent)
    : ATActivationWindowController(desktopEnvironment(), parent)
{ }

ATActivationWindowController::ATActivationWindowController(Environment environment, QObject *parent)
    : QObject(parent), m_environment(std::move(environment))
{ }

ATActivationWindowController::~ATActivationWindowController()
{
    if (m_window) {
        m_window->removeEventFilter(this);
        delete m_window;
    }
}

QWidget *ATActivationWindowController::window()
{
    if (m_window)
        return m_window;
    m_window = new QWidget;
    m_window->setObjectName(QStringLiteral("ATActivationWindow"));
    m_window->setWindowTitle(tr("Activate Auto-tracking"));
    m_window->resize(activationWindowWidth, activationWindowHeight);
    auto *outer = new QVBoxLayout(m_window);
    outer->setContentsMargins(0, 0, 0, 0);
    _tabView = new QStackedWidget(m_window);
    outer->addWidget(_tabView);

    const auto step = [this](QLabel *&title, QLabel *&text, LumoDarkButton *&button) {
        auto *page = new QWidget(_tabView);
        auto *column = new QVBoxLayout(page);
        column->setContentsMargins(32, 28, 32, 24);
        column->setSpacing(12);
        title = label(QString(), page, true);
        text = label(QString(), page, false);
        column->addWidget(title);
        column->addWidget(text);
        column->addStretch(1);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch(1);
        button = new LumoDarkButton(page);
        button->awakeFromNib();
        button->setFixedHeight(28);
        button->setMinimumWidth(180);
        buttons->addWidget(button);
        column->addLayout(buttons);
        _tabView->addWidget(page);
    };
    QLabel *doneTitle = nullptr;
    QLabel *doneText = nullptr;
    step(_step1Title, _step1Text, _openPrefsButton);
    step(doneTitle, doneText, _doneButton);
    _openPrefsButton->setObjectName(QStringLiteral("OpenPrefsButton"));
    _doneButton->setObjectName(QStringLiteral("DoneButton"));
    doneTitle->setText(tr("Auto-tracking is on"));
    doneText->setText(tr("Tikora now starts and pauses the timer by the rules of your tasks. "
                         "Open a task's rules from the button beside its name in the timer "
                         "window."));
    _doneButton->setTitle(tr("Done"));
    connect(_openPrefsButton, &QAbstractButton::clicked, this,
            [this] { onOpenPrefsButtonClicked(); });
    connect(_doneButton, &QAbstractButton::clicked, this, [this] { onDoneButtonClicked(); });
    windowDidLoad();
    return m_window;
}

void ATActivationWindowController::windowDidLoad()
{
    m_window->installEventFilter(this);
    m_defaultButton = _openPrefsButton;
    updateStep1();
    checkAccessibilityTrust();
}

void ATActivationWindowController::updateStep1()
{
    const Session session = m_environment.session ? m_environment.session() : Session::readable;
    _step1Title->setText(tr("Let Tikora see what you work on"));
    switch (session) {
    case Session::readable: {
        const bool accessible
                = m_environment.accessibilityEnabled && m_environment.accessibilityEnabled();
        QString text = tr("Auto-tracking reads which application is in front and the titles "
                          "of its windows. Documents and web addresses come from the desktop's "
                          "accessibility interface.");
        text += QStringLiteral("\n\n");
        if (accessible) {
            text += tr("The accessibility interface is on in this session. Applications that "
                       "were open before it went on show their documents and addresses once "
                       "they are started again.");
        } else {
            text += m_enableFailed
                    ? tr("The accessibility interface is off in this session, and it could not "
                         "be turned on from here.")
                    : tr("The accessibility interface is off in this session. Turn it on to "
                         "let auto-tracking follow documents and web sites.");
            text += u' ';
            text += desktopAccessibilityHowTo();
        }
        _step1Text->setText(text);
        _openPrefsButton->setTitle(accessible ? tr("Check Again") : tr("Turn On Accessibility"));
        break;
    }
    case Session::wayland:
        _step1Text->setText(
                tr("This is a Wayland session, and Wayland does not let one application "
                   "watch the windows of another, so auto-tracking cannot work here.\n\nTo "
                   "use auto-tracking, log out and choose an X11 session on the login screen "
                   "(for example \"GNOME on Xorg\")."));
        _openPrefsButton->setTitle(tr("Close"));
        break;
    case Session::noWindowManager:
        _step1Text->setText(tr("Auto-tracking follows the windows of other applications, which "
                               "takes an X11 session with a window manager. None answers in "
                               "this session."));
        _openPrefsButton->setTitle(tr("Check Again"));
        break;
    }
}

void ATActivationWindowController::showWindow()
{
    QWidget *shown = window();
    showStep1();
    shown->show();
    shown->raise();
    shown->activateWindow();
}

void ATActivationWindowController::close()
{
    if (m_window)
        m_window->close();
}

int ATActivationWindowController::currentStep() const
{
    return _tabView ? _tabView->currentIndex() + 1 : 0;
}

LumoDarkButton *ATActivationWindowController::defaultButton() const
{
    return m_defaultButton;
}

void ATActivationWindowController::showStep1()
{
    window();
    updateStep1();
    _tabView->setCurrentIndex(0);
    m_defaultButton = _openPrefsButton;
    _openPrefsButton->setFocus();
}

void ATActivationWindowController::showStep2()
{
    window();
    _tabView->setCurrentIndex(1);
    m_defaultButton = _doneButton;
    _doneButton->setFocus();
}

void ATActivationWindowController::checkAccessibilityTrust()
{
    if (AutoTrackingSwitch::accessibilityAccessGranted()
        && !PrefsManager::shared().autoTrackingEnabled()) {
        PrefsManager::shared().setAutoTrackingEnabled(true);
        showStep2();
    }
}

void ATActivationWindowController::onOpenPrefsButtonClicked()
{
    const Session session = m_environment.session ? m_environment.session() : Session::readable;
    if (session == Session::wayland) {
        close();
        return;
    }
    bool turnedOn = false;
    if (session == Session::readable && m_environment.accessibilityEnabled
        && !m_environment.accessibilityEnabled() && m_environment.enableAccessibility) {
        turnedOn = m_environment.enableAccessibility();
        m_enableFailed = !turnedOn;
    }
    updateStep1();
    checkAccessibilityTrust();
    // Auto-tracking was on already (the window switches it on as it opens where applications
    // can be watched) and now reads documents too: nothing is left to do here.
    if (turnedOn && currentStep() == 1 && AutoTrackingSwitch::accessibilityAccessGranted()
        && PrefsManager::shared().autoTrackingEnabled())
        showStep2();
}

void ATActivationWindowController::onDoneButtonClicked()
{
    close();
}

bool ATActivationWindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::WindowActivate) {
            checkAccessibilityTrust();
        } else if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && m_defaultButton) {
                m_defaultButton->click();
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
