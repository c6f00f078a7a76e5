#pragma once

#include "engine/timer/UserInputTrackerDelegate.h"
#include "platform/Date.h"
#include "platform/ObservationToken.h"
#include "platform/desktop/IdleTimeSource.h"
#include "ui/BaseWindowController.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;
class UserInputTracker;

// What to do with the time the user was away.
enum class UserIdlingAction { keepRunning = 0, stop = 1, stopAndStart = 2 };

// The idle prompt. While a session runs and "Prefs.userIdlingTimeout" is above 0 it keeps an idle
// tracker armed; when the user has been idle past the timeout it comes up over every normal
// window and asks what to do with the time since the last input: keep the timer running, stop it
// at the idle start, or stop it there and start a new session on the same task now. The last
// answer chosen is kept under "WDUserIdlingActionSelected". While it is up the tray item takes no
// clicks; the prompt never stays up over a stopped timer.
//
// Where idle time cannot be read (a Wayland session) the tracker is never armed: the log and the
// Tracking pane say why, once.
class UserIdlingModalController : public BaseWindowController, public UserInputTrackerDelegate
{
    Q_OBJECT
public:
    static inline const QString selectedActionKey = QStringLiteral("WDUserIdlingActionSelected");
    // Turns the tray item's clicks on or off while the prompt is up.
    using StatusItemEnabler = std::function<void(bool)>;

    // The tracker reads `source`; by default the session's raw input (a modifier key alone is no
    // activity).
    explicit UserIdlingModalController(std::unique_ptr<platform::IdleTimeSource> source = {},
                                       QObject *parent = nullptr);
    ~UserIdlingModalController() override;

    // By default the application delegate's tray item.
    void setStatusItemEnabler(StatusItemEnabler enabler)
    {
        m_statusItemEnabler = std::move(enabler);
    }

    void setUp();
    void restoreSelectedOption();
    void selectOption(UserIdlingAction option);
    void updateTracking();
    // The option buttons' action.
    void optionSelected(QObject *sender);
    // The confirming button's action.
    void applySelectedAction();
    // The dismissing button's action: the timer keeps running.
    void dismiss();
    void updateTexts();
    void userInputTrackerDidDetectIdle(platform::Date lastActivity) override;
    void windowWillClose();

    // For owners and tests.
    UserInputTracker &tracker() const { return *_userInputTracker; }
    std::optional<platform::Date> idlingSinceDate() const { return _idlingSinceDate; }
    bool isShown();
    QLabel *titleLabel();
    QRadioButton *optionButton(UserIdlingAction option);
    QPushButton *okButton();
    QPushButton *dismissButton();

protected:
    std::unique_ptr<QWidget> loadWindow() override;
    void windowDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    UserIdlingAction checkedOption() const;
    void setStatusItemEnabled(bool enabled);

    std::unique_ptr<UserInputTracker> _userInputTracker;
    bool _shouldResumeTrackingOnClose = true;
    std::optional<platform::Date> _idlingSinceDate;
    QLabel *_titleLabel = nullptr;
    QRadioButton *_keepRunningOption = nullptr;
    QRadioButton *_stopOption = nullptr;
    QRadioButton *_stopAndStartOption = nullptr;
    QButtonGroup *m_options = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_dismissButton = nullptr;
    std::vector<platform::ObservationToken> m_observations;
    StatusItemEnabler m_statusItemEnabler;
};
