/*
 * Passes each bus call on to the exporter, which holds the menu state, and turns the outcome into
 * a D-Bus reply. The exporter reports an unknown item through an empty optional or false. The
 * single-item calls answer that with an error reply, while the group calls collect the failed ids
 * or, for properties, leave them out. In the other direction, the exporter's change signals are
 * relayed as signals of the bus interface.
 */
#include "platform/desktop/DBusMenuAdaptor.h"

#include "platform/desktop/DBusMenuExporter.h"

#include <QGuiApplication>

namespace platform {

// The exporter is also the QObject parent, so it owns the adaptor, and Qt finds the adaptor there
// when the object is registered.
DBusMenuAdaptor::DBusMenuAdaptor(DBusMenuExporter *exporter)
    : QDBusAbstractAdaptor(exporter), m_exporter(exporter)
{
    // Signal to signal: Qt sends an adaptor's own signals out on the bus, so emitting on the
    // exporter is enough to reach the host.
    connect(exporter, &DBusMenuExporter::layoutUpdated, this, &DBusMenuAdaptor::LayoutUpdated);
    connect(exporter, &DBusMenuExporter::itemsPropertiesUpdated, this,
            &DBusMenuAdaptor::ItemsPropertiesUpdated);
}

QString DBusMenuAdaptor::textDirection() const
{
    return QGuiApplication::layoutDirection() == Qt::RightToLeft ? QStringLiteral("rtl")
                                                                 : QStringLiteral("ltr");
}

// After sendErrorReply() Qt sends no normal reply, so what the calling slot returns afterwards is
// dropped.
void DBusMenuAdaptor::replyUnknownItem(int id)
{
    // Without a bus call in progress there is no message to answer.
    if (m_exporter->calledFromDBus())
        m_exporter->sendErrorReply(QDBusError::InvalidArgs,
                                   QStringLiteral("No menu item with id %1").arg(id));
}

uint DBusMenuAdaptor::GetLayout(int parentId, int recursionDepth, const QStringList &propertyNames,
                                DBusMenuLayoutItem &layout)
{
    const std::optional<DBusMenuLayoutItem> found
            = m_exporter->layout(parentId, recursionDepth, propertyNames);
    // An unknown parent leaves `layout` as it came in; the error reply has already answered the
    // call.
    if (!found)
        replyUnknownItem(parentId);
    else
        layout = *found;
    return m_exporter->revision();
}

DBusMenuItemList DBusMenuAdaptor::GetGroupProperties(const QList<int> &ids,
                                                     const QStringList &propertyNames)
{
    return m_exporter->groupProperties(ids, propertyNames);
}

QDBusVariant DBusMenuAdaptor::GetProperty(int id, const QString &name)
{
    // Two kinds of absence: an empty optional means the id is unknown, an invalid QVariant means
    // the item exists but does not carry that property.
    const std::optional<QVariant> value = m_exporter->property(id, name);
    if (!value) {
        replyUnknownItem(id);
        // Only a filler to satisfy the return type.
        return QDBusVariant(QVariant(0));
    }
    if (!value->isValid()) {
        m_exporter->sendErrorReply(
                QDBusError::InvalidArgs,
                QStringLiteral("Menu item %1 has no property %2").arg(id).arg(name));
        return QDBusVariant(QVariant(0));
    }
    return QDBusVariant(*value);
}

void DBusMenuAdaptor::Event(int id, const QString &eventId, const QDBusVariant &data,
                            uint timestamp)
{
    Q_UNUSED(data);
    Q_UNUSED(timestamp);
    if (!m_exporter->handleEvent(id, eventId))
        replyUnknownItem(id);
}

QList<int> DBusMenuAdaptor::EventGroup(const DBusMenuEventList &events)
{
    QList<int> errors;
    // One bad id does not stop the rest: with events for 3, 99 and 5, where 99 is unknown, 3 and 5
    // are still handled and the reply is [99].
    for (const DBusMenuEvent &event : events)
        if (!m_exporter->handleEvent(event.id, event.eventId))
            errors.append(event.id);
    return errors;
}

bool DBusMenuAdaptor::AboutToShow(int id)
{
    const std::optional<bool> needUpdate = m_exporter->aboutToShow(id);
    if (!needUpdate) {
        replyUnknownItem(id);
        return false;
    }
    return *needUpdate;
}

// Each id ends up in at most one list: unknown ones in `idErrors`, those whose layout changed in
// the result, and unchanged ones in neither.
QList<int> DBusMenuAdaptor::AboutToShowGroup(const QList<int> &ids, QList<int> &idErrors)
{
    QList<int> updatesNeeded;
    for (int id : ids) {
        const std::optional<bool> needUpdate = m_exporter->aboutToShow(id);
        if (!needUpdate)
            idErrors.append(id);
        else if (*needUpdate)
            updatesNeeded.append(id);
    }
    return updatesNeeded;
}

} // namespace platform
