#pragma once

#include "platform/Observation.h"

class Session;

// The timer engine: the only component that starts and stops running sessions. For now it
// holds the current session that live durations read.
class WDTimer : public platform::Observable
{
public:
    // Created on first use; needs the shared data provider in place.
    static WDTimer &shared();
    // Drops the shared instance (tests).
    static void resetShared();

    Session *currentSession() const { return m_currentSession; }
    void setCurrentSession(Session *session);

    Observable *observableValueForKey(std::string_view key) const override;

private:
    WDTimer() = default;
    Session *m_currentSession = nullptr;
};
