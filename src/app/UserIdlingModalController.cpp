/*
 * Arms an idle tracker while the timer runs and turns a detected idle period into a prompt whose
 * answer is applied to the timer. updateTracking() decides whether the tracker runs; it is called
 * at set-up, on a changed timeout, on a changed timer state and when the prompt closes with
 * _shouldResumeTrackingOnClose set. Detection stores the idle start in _idlingSinceDate, which the
 * texts and the answer both read. The window's close event reaches windowWillClose() through the
 * event filter, and that clears the date and gives the tray item its clicks back.
 */
#include "app/UserIdlingModalController.h"

#include "app/AppDelegate.h"
#include "engine/AppAnalytics.h"
#include "engine/PrefsManager.h"
#include "engine/timer/UserInputTracker.h"
#include "engine/timer/WDTimer.h"
#include "model/DateHelper.h"
#include "model/Session.h"
#include "platform/Locale.h"
#include "platform/NotificationCenter.h"
#include "platform/Observation.h"
#include "platform/TimeZone.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/IdleTimeSource.h"
#include "ui/Fonts.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

Q_LOGGING_CATEGORY(lcIdle, "tikora.app.idle")

std::unique_ptr<platform::IdleTimeSource>
sourceOrDefault(std::unique_ptr<platform::IdleTimeSource> source)
{
    if (source)
        return source;
    return platform::IdleTimeSource::create(platform::IdleTimeSource::Input::ExceptLoneModifiers);
}

} // namespace

UserIdlingModalController::UserIdlingModalController(
        std::unique_ptr<platform::IdleTimeSource> source, QObject *parent)
    : BaseWindowController(parent)
{
    // The tracker starts with the stored timeout, so the first updateTracking() finds no
    // difference to apply and just decides whether to arm it.
    _userInputTracker = std::make_unique<UserInputTracker>(
            PrefsManager::shared().userIdlingTimeout(), sourceOrDefault(std::move(source)));
    setUp();
}

UserIdlingModalController::~UserIdlingModalController()
{
    // The observers go first: a notification arriving during the teardown could otherwise arm the
    // tracker again through updateTracking().
    m_observations.clear();
    _userInputTracker->stopTracking();
    _userInputTracker->invalidateTimer();
}

// Run by the constructor. Another call would add a second pair of observers, and each change would
// then be handled twice.
void UserIdlingModalController::setUp()
{
    m_observations.push_back(
            platform::observe(PrefsManager::shared(), "userIdlingTimeout",
                              [this](const platform::ObservedChange &) { updateTracking(); }));
    m_observations.push_back(platform::NotificationCenter::defaultCenter().addObserver(
            WDTimer::NotificationName::stateChanged, nullptr,
            [this](const platform::Notification &) {
                updateTracking();
                // The prompt never stays up over a stopped timer.
                if (!WDTimer::shared().isRunning())
                    close();
            }));
    // Set before updateTracking(), which may arm the tracker, so that a detected idle period has a
    // receiver from the start.
    _userInputTracker->delegate = this;
    updateTracking();
}

// Can be called at any time and repeatedly; the outcome depends on the timeout, the availability
// of idle time and the timer's state at that moment. startTracking() may therefore be called on a
// tracker that is already armed.
void UserIdlingModalController::updateTracking()
{
    UserInputTracker &tracker = *_userInputTracker;
    const double timeout = PrefsManager::shared().userIdlingTimeout();
    if (timeout != tracker.timeout) {
        tracker.timeout = timeout;
        // An armed tracker is restarted to pick up the new timeout: going from 300 to 600 seconds
        // while the timer runs stops it, drops its timer and starts it with 600. A change to 0
        // also passes here, but then fails the check below and ends stopped.
        if (tracker.isArmed()) {
            tracker.stopTracking();
            tracker.invalidateTimer();
            tracker.startTracking();
        }
    }
    // Where idle time cannot be read the tracker stays off: it would only ever poll in vain.
    if (timeout > 0 && tracker.availability().isAvailable() && WDTimer::shared().isRunning()) {
        tracker.startTracking();
        return;
    }
    tracker.stopTracking();
    tracker.invalidateTimer();
}

