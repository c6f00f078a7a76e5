/*
 * Declares the object through which Qt's D-Bus layer offers the menu interface. Properties are
 * read through the getters, incoming calls arrive at the public slots, and the signals go out to
 * the bus. The class keeps no menu state of its own: the slots work on the exporter it was built
 * with. The introspection text is written by hand and describes the same members to callers, so a
 * changed slot, signal or property has to be changed there as well.
 */
#pragma once

#include "platform/desktop/DBusMenuTypes.h"

#include <QDBusAbstractAdaptor>

namespace platform {

// A forward declaration is enough, as only a pointer is kept here; the .cpp includes the full
// class.
class DBusMenuExporter;

// The bus side of DBusMenuExporter: the com.canonical.dbusmenu interface.
class DBusMenuAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_CLASSINFO("D-Bus Introspection",
                "  <interface name=\"com.canonical.dbusmenu\">\n"
                "    <property name=\"Version\" type=\"u\" access=\"read\"/>\n"
                "    <property name=\"TextDirection\" type=\"s\" access=\"read\"/>\n"
                "    <property name=\"Status\" type=\"s\" access=\"read\"/>\n"
                "    <property name=\"IconThemePath\" type=\"as\" access=\"read\"/>\n"
                "    <method name=\"GetLayout\">\n"
                "      <arg type=\"i\" name=\"parentId\" direction=\"in\"/>\n"
                "      <arg type=\"i\" name=\"recursionDepth\" direction=\"in\"/>\n"
                "      <arg type=\"as\" name=\"propertyNames\" direction=\"in\"/>\n"
                "      <arg type=\"u\" name=\"revision\" direction=\"out\"/>\n"
                "      <arg type=\"(ia{sv}av)\" name=\"layout\" direction=\"out\"/>\n"
                "    </method>\n"
                "    <method name=\"GetGroupProperties\">\n"
                "      <arg type=\"ai\" name=\"ids\" direction=\"in\"/>\n"
                "      <arg type=\"as\" name=\"propertyNames\" direction=\"in\"/>\n"
                "      <arg type=\"a(ia{sv})\" name=\"properties\" direction=\"out\"/>\n"
                "    </method>\n"
                "    <method name=\"GetProperty\">\n"
                "      <arg type=\"i\" name=\"id\" direction=\"in\"/>\n"
                "      <arg type=\"s\" name=\"name\" direction=\"in\"/>\n"
                "      <arg type=\"v\" name=\"value\" direction=\"out\"/>\n"
                "    </method>\n"
                "    <method name=\"Event\">\n"
                "      <arg type=\"i\" name=\"id\" direction=\"in\"/>\n"
                "      <arg type=\"s\" name=\"eventId\" direction=\"in\"/>\n"
                "      <arg type=\"v\" name=\"data\" direction=\"in\"/>\n"
                "      <arg type=\"u\" name=\"timestamp\" direction=\"in\"/>\n"
                "    </method>\n"
                "    <method name=\"EventGroup\">\n"
                "      <arg type=\"a(isvu)\" name=\"events\" direction=\"in\"/>\n"
                "      <arg type=\"ai\" name=\"idErrors\" direction=\"out\"/>\n"
                "    </method>\n"
                "    <method name=\"AboutToShow\">\n"
                "      <arg type=\"i\" name=\"id\" direction=\"in\"/>\n"
                "      <arg type=\"b\" name=\"needUpdate\" direction=\"out\"/>\n"
                "    </method>\n"
                "    <method name=\"AboutToShowGroup\">\n"
                "      <arg type=\"ai\" name=\"ids\" direction=\"in\"/>\n"
                "      <arg type=\"ai\" name=\"updatesNeeded\" direction=\"out\"/>\n"
                "      <arg type=\"ai\" name=\"idErrors\" direction=\"out\"/>\n"
                "    </method>\n"
                "    <signal name=\"ItemsPropertiesUpdated\">\n"
                "      <arg type=\"a(ia{sv})\" name=\"updatedProps\" direction=\"out\"/>\n"
                "      <arg type=\"a(ias)\" name=\"removedProps\" direction=\"out\"/>\n"
                "    </signal>\n"
                "    <signal name=\"LayoutUpdated\">\n"
                "      <arg type=\"u\" name=\"revision\" direction=\"out\"/>\n"
                "      <arg type=\"i\" name=\"parent\" direction=\"out\"/>\n"
                "    </signal>\n"
                "    <signal name=\"ItemActivationRequested\">\n"
                "      <arg type=\"i\" name=\"id\" direction=\"out\"/>\n"
                "      <arg type=\"u\" name=\"timestamp\" direction=\"out\"/>\n"
                "    </signal>\n"
                "  </interface>\n")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)
public:
    // `exporter` must not be null: the constructor connects to its signals, and the slots use it
    // unchecked. It becomes the parent and deletes the adaptor with itself.
    explicit DBusMenuAdaptor(DBusMenuExporter *exporter);

    uint version() const { return 3; }
    // Read from the application's layout direction at each request, as "rtl" or "ltr"; no change
    // signal accompanies it.
    QString textDirection() const;
    // Constant: no state of the menu alters it.
    QString status() const { return QStringLiteral("normal"); }
    // Empty, as no extra icon directories are offered; items carry their icon as a theme name or
    // as PNG data.
    QStringList iconThemePath() const { return {}; }

public slots:
    // Qt takes the return value as the first output argument and non-const references as the
    // following ones, so the reply is the revision and then the layout, as the introspection text
    // lists them. `parentId` 0 is the menu itself; a negative `recursionDepth` asks for the whole
    // tree.
    uint GetLayout(int parentId, int recursionDepth, const QStringList &propertyNames,
                   platform::DBusMenuLayoutItem &layout);
    // The types are spelled with their namespace because moc records them as written, and Qt looks
    // them up by that name; registerDBusMenuTypes() registers the same spelling. An empty
    // `propertyNames` asks for all properties.
    platform::DBusMenuItemList GetGroupProperties(const QList<int> &ids,
                                                  const QStringList &propertyNames);
    // Fails with an error reply both for an unknown id and for a property the item does not carry
    // at present.
    QDBusVariant GetProperty(int id, const QString &name);
    // Only `id` and `eventId` have an effect; the other two are there because the interface's
    // signature has them.
    void Event(int id, const QString &eventId, const QDBusVariant &data, uint timestamp);
    // Returns the ids that were not found, an empty list when all were.
    QList<int> EventGroup(const platform::DBusMenuEventList &events);
    // True tells the host to fetch the layout again before it draws the submenu.
    bool AboutToShow(int id);
    // The result is the first output argument, `idErrors` the second.
    QList<int> AboutToShowGroup(const QList<int> &ids, QList<int> &idErrors);

signals:
    // Values that are new or different go in the first list. Names of properties that are no
    // longer set go in the second, and the host puts those back to their defaults.
    void ItemsPropertiesUpdated(const platform::DBusMenuItemList &updatedProps,
                                const platform::DBusMenuItemKeysList &removedProps);
    // `parent` is the item whose children changed, or 0 when the whole menu should be read again.
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

private:
    // Answers the current bus call with InvalidArgs; does nothing when the slot was called
    // directly from C++.
    void replyUnknownItem(int id);

    // Not owned. It is the parent, so it outlives this pointer's use in the slots.
    DBusMenuExporter *m_exporter;
};

} // namespace platform
