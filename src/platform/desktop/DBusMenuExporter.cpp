/*
 * Translates a live QMenu into dbusmenu records and reports its later changes. Ids are handed out
 * as a layout is built, and the properties read for an item are remembered as what the host knows.
 * An event filter on the menus notes changed structure and changed items in two sets, and a flush
 * on the next turn of the event loop turns these into at most one layout signal and one property
 * signal. Requests from the host run the other way and trigger actions or emit the menus' own
 * signals.
 */
#include "platform/desktop/DBusMenuExporter.h"

#include "platform/desktop/DBusMenuAdaptor.h"

#include <QAction>
#include <QActionEvent>
#include <QActionGroup>
#include <QBuffer>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QTimer>

namespace platform {

namespace {

constexpr int iconSize = 16;

// The encoded image is written straight into the returned array, which stays empty if the pixmap
// cannot be saved.
QByteArray pngOf(const QIcon &icon)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    icon.pixmap(iconSize, iconSize).save(&buffer, "PNG");
    return png;
}

// A key sequence as dbusmenu writes it: one list of key names per combination, modifiers first.
DBusMenuShortcut shortcutOf(const QKeySequence &sequence)
{
    DBusMenuShortcut shortcut;
    // A sequence may hold several combinations: Ctrl+K, Ctrl+C becomes
    // [["Control","K"],["Control","C"]].
    for (int i = 0; i < sequence.count(); ++i) {
        const QKeyCombination combination = sequence[i];
        QStringList keys;
        const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
        if (modifiers & Qt::ControlModifier)
            keys << QStringLiteral("Control");
        if (modifiers & Qt::AltModifier)
            keys << QStringLiteral("Alt");
        if (modifiers & Qt::ShiftModifier)
            keys << QStringLiteral("Shift");
        if (modifiers & Qt::MetaModifier)
            keys << QStringLiteral("Super");
        // key() is the key without its modifiers, which are already in the list. PortableText
        // keeps the name independent of the user's language.
        keys << QKeySequence(combination.key()).toString(QKeySequence::PortableText);
        shortcut << keys;
    }
    return shortcut;
}

} // namespace

DBusMenuExporter::DBusMenuExporter(const QString &objectPath, QMenu *menu,
                                   const QDBusConnection &bus, QObject *parent)
    : QObject(parent), m_objectPath(objectPath), m_menu(menu), m_bus(bus)
{
    // The types have to be known to Qt before the object is on the bus, or its calls and signals
    // could not be marshalled.
    registerDBusMenuTypes();
    // Owned by this object as its child. ExportAdaptors below publishes the adaptors and not this
    // object's own members, so it is created first.
    new DBusMenuAdaptor(this);
    if (m_menu)
        watchMenu(m_menu);
    // False when the path is already taken, for example; the destructor then leaves the path
    // alone, since it belongs to another object.
    m_exported = m_bus.registerObject(m_objectPath, this, QDBusConnection::ExportAdaptors);
}

DBusMenuExporter::~DBusMenuExporter()
{
    if (m_exported)
        m_bus.unregisterObject(m_objectPath);
    // The menus are not owned here and may live on. Those already destroyed have removed
    // themselves from the set.
    for (QMenu *menu : std::as_const(m_watchedMenus))
        menu->removeEventFilter(this);
}

// "&Save_as && Quit" becomes "_Save__as & Quit". A single "&" at the very end marks no letter and
// is dropped.
QString DBusMenuExporter::convertMnemonic(const QString &qtText)
{
    QString out;
    out.reserve(qtText.size());
    for (qsizetype i = 0; i < qtText.size(); ++i) {
        const QChar c = qtText.at(i);
        if (c == u'&') {
            if (i + 1 < qtText.size() && qtText.at(i + 1) == u'&') {
                out += u'&';
                // Steps over the second "&", which would otherwise be read as the start of a
                // mnemonic.
                ++i;
            } else if (i + 1 < qtText.size()) {
                out += u'_';
            }
        } else if (c == u'_') {
            // The host takes a single underscore as the mnemonic mark, so a literal one is
            // doubled.
            out += QStringLiteral("__");
        } else {
            out += c;
        }
    }
    return out;
}