std::unique_ptr<QWidget> UserIdlingModalController::loadWindow()
{
    auto window = std::make_unique<QWidget>(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
    window->setObjectName(QStringLiteral("UserIdlingModal"));
    window->setWindowTitle(QStringLiteral("Tikora"));
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(10);

    _titleLabel = new QLabel(window.get());
    _titleLabel->setFont(Fonts::systemFont(13, QFont::Bold));
    _titleLabel->setWordWrap(true);
    _titleLabel->setMinimumWidth(340);
    layout->addWidget(_titleLabel);
    layout->addSpacing(4);

    m_options = new QButtonGroup(window.get());
    const auto addOption = [&](UserIdlingAction option, const QString &title) {
        auto *button = new QRadioButton(title, window.get());
        // The button's id in the group is the enum's value, which is also the number stored in the
        // defaults; selectOption() and optionSelected() convert between them without a table.
        m_options->addButton(button, int(option));
        // clicked comes from a click and not from setChecked(), so selectOption() can move the
        // check without storing the answer again.
        connect(button, &QRadioButton::clicked, this, [this, button] { optionSelected(button); });
        layout->addWidget(button);
        return button;
    };
    _keepRunningOption = addOption(UserIdlingAction::keepRunning, tr("Keep the timer running"));
    // The two stop options have no text yet because it contains the idle start; updateTexts()
    // fills it in before the prompt is shown.
    _stopOption = addOption(UserIdlingAction::stop, QString());
    _stopAndStartOption = addOption(UserIdlingAction::stopAndStart, QString());

    layout->addSpacing(8);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_dismissButton = new QPushButton(tr("Dismiss"), window.get());
    connect(m_dismissButton, &QPushButton::clicked, this, &UserIdlingModalController::dismiss);
    buttons->addWidget(m_dismissButton);
    m_okButton = new QPushButton(tr("OK"), window.get());
    m_okButton->setDefault(true);
    connect(m_okButton, &QPushButton::clicked, this,
            &UserIdlingModalController::applySelectedAction);
    buttons->addWidget(m_okButton);
    layout->addLayout(buttons);
    return window;
}

void UserIdlingModalController::windowDidLoad()
{
    // The filter catches the close event whether it comes from a button of the prompt or from the
    // window's frame, so the clean-up does not depend on how the prompt was left.
    window()->installEventFilter(this);
    restoreSelectedOption();
}

bool UserIdlingModalController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window() && event->type() == QEvent::Close)
        windowWillClose();
    return BaseWindowController::eventFilter(watched, event);
}

void UserIdlingModalController::restoreSelectedOption()
{
    const qint64 stored = platform::UserDefaults::standard().integerForKey(selectedActionKey);
    // A stored number outside 0 to 2 leaves the buttons as they are; with none checked,
    // checkedOption() answers keepRunning.
    if (stored >= 0 && stored <= 2)
        selectOption(UserIdlingAction(stored));
}

void UserIdlingModalController::selectOption(UserIdlingAction option)
{
    // Called for its effect: it loads the window if needed, and m_options exists only after that.
    window();
    // The group is exclusive, so unchecking its checked button has no effect; it is checking the
    // wanted one that releases the other.
    for (QAbstractButton *button : m_options->buttons())
        button->setChecked(m_options->id(button) == int(option));
}

void UserIdlingModalController::optionSelected(QObject *sender)
{
    auto *button = qobject_cast<QAbstractButton *>(sender);
    if (!button)
        return;
    // id() is -1 for a button outside the group, which falls back to keepRunning. The choice is
    // stored at the click, so it is remembered even if the prompt is then dismissed.
    const int tag = m_options->id(button);
    const UserIdlingAction option
            = tag >= 0 && tag < 3 ? UserIdlingAction(tag) : UserIdlingAction::keepRunning;
    selectOption(option);
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.setValue(selectedActionKey, int(option));
    defaults.synchronize();
}

UserIdlingAction UserIdlingModalController::checkedOption() const
{
    if (_stopOption && _stopOption->isChecked())
        return UserIdlingAction::stop;
    if (_stopAndStartOption && _stopAndStartOption->isChecked())
        return UserIdlingAction::stopAndStart;
    return UserIdlingAction::keepRunning;
}

