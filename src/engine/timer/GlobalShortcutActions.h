#pragma once

#include "platform/desktop/GlobalShortcuts.h"
#include "platform/desktop/KeyboardShortcut.h"
#include "platform/desktop/ServiceAvailability.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

// The application's session-wide shortcuts: one per action, kept in the user defaults and
// grabbed for the whole session. "shortcut" shows or hides the timer window, "start/pause"
// starts or pauses the timer; the application delegate performs them when `activated` comes.
// A shortcut is stored only once it has been grabbed, so what the settings show is what works.
class GlobalShortcutActions : public QObject
{
    Q_OBJECT
public:
    using Result = platform::GlobalShortcuts::Result;

    // The action identifiers.
    static QString toggleTimerWindowAction() { return QStringLiteral("shortcut"); }
    static QString startPauseAction() { return QStringLiteral("start/pause"); }
    static QStringList actions() { return {toggleTimerWindowAction(), startPauseAction()}; }
    // The user-defaults key of an action's shortcut: "WDGlobalShortcut." + the action.
    static QString defaultsKey(const QString &action);

    // What grabs the keys: the session's X11 key grabs, or a stand-in in tests.
    struct Backend
    {
        std::function<Result(const QString &action, const platform::KeyboardShortcut &)> grab;
        std::function<platform::ServiceAvailability()> availability;
    };

    // Over `shortcuts`, which it does not own; its activations come out of `activated`.
    explicit GlobalShortcutActions(platform::GlobalShortcuts *shortcuts, QObject *parent = nullptr);
    explicit GlobalShortcutActions(Backend backend, QObject *parent = nullptr);
    ~GlobalShortcutActions() override;

    // The instance the settings use. The application installs its own at launch; without one,
    // the first use creates one over this session's key grabs. installShared() returns the one
    // it replaces.
    static GlobalShortcutActions &shared();
    static std::unique_ptr<GlobalShortcutActions>
    installShared(std::unique_ptr<GlobalShortcutActions> actions);

    platform::ServiceAvailability availability() const;

    // The stored shortcut of `action` (empty for none, or when what is stored is not one).
    platform::KeyboardShortcut shortcut(const QString &action) const;
    // Grabs `shortcut` for `action` and stores it; an empty shortcut releases and forgets the
    // action's one. When the grab fails nothing is stored and the action keeps what it had; the
    // result's message says why, for the user.
    Result setShortcut(const QString &action, const platform::KeyboardShortcut &shortcut);
    // Grabs every stored shortcut, as at launch; the failures, one message each.
    QStringList restore();

signals:
    void activated(const QString &action);

private:
    Backend m_backend;
    std::unique_ptr<platform::GlobalShortcuts> m_ownShortcuts;
};
