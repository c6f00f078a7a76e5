/*
 * Gives Qt D-Bus the marshalling for the nested state map.
 */
#include "activityservice/shared/AppStateDictionaries.h"

#include <QDBusMetaType>

void registerActivityServiceTypes()
{
    qDBusRegisterMetaType<AppStateDictionaries>();
}