// Gives an action its id on first sight and the same id from then on. The counter only goes up, so
// the id of a deleted action is not handed to another one while a host may still hold it.
int DBusMenuExporter::idOf(QAction *action)
{
    const auto found = m_ids.constFind(action);
    if (found != m_ids.cend())
        return *found;
    const int id = m_nextId++;
    m_ids.insert(action, id);
    m_actions.insert(id, action);
    // The pointer is only a key here; it is never followed after the action is gone.
    connect(action, &QObject::destroyed, this, [this, action, id] {
        // All three tables are cleared together. A later action could be allocated at the same
        // address and would otherwise inherit this id.
        m_ids.remove(action);
        m_actions.remove(id);
        m_told.remove(id);
    });
    return id;
}

// Null for an id that was never given out and for an action that is gone.
QAction *DBusMenuExporter::actionOf(int id) const
{
    return m_actions.value(id).data();
}

// Null also for an action without a submenu, and for id 0 once the root menu has been deleted.
QMenu *DBusMenuExporter::menuOf(int id) const
{
    if (id == 0)
        return m_menu.data();
    QAction *action = actionOf(id);
    return action ? QMenu::menuInAction(action) : nullptr;
}

void DBusMenuExporter::watchMenu(QMenu *menu)
{
    // Menus are offered here on every layout and property read; without this check each read would
    // add another `destroyed` connection.
    if (m_watchedMenus.contains(menu))
        return;
    m_watchedMenus.insert(menu);
    menu->installEventFilter(this);
    connect(menu, &QObject::destroyed, this, [this, menu] { m_watchedMenus.remove(menu); });
}

bool DBusMenuExporter::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ActionAdded:
    case QEvent::ActionRemoved: {
        // Holds because watchMenu() installs the filter on QMenu objects only.
        auto *menu = static_cast<QMenu *>(watched);
        // -1 stands for a submenu whose action has no id yet; the host cannot know it, so nothing
        // is announced.
        int menuId = -1;
        if (menu == m_menu) {
            menuId = 0;
        } else {
            for (auto it = m_ids.cbegin(); it != m_ids.cend(); ++it)
                if (QMenu::menuInAction(it.key()) == menu)
                    menuId = it.value();
        }
        if (menuId >= 0) {
            m_changedMenus.insert(menuId);
            scheduleFlush();
        }
        break;
    }
    case QEvent::ActionChanged: {
        QAction *action = static_cast<QActionEvent *>(event)->action();
        const auto found = m_ids.constFind(action);
        // An action without an id has not been part of a layout, so there is nothing to correct.
        if (found != m_ids.cend()) {
            m_changedItems.insert(*found);
            // A submenu given to an action changes the structure, not only the properties.
            QMenu *submenu = QMenu::menuInAction(action);
            if (submenu && !m_watchedMenus.contains(submenu)) {
                watchMenu(submenu);
                m_changedMenus.insert(*found);
            }
            scheduleFlush();
        }
        break;
    }
    default:
        break;
    }
    // The event is only observed; the menu still handles it itself.
    return QObject::eventFilter(watched, event);
}

