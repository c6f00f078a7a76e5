#pragma once

#include "platform/desktop/DBusMenuTypes.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <optional>
#include <set>

class QAction;
class QMenu;

namespace platform {

// Shows a QMenu to other programs as a com.canonical.dbusmenu object: the menu a tray host
// draws for a status item. Each action gets a stable id (the menu itself is 0); labels, enabled
// and visible states, check marks, separators, submenus and icons follow the actions, and a
// click in the host triggers the action. Changes are announced once per turn of the event loop,
// and only those that alter what the host sees.
// The bus calls reach it through DBusMenuAdaptor; the context of a call (for its error replies)
// is kept on this object, the adaptor's parent.
class DBusMenuExporter : public QObject, public QDBusContext
{
    Q_OBJECT
public:
    DBusMenuExporter(const QString &objectPath, QMenu *menu, const QDBusConnection &bus,
                     QObject *parent = nullptr);
    ~DBusMenuExporter() override;

    const QString &objectPath() const { return m_objectPath; }
    bool isExported() const { return m_exported; }
    uint revision() const { return m_revision; }

    // A Qt label ("&Open", "Save && Quit") as the host writes it ("_Open", "Save & Quit").
    static QString convertMnemonic(const QString &qtText);

    // The operations of the bus interface.
    std::optional<DBusMenuLayoutItem> layout(int parentId, int depth,
                                             const QStringList &propertyNames);
    DBusMenuItemList groupProperties(const QList<int> &ids, const QStringList &propertyNames);
    std::optional<QVariant> property(int id, const QString &name);
    bool handleEvent(int id, const QString &eventId);
    // Lets the application refresh the menu of `id`; true when the layout changed meanwhile.
    std::optional<bool> aboutToShow(int id);

signals:
    void layoutUpdated(uint revision, int parentId);
    void itemsPropertiesUpdated(const platform::DBusMenuItemList &updated,
                                const platform::DBusMenuItemKeysList &removed);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int idOf(QAction *action);
    QAction *actionOf(int id) const;
    QMenu *menuOf(int id) const;
    void watchMenu(QMenu *menu);
    QVariantMap propertiesOf(int id);
    static QVariantMap filtered(const QVariantMap &properties, const QStringList &names);
    DBusMenuLayoutItem buildLayout(int id, int depth, const QStringList &propertyNames);
    void scheduleFlush();
    void flush();

    QString m_objectPath;
    QPointer<QMenu> m_menu;
    QDBusConnection m_bus;
    bool m_exported = false;
    uint m_revision = 1;
    int m_nextId = 1;
    QHash<QAction *, int> m_ids;
    QHash<int, QPointer<QAction>> m_actions;
    QSet<QMenu *> m_watchedMenus;
    // What the host was last told of each item, so that only real changes are sent.
    QHash<int, QVariantMap> m_told;
    QSet<int> m_changedItems;
    std::set<int> m_changedMenus;
    bool m_flushScheduled = false;
};

} // namespace platform
