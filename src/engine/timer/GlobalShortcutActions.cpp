/*
 * Keeps the shortcuts in the user defaults in step with the keys grabbed through a replaceable
 * backend. setShortcut grabs first and stores second, while restore goes the other way, from the
 * stored form to the grab. Key presses are passed on as activated only by an instance built over a
 * GlobalShortcuts object; one built from a bare Backend connects nothing.
 */
#include "engine/timer/GlobalShortcutActions.h"

#include "engine/SharedInstance.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>

#include <utility>

namespace {

GlobalShortcutActions::Backend backendOver(platform::GlobalShortcuts *shortcuts)
{
    // Both lambdas hold the bare pointer, so the shortcuts object must outlive every call through
    // this backend.
    return {[shortcuts](const QString &action, const platform::KeyboardShortcut &shortcut) {
                return shortcuts->setShortcut(action, shortcut);
            },
            [shortcuts] { return shortcuts->availability(); }};
}

} // namespace

QString GlobalShortcutActions::defaultsKey(const QString &action)
{
    return QStringLiteral("WDGlobalShortcut.") + action;
}

GlobalShortcutActions::GlobalShortcutActions(platform::GlobalShortcuts *shortcuts, QObject *parent)
    : QObject(parent), m_backend(backendOver(shortcuts))
{
    connect(shortcuts, &platform::GlobalShortcuts::activated, this,
            &GlobalShortcutActions::activated);
}

GlobalShortcutActions::GlobalShortcutActions(Backend backend, QObject *parent)
    : QObject(parent), m_backend(std::move(backend))
{ }

GlobalShortcutActions::~GlobalShortcutActions() = default;

GlobalShortcutActions &GlobalShortcutActions::shared()
{
    std::unique_ptr<GlobalShortcutActions> &instance = sharedInstanceSlot<GlobalShortcutActions>();
    if (!instance) {
        auto shortcuts = std::make_unique<platform::GlobalShortcuts>();
        instance = std::make_unique<GlobalShortcutActions>(shortcuts.get());
        // The constructor only borrows the pointer; handing over ownership here keeps the grabs
        // alive as long as the instance.
        instance->m_ownShortcuts = std::move(shortcuts);
        // The key grabs go with the application object, not after it.
        qAddPostRoutine([] { sharedInstanceSlot<GlobalShortcutActions>().reset(); });
    }
    return *instance;
}

std::unique_ptr<GlobalShortcutActions>
GlobalShortcutActions::installShared(std::unique_ptr<GlobalShortcutActions> actions)
{
    return std::exchange(sharedInstanceSlot<GlobalShortcutActions>(), std::move(actions));
}

platform::ServiceAvailability GlobalShortcutActions::availability() const
{
    // Calling an empty std::function would throw, so a backend without this function gets a
    // default answer.
    return m_backend.availability ? m_backend.availability() : platform::ServiceAvailability();
}

platform::KeyboardShortcut GlobalShortcutActions::shortcut(const QString &action) const
{
    const std::optional<QString> stored
            = platform::UserDefaults::standard().stringForKey(defaultsKey(action));
    if (!stored)
        return {};
    // Text that does not parse counts as no shortcut, so restore skips it.
    return platform::KeyboardShortcut::fromStoredForm(*stored).value_or(
            platform::KeyboardShortcut());
}

GlobalShortcutActions::Result
GlobalShortcutActions::setShortcut(const QString &action,
                                   const platform::KeyboardShortcut &shortcut)
{
    const Result result = m_backend.grab(action, shortcut);
    // Returning before the write leaves the earlier stored shortcut untouched when the grab is
    // refused.
    if (!result.ok())
        return result;
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.setValue(defaultsKey(action), shortcut.storedForm());
    defaults.synchronize();
    return result;
}

QStringList GlobalShortcutActions::restore()
{
    QStringList failures;
    for (const QString &action : actions()) {
        const platform::KeyboardShortcut stored = shortcut(action);
        if (stored.isEmpty())
            continue;
        // Goes straight to the backend, not through setShortcut: the defaults are not rewritten,
        // and a shortcut that fails now stays stored for the next restore. One failure does not
        // stop the others.
        const Result result = m_backend.grab(action, stored);
        if (!result.ok())
            failures.append(result.message);
    }
    return failures;
}
