#pragma once

#include "model/ManagedObjectContextChangeEntities.h"

#include <QMetaType>
#include <QString>

// What kinds of objects one save inserted, updated and deleted: the value of the change notice
// that a data provider posts after each save of its context.
struct ManagedObjectContextChanges
{
    // The notice, posted on the default notification centre with no sender; its user info holds
    // the changes under changesKey.
    static inline const QString didChangeNotification
            = QStringLiteral("WDManagedObjectContextDidChange");
    static inline const QString changesKey = QStringLiteral("changes");

    ManagedObjectContextChangeEntities inserts;
    ManagedObjectContextChangeEntities updates;
    ManagedObjectContextChangeEntities deletes;

    friend bool operator==(const ManagedObjectContextChanges &, const ManagedObjectContextChanges &)
            = default;
};

Q_DECLARE_METATYPE(ManagedObjectContextChanges)
