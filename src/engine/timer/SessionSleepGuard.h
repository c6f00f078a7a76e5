#pragma once

#include <QObject>

namespace platform {
class LoginManager;
}

// The machine going to sleep counts as the user leaving: while idle detection is on
// ("Prefs.userIdlingTimeout" above 0), a running session is paused at the moment the machine
// goes down, and saved before the login manager lets it go (it holds a sleep delay lock for
// that). With idle detection off the session runs on through sleep, as the user asked.
class SessionSleepGuard : public QObject
{
    Q_OBJECT
public:
    explicit SessionSleepGuard(platform::LoginManager &loginManager, QObject *parent = nullptr);

    void prepareForSleep(bool goingToSleep);
};