void UserIdlingModalController::applySelectedAction()
{
    if (!_idlingSinceDate)
        return;
    // A copy is needed: pausing closes the prompt by way of the state notification, and
    // windowWillClose() resets _idlingSinceDate while this method is still running.
    const platform::Date idleStart = *_idlingSinceDate;
    WDTimer &timer = WDTimer::shared();
    switch (checkedOption()) {
    case UserIdlingAction::keepRunning:
        _shouldResumeTrackingOnClose = true;
        break;
    case UserIdlingAction::stop:
        // Closing comes after: the pause's "StateChanged" closes the prompt first.
        _shouldResumeTrackingOnClose = false;
        // With an idle start of 14:05 and OK pressed at 14:30, the session is stopped as of 14:05
        // and the 25 minutes away are not counted.
        timer.pauseSession(idleStart, false);
        break;
    case UserIdlingAction::stopAndStart: {
        // The task is read before the pause, so starting anew does not depend on what
        // currentSession() returns afterwards. With no session or no task, this option only stops
        // the timer.
        Session *session = timer.currentSession();
        Task *task = session ? session->task() : nullptr;
        // Set before the pause, since the prompt closes during it and windowWillClose() reads the
        // flag then. Once the timer runs again, its state notification arms the tracker.
        _shouldResumeTrackingOnClose = false;
        timer.pauseSession(idleStart, false);
        if (task)
            timer.requestStart(task, platform::Date::now());
        break;
    }
    }
    close();
}

void UserIdlingModalController::dismiss()
{
    _shouldResumeTrackingOnClose = true;
    close();
}

void UserIdlingModalController::updateTexts()
{
    if (!_idlingSinceDate || !_titleLabel)
        return;
    const QString time = DateHelper::styleFormattedString(
            *_idlingSinceDate, platform::DateFormatter::Style::None,
            platform::DateFormatter::Style::Short, false, platform::TimeZone::current(),
            platform::Locale::current());
    _titleLabel->setText(
            tr("It looks like you've been idle since %1.\nWhat should Tikora do?").arg(time));
    _stopOption->setText(tr("Stop timer at %1").arg(time));
    _stopAndStartOption->setText(tr("Stop timer at %1 and start a new timer").arg(time));
}

void UserIdlingModalController::userInputTrackerDidDetectIdle(platform::Date lastActivity)
{
    // Loading comes first because updateTexts() does nothing until the labels exist.
    QWidget *shown = window();
    if (!shown) {
        AppAnalytics::trackUnexpectedError(QStringLiteral("UserIdlingModalController"),
                                           QStringLiteral("onUserBeingIdle"),
                                           QStringLiteral("Window not loaded"));
        return;
    }
    _idlingSinceDate = lastActivity;
    updateTexts();
    // Set anew for each prompt: an earlier stop answer left it false, and closing from the
    // window's frame sets nothing itself.
    _shouldResumeTrackingOnClose = true;
    setStatusItemEnabled(false);
    // Resized after the texts are set, as their length varies with the time format and the
    // language.
    shown->adjustSize();
    showWindow();
    qCInfo(lcIdle) << "idle prompt shown";
}

void UserIdlingModalController::windowWillClose()
{
    setStatusItemEnabled(true);
    // Without a date applySelectedAction() returns at once, so an answer counts only while its
    // prompt is up.
    _idlingSinceDate.reset();
    if (_shouldResumeTrackingOnClose)
        updateTracking();
}

void UserIdlingModalController::setStatusItemEnabled(bool enabled)
{
    // An installed enabler replaces the application delegate entirely; with neither of them the
    // call does nothing.
    if (m_statusItemEnabler) {
        m_statusItemEnabler(enabled);
        return;
    }
    if (AppDelegate *delegate = AppDelegate::shared())
        delegate->setStatusBarItemEnabled(enabled);
}

bool UserIdlingModalController::isShown()
{
    // The loaded check comes first so that merely asking does not build the window.
    return isWindowLoaded() && window()->isVisible();
}

QLabel *UserIdlingModalController::titleLabel()
{
    window();
    return _titleLabel;
}

QRadioButton *UserIdlingModalController::optionButton(UserIdlingAction option)
{
    window();
    switch (option) {
    case UserIdlingAction::keepRunning:
        return _keepRunningOption;
    case UserIdlingAction::stop:
        return _stopOption;
    case UserIdlingAction::stopAndStart:
        return _stopAndStartOption;
    }
    return nullptr;
}

QPushButton *UserIdlingModalController::okButton()
{
    window();
    return m_okButton;
}

QPushButton *UserIdlingModalController::dismissButton()
{
    window();
    return m_dismissButton;
}
