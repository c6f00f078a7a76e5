#pragma once

#include <QString>

// The names under which the activity service is found on the session bus.
namespace activityservice {

// The bus name the service owns; D-Bus activation starts the service when a call arrives for it.
inline QString serviceName()
{
    return QStringLiteral("com.tikora-activity-service");
}

inline QString objectPath()
{
    return QStringLiteral("/com/tikora/ActivityService");
}

inline QString interfaceName()
{
    return QStringLiteral("com.tikora.ActivityService");
}

} // namespace activityservice
