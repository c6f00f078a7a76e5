#pragma once

#include "platform/desktop/KeyboardShortcut.h"
#include "platform/desktop/ServiceAvailability.h"
#include "platform/desktop/X11Display.h"

#include <QObject>
#include <QString>

#include <memory>

namespace platform {

// Session-wide keyboard shortcuts through X11 key grabs on the root window, one per action
// identifier. A grabbed shortcut works whatever Num Lock, Caps Lock and Scroll Lock are set
// to, and is taken from every other application while this object holds it. Grabs are
// released when an action's shortcut is removed and when the object goes away.
class GlobalShortcuts : public QObject
{
    Q_OBJECT

public:
    struct Result
    {
        enum class Status {
            Grabbed,             // the shortcut is now the action's
            Released,            // an empty shortcut: the action has none now
            Unavailable,         // no X11 session to grab in (see availability())
            NotGlobal,           // needs Ctrl, Alt or Super, or a function key
            NoSuchKey,           // this keyboard has no key for it
            UsedByAnotherAction, // another action of ours holds it
            InUseElsewhere,      // another application grabbed it first (BadAccess)
            Failed,              // the X server refused it otherwise
        };
        Status status = Status::Grabbed;
        // For the user, naming the shortcut; empty on success.
        QString message;

        bool ok() const { return status == Status::Grabbed || status == Status::Released; }
    };

    explicit GlobalShortcuts(const X11Display &display = X11Display::fromEnvironment(),
                             QObject *parent = nullptr);
    ~GlobalShortcuts() override;

    ServiceAvailability availability() const;

    // Makes `shortcut` the one of `action`, or releases the action's shortcut when it is
    // empty. When the new shortcut cannot be grabbed, the action keeps the one it had. A
    // shortcut given up (released or replaced) is free for other applications on return.
    Result setShortcut(const QString &action, const KeyboardShortcut &shortcut);
    void removeShortcut(const QString &action) { setShortcut(action, KeyboardShortcut()); }
    KeyboardShortcut shortcut(const QString &action) const;

signals:
    // The user typed the action's shortcut (once per press: held keys do not repeat it).
    void activated(const QString &action);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