// Reads the complete set from the action's present state, before any filtering by name. An unknown
// id gives an empty map, so callers that must tell the two apart check the id first. A submenu
// found on the way is put under watch.
QVariantMap DBusMenuExporter::propertiesOf(int id)
{
    QVariantMap properties;
    if (id == 0) {
        properties.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
        return properties;
    }
    QAction *action = actionOf(id);
    if (!action)
        return properties;
    // Only values that differ from the defaults are sent, as the protocol asks.
    if (!action->isVisible())
        properties.insert(QStringLiteral("visible"), false);
    // A separator carries nothing beyond its type and, if hidden, its visibility.
    if (action->isSeparator()) {
        properties.insert(QStringLiteral("type"), QStringLiteral("separator"));
        return properties;
    }
    const QString label = convertMnemonic(action->text());
    if (!label.isEmpty())
        properties.insert(QStringLiteral("label"), label);
    if (!action->isEnabled())
        properties.insert(QStringLiteral("enabled"), false);
    if (action->isCheckable()) {
        // Only an exclusive group makes a radio item; a checkable action alone or in a
        // non-exclusive group shows a check mark.
        const bool radio = action->actionGroup() && action->actionGroup()->isExclusive();
        properties.insert(QStringLiteral("toggle-type"),
                          radio ? QStringLiteral("radio") : QStringLiteral("checkmark"));
        properties.insert(QStringLiteral("toggle-state"), action->isChecked() ? 1 : 0);
    }
    if (QMenu *submenu = QMenu::menuInAction(action)) {
        // Watched even when a depth limit keeps its children out of the reply, so that changes in
        // it are still noticed.
        watchMenu(submenu);
        properties.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    }
    const QIcon icon = action->icon();
    if (!icon.isNull() && action->isIconVisibleInMenu()) {
        // A theme name lets the host draw the icon in its own size and style; the fixed-size PNG
        // is for icons without one.
        if (!icon.name().isEmpty())
            properties.insert(QStringLiteral("icon-name"), icon.name());
        else
            properties.insert(QStringLiteral("icon-data"), pngOf(icon));
    }
    if (!action->shortcut().isEmpty())
        properties.insert(QStringLiteral("shortcut"),
                          QVariant::fromValue(shortcutOf(action->shortcut())));
    return properties;
}

// No names means no filter. Names the item does not have are left out without an error.
QVariantMap DBusMenuExporter::filtered(const QVariantMap &properties, const QStringList &names)
{
    if (names.isEmpty())
        return properties;
    QVariantMap out;
    for (const QString &name : names) {
        const auto it = properties.constFind(name);
        if (it != properties.cend())
            out.insert(name, *it);
    }
    return out;
}

// Depth 0 gives the item alone, 1 adds its children, and so on: from 2, the children are built
// with 1 and the grandchildren with 0, where it stops. A negative depth is passed on as -1, never
// reaches 0 and so covers the whole tree.
DBusMenuLayoutItem DBusMenuExporter::buildLayout(int id, int depth,
                                                 const QStringList &propertyNames)
{
    DBusMenuLayoutItem item;
    item.id = id;
    const QVariantMap properties = propertiesOf(id);
    // The full set is stored, not the filtered one, as the base for the comparison in flush().
    m_told.insert(id, properties);
    item.properties = filtered(properties, propertyNames);
    if (depth == 0)
        return item;
    if (QMenu *menu = menuOf(id)) {
        watchMenu(menu);
        const QList<QAction *> actions = menu->actions();
        for (QAction *action : actions)
            item.children.append(
                    buildLayout(idOf(action), depth < 0 ? -1 : depth - 1, propertyNames));
    }
    return item;
}

std::optional<DBusMenuLayoutItem> DBusMenuExporter::layout(int parentId, int depth,
                                                           const QStringList &propertyNames)
{
    // Id 0 is accepted even after the menu is gone; the result is then a root without children.
    if (parentId != 0 && !actionOf(parentId))
        return std::nullopt;
    return buildLayout(parentId, depth, propertyNames);
}

DBusMenuItemList DBusMenuExporter::groupProperties(const QList<int> &ids,
                                                   const QStringList &propertyNames)
{
    DBusMenuItemList items;
    for (int id : ids) {
        if (id != 0 && !actionOf(id))
            continue; // unknown ids are left out, as the protocol allows
        const QVariantMap properties = propertiesOf(id);
        m_told.insert(id, properties);
        items.append(DBusMenuItem{id, filtered(properties, propertyNames)});
    }
    return items;
}

// Outer empty: no such item. Inner invalid: the item has no such property now. Unlike the other
// reads, this one does not update m_told.
std::optional<QVariant> DBusMenuExporter::property(int id, const QString &name)
{
    if (id != 0 && !actionOf(id))
        return std::nullopt;
    return propertiesOf(id).value(name);
}

