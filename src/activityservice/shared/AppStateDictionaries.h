#pragma once

#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

// The reply of getStates: app-state dictionaries keyed by bundle identifier (D-Bus a{sa{sv}}).
using AppStateDictionaries = QMap<QString, QVariantMap>;

// Registers the D-Bus types of the activity service's interface. Call once before the first call
// or reply (both sides do; repeating it is harmless).
void registerActivityServiceTypes();