// The result says only whether the id is known, not whether the event had an effect.
bool DBusMenuExporter::handleEvent(int id, const QString &eventId)
{
    if (eventId == u"clicked") {
        QAction *action = actionOf(id);
        if (!action)
            return false;
        // The host may act on a menu drawn before the last change, so the state is checked again
        // here. A click on a disabled item is accepted and ignored.
        if (action->isEnabled() && action->isVisible() && !action->isSeparator()
            && !QMenu::menuInAction(action)) {
            // Later, not inside the bus call: the action may open a dialog with its own loop.
            QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
        }
        return true;
    }
    QMenu *menu = menuOf(id);
    if (id != 0 && !actionOf(id))
        return false;
    // Emits what Qt would emit for a menu shown on screen, so code that fills its menu in
    // aboutToShow works here too.
    if (menu && eventId == u"opened")
        emit menu->aboutToShow();
    else if (menu && eventId == u"closed")
        emit menu->aboutToHide();
    // Other event names are accepted without effect.
    return true;
}

std::optional<bool> DBusMenuExporter::aboutToShow(int id)
{
    if (id != 0 && !actionOf(id))
        return std::nullopt;
    QMenu *menu = menuOf(id);
    if (!menu)
        return false;
    // If the revision is 4 and the slots add three actions, the flush below raises it once, to 5,
    // and the answer is true. Changes to properties alone are sent as well but leave the revision,
    // and so the answer is false.
    const uint before = m_revision;
    emit menu->aboutToShow();
    // What the application changed just now is sent before the answer, so the host that asks
    // for the layout next gets the new one.
    flush();
    return m_revision != before;
}

void DBusMenuExporter::scheduleFlush()
{
    // A timer is already pending and will pick up this change with the others.
    if (m_flushScheduled)
        return;
    m_flushScheduled = true;
    QTimer::singleShot(0, this, &DBusMenuExporter::flush);
}

void DBusMenuExporter::flush()
{
    // When aboutToShow() calls this directly, a pending timer still fires later; it finds both
    // sets empty unless something changed since, and then emits nothing.
    m_flushScheduled = false;
    if (!m_changedMenus.empty()) {
        ++m_revision;
        // With {3} the host need only reload item 3; with {3, 7} it is told 0, the root, which
        // covers both.
        const int parent = m_changedMenus.size() == 1 ? *m_changedMenus.cbegin() : 0;
        // Emptied before the signal, so a change made by a receiver is kept for the next flush.
        m_changedMenus.clear();
        emit layoutUpdated(m_revision, parent);
    }
    DBusMenuItemList updated;
    DBusMenuItemKeysList removed;
    for (int id : std::as_const(m_changedItems)) {
        const auto told = m_told.find(id);
        if (told == m_told.end() || !actionOf(id))
            continue; // the host has not seen this item yet; it reads it with the layout
        // propertiesOf() does not touch m_told, so the `told` iterator stays valid.
        const QVariantMap now = propertiesOf(id);
        // A property the host was not told of reads as an invalid QVariant, differs from the
        // present value and so counts as changed.
        QVariantMap changed;
        for (auto it = now.cbegin(); it != now.cend(); ++it)
            if (told->value(it.key()) != it.value())
                changed.insert(it.key(), it.value());
        // Defaults are not sent, so going back to one shows up as a missing key: disabling an
        // action sends enabled=false, enabling it again lists "enabled" as removed.
        QStringList gone;
        for (auto it = told->cbegin(); it != told->cend(); ++it)
            if (!now.contains(it.key()))
                gone.append(it.key());
        if (!changed.isEmpty())
            updated.append(DBusMenuItem{id, changed});
        if (!gone.isEmpty())
            removed.append(DBusMenuItemKeys{id, gone});
        *told = now;
    }
    m_changedItems.clear();
    if (!updated.isEmpty() || !removed.isEmpty())
        emit itemsPropertiesUpdated(updated, removed);
}

} // namespace platform
