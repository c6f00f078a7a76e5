/*
 * Holds key grabs on the X root window for a set of named actions and turns matching key presses
 * into a queued signal. setShortcut() translates a shortcut into a modifier mask and keycodes,
 * grabs them and records the result in the grabs map, against which presses are then matched.
 * Events arrive through the connection's handler, where a changed keyboard mapping has the
 * modifier masks read again and the grabs moved. Grabbing, releasing and matching share the lock
 * masks, so a grab has to be released with the masks it was taken with.
 */
#include "platform/desktop/GlobalShortcuts.h"

#include "platform/desktop/x11/X11KeySymbols.h"
#include "platform/desktop/x11/XcbConnection.h"

#include <QLoggingCategory>

#include <xcb/xcb_keysyms.h>

#include <algorithm>
#include <map>
#include <vector>

namespace platform {

using x11::XcbPointer;

namespace {

Q_LOGGING_CATEGORY(lcShortcuts, "tikora.platform.shortcuts")

constexpr uint32_t keysymNumLock = 0xff7f;
constexpr uint32_t keysymScrollLock = 0xff14;
constexpr uint32_t keysymAltL = 0xffe9;
constexpr uint32_t keysymAltR = 0xffea;
constexpr uint32_t keysymMetaL = 0xffe7;
constexpr uint32_t keysymMetaR = 0xffe8;
constexpr uint32_t keysymSuperL = 0xffeb;
constexpr uint32_t keysymSuperR = 0xffec;
constexpr uint8_t errorBadAccess = 10;
// The core modifier bits (Shift, Lock, Control, Mod1...Mod5); the rest of a key event's
// state are pointer buttons.
constexpr uint16_t coreModifierBits = 0xff;

struct SymbolsDeleter
{
    void operator()(xcb_key_symbols_t *symbols) const { xcb_key_symbols_free(symbols); }
};

} // namespace

// Without a display the connection and the symbols stay null, so setShortcut() checks the
// availability before it reaches a method here that uses them.
struct GlobalShortcuts::Private
{
    // What one action holds: its shortcut as the X server sees it.
    struct Grab
    {
        KeyboardShortcut shortcut;
        uint16_t modifiers = 0;
        std::vector<xcb_keycode_t> keycodes;
    };

    GlobalShortcuts *q = nullptr;
    std::unique_ptr<x11::XcbConnection> connection;
    ServiceAvailability availability;
    // Declared after the connection so that it is destroyed before it: the symbol table keeps a
    // pointer to the connection.
    std::unique_ptr<xcb_key_symbols_t, SymbolsDeleter> symbols;
    // The masks start at the usual assignment and keep their last values when the server gives no
    // modifier mapping.
    uint16_t altMask = XCB_MOD_MASK_1;
    uint16_t metaMask = XCB_MOD_MASK_4;
    uint16_t numLockMask = XCB_MOD_MASK_2;
    // Zero means that no modifier carries Scroll Lock; lockVariants() then leaves it out.
    uint16_t scrollLockMask = 0;
    // An entry without keycodes is a shortcut that lost its grab in a keyboard change. It stays
    // here so that the next change can try it again.
    std::map<QString, Grab> grabs;
    xcb_keycode_t lastReleasedKey = 0;
    xcb_timestamp_t lastReleaseTime = 0;

    // Which of Mod1...Mod5 carry Alt, Super, Num Lock and Scroll Lock on this keyboard.
    void readModifierMasks()
    {
        xcb_connection_t *c = connection->get();
        XcbPointer<xcb_get_modifier_mapping_reply_t> reply(
                xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
        if (!reply)
            return;
        uint16_t alt = 0, super = 0, meta = 0, numLock = 0, scrollLock = 0;
        const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(reply.get());
        const int perModifier = reply->keycodes_per_modifier;
        for (int modifier = 0; modifier < 8; ++modifier) {
            const auto mask = uint16_t(1u << modifier);
            for (int i = 0; i < perModifier; ++i) {
                // The table has one row of perModifier slots for each modifier, and unused slots
                // hold 0. With 4 slots to a row, Mod1 (modifier 3) has the indices 12 to 15.
                const xcb_keycode_t code = codes[modifier * perModifier + i];
                if (code == 0)
                    continue;
                // A key carries several symbols, by shift level and group, so a modifier's symbol
                // may stand in a column other than the first.
                for (int column = 0; column < 4; ++column) {
                    const xcb_keysym_t sym
                            = xcb_key_symbols_get_keysym(symbols.get(), code, column);
                    if (sym == keysymNumLock)
                        numLock |= mask;
                    else if (sym == keysymScrollLock)
                        scrollLock |= mask;
                    else if (modifier >= 3 && (sym == keysymAltL || sym == keysymAltR))
                        alt |= mask;
                    else if (modifier >= 3 && (sym == keysymSuperL || sym == keysymSuperR))
                        super |= mask;
                    else if (modifier >= 3 && (sym == keysymMetaL || sym == keysymMetaR))
                        meta |= mask;
                }
            }
        }
        // One bit each; the usual assignment where the keyboard names none.
        auto lowest = [](uint16_t bits, uint16_t fallback) -> uint16_t {
            // Keeps the lowest set bit: 0x48 (Mod1 and Mod4) gives 0x08. A mask of two bits would
            // demand both modifiers at once.
            return bits ? uint16_t(bits & -bits) : fallback;
        };
        altMask = lowest(alt, XCB_MOD_MASK_1);
        // Super goes before Meta, because keyboards often put Meta on the same modifier as Alt,
        // which would make the two masks equal.
        metaMask = lowest(super ? super : meta, XCB_MOD_MASK_4);
        numLockMask = lowest(numLock, XCB_MOD_MASK_2);
        scrollLockMask = lowest(scrollLock, 0);
    }

    uint16_t lockMasks() const { return XCB_MOD_MASK_LOCK | numLockMask | scrollLockMask; }

    uint16_t maskOf(Qt::KeyboardModifiers modifiers) const
    {
        uint16_t mask = 0;
        if (modifiers & Qt::ShiftModifier)
            mask |= XCB_MOD_MASK_SHIFT;
        if (modifiers & Qt::ControlModifier)
            mask |= XCB_MOD_MASK_CONTROL;
        if (modifiers & Qt::AltModifier)
            mask |= altMask;
        if (modifiers & Qt::MetaModifier)
            mask |= metaMask;
        return mask;
    }

    std::vector<xcb_keycode_t> keycodesOf(Qt::Key key) const
    {
        std::vector<xcb_keycode_t> result;
        const uint32_t keysym = x11::keysymForQtKey(key);
        if (keysym == 0)
            return result;
        XcbPointer<xcb_keycode_t> codes(xcb_key_symbols_get_keycode(symbols.get(), keysym));
        // The list ends with XCB_NO_SYMBOL and may be null when no key has the symbol. The result
        // is then empty, which setShortcut() reports as NoSuchKey.
        for (const xcb_keycode_t *code = codes.get(); code && *code != XCB_NO_SYMBOL; ++code) {
            if (std::find(result.begin(), result.end(), *code) == result.end())
                result.push_back(*code);
        }
        return result;
    }

    // Every combination of the lock modifiers, so the shortcut works whatever they are set to.
    std::vector<uint16_t> lockVariants() const
    {
        std::vector<uint16_t> variants{0};
        for (uint16_t lock : {uint16_t(XCB_MOD_MASK_LOCK), numLockMask, scrollLockMask}) {
            if (lock == 0)
                continue;
            // The count is fixed before the loop because the loop appends to the list. With Caps
            // Lock 0x02, Num Lock 0x10 and no Scroll Lock, the list grows from {0} to {0, 0x02}
            // and then to {0, 0x02, 0x10, 0x12}. A lock that shares a bit with an earlier one adds
            // no duplicate.
            const std::size_t count = variants.size();
            for (std::size_t i = 0; i < count; ++i) {
                if (!(variants[i] & lock))
                    variants.push_back(variants[i] | lock);
            }
        }
        return variants;
    }

    // Grabs every variant; on any refusal, releases what it took. Returns the X error code
    // of the refusal, 0 when all were grabbed.
    uint8_t grab(const Grab &grab)
    {
        xcb_connection_t *c = connection->get();
        // All requests are sent before the first answer is awaited, which saves a round trip for
        // each: two keycodes with four lock variants make eight grabs.
        std::vector<xcb_void_cookie_t> cookies;
        for (xcb_keycode_t code : grab.keycodes) {
            for (uint16_t variant : lockVariants()) {
                cookies.push_back(xcb_grab_key_checked(c, 0, connection->root(),
                                                       grab.modifiers | variant, code,
                                                       XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
            }
        }
        uint8_t failure = 0;
        for (const xcb_void_cookie_t &cookie : cookies) {
            // Each cookie is checked, even after a refusal, so that no error is left unclaimed in
            // xcb; the first error code is the one returned.
            XcbPointer<xcb_generic_error_t> error(xcb_request_check(c, cookie));
            if (error && failure == 0)
                failure = error->error_code;
        }
        // Releasing a variant that another client holds touches only our own grabs.
        if (failure != 0) {
            ungrab(grab);
            connection->sync();
        }
        return failure;
    }

    void ungrab(const Grab &grab)
    {
        for (xcb_keycode_t code : grab.keycodes) {
            for (uint16_t variant : lockVariants()) {
                xcb_ungrab_key(connection->get(), code, connection->root(),
                               grab.modifiers | variant);
            }
        }
        connection->flush();
    }

    // The server does not refuse a client that grabs its own combination again, the new grab just
    // replaces the old one, so two actions wanting the same keys must be told apart here. Lock
    // variants need no comparing, as both grabs use the same ones.
    bool conflicts(const Grab &a, const Grab &b) const
    {
        if (a.modifiers != b.modifiers)
            return false;
        return std::any_of(a.keycodes.begin(), a.keycodes.end(), [&](xcb_keycode_t code) {
            return std::find(b.keycodes.begin(), b.keycodes.end(), code) != b.keycodes.end();
        });
    }

    void handle(const xcb_generic_event_t &event)
    {
        // The top bit only marks an event sent by another client with SendEvent; the lower seven
        // hold the type.
        switch (event.response_type & 0x7f) {
        case XCB_KEY_PRESS:
            keyPressed(reinterpret_cast<const xcb_key_press_event_t &>(event));
            break;
        case XCB_KEY_RELEASE: {
            const auto &release = reinterpret_cast<const xcb_key_release_event_t &>(event);
            // Kept for keyPressed(), which compares the next press with this key and time to
            // recognise a repeat.
            lastReleasedKey = release.detail;
            lastReleaseTime = release.time;
            break;
        }
        case XCB_MAPPING_NOTIFY:
            mappingChanged(event);
            break;
        default:
            break;
        }
    }

    // The queued call has q as its context object, so Qt drops it if q is deleted before the call
    // runs.
    void keyPressed(const xcb_key_press_event_t &press)
    {
        // A held key repeats as a release and a press with one timestamp.
        if (press.detail == lastReleasedKey && press.time == lastReleaseTime)
            return;
        // Leaves the modifiers a grab is stored with: Ctrl with Num Lock on and the first pointer
        // button down is 0x114, the core bits make it 0x14, and without the lock masks 0x12 it is
        // 0x04, plain Ctrl.
        const uint16_t modifiers = press.state & coreModifierBits & ~lockMasks();
        for (const auto &[action, grab] : grabs) {
            if (grab.modifiers == modifiers
                && std::find(grab.keycodes.begin(), grab.keycodes.end(), press.detail)
                        != grab.keycodes.end()) {
                // Queued: a receiver may change or delete this object.
                QMetaObject::invokeMethod(
                        q, [q = q, action = action] { emit q->activated(action); },
                        Qt::QueuedConnection);
                return;
            }
        }
    }

    // A new keyboard layout may put the keys and modifiers elsewhere: grab them where they are
    // now. (Switching between input devices also announces a mapping; nothing moves then.)
    void mappingChanged(const xcb_generic_event_t &event)
    {
        auto mapping = reinterpret_cast<const xcb_mapping_notify_event_t &>(event);
        if (mapping.request == XCB_MAPPING_POINTER)
            return;
        // Refreshed first, because the masks and the keycodes below are both looked up in this
        // table.
        xcb_refresh_keyboard_mapping(symbols.get(), &mapping);
        // Taken before the masks are read again: the old grabs were made with these variants,
        // while ungrab() would work them out from the new masks and miss some.
        const std::vector<uint16_t> oldVariants = lockVariants();
        readModifierMasks();
        // When a lock modifier moves, a grab with unchanged keys and modifiers still has the wrong
        // variants and must be made anew.
        const bool locksMoved = lockVariants() != oldVariants;
        for (auto &[action, grab] : grabs) {
            Grab moved{grab.shortcut, maskOf(grab.shortcut.modifiers()),
                       keycodesOf(grab.shortcut.key())};
            if (!locksMoved && moved.modifiers == grab.modifiers && moved.keycodes == grab.keycodes)
                continue;
            for (xcb_keycode_t code : grab.keycodes) {
                for (uint16_t variant : oldVariants)
                    xcb_ungrab_key(connection->get(), code, connection->root(),
                                   grab.modifiers | variant);
            }
            if (moved.keycodes.empty() || this->grab(moved) != 0) {
                qCWarning(lcShortcuts).noquote()
                        << "The shortcut" << grab.shortcut.toString() << "of" << action
                        << "cannot be grabbed after the keyboard changed";
                moved.keycodes.clear();
            }
            grab = moved;
        }
        connection->flush();
    }

    void lost()
    {
        // The grabs map is left as it is, so shortcut() still answers from it, while setShortcut()
        // refuses new shortcuts from here on.
        availability = ServiceAvailability::unavailable(ServiceAvailability::Reason::ConnectionLost,
                                                        connection->displayName());
        availability.reportOnce("Global shortcuts");
    }
};

GlobalShortcuts::GlobalShortcuts(const X11Display &display, QObject *parent)
    : QObject(parent), d(std::make_unique<Private>())
{
    d->q = this;
    d->connection = x11::XcbConnection::open(display, &d->availability);
    if (!d->connection) {
        d->availability.reportOnce("Global shortcuts");
        return;
    }
    d->symbols.reset(xcb_key_symbols_alloc(d->connection->get()));
    d->readModifierMasks();
    // Set last, so that handle() finds the symbols and the masks in place.
    d->connection->setEventHandler([this](const xcb_generic_event_t &event) { d->handle(event); },
                                   [this] { d->lost(); });
}

GlobalShortcuts::~GlobalShortcuts()
{
    // There is nothing to release without a working connection: the server drops a client's grabs
    // when its connection closes.
    if (!d->connection || d->connection->hasError())
        return;
    for (const auto &entry : d->grabs)
        d->ungrab(entry.second);
    d->connection->sync();
}

ServiceAvailability GlobalShortcuts::availability() const
{
    return d->availability;
}

KeyboardShortcut GlobalShortcuts::shortcut(const QString &action) const
{
    auto it = d->grabs.find(action);
    return it == d->grabs.end() ? KeyboardShortcut() : it->second.shortcut;
}

GlobalShortcuts::Result GlobalShortcuts::setShortcut(const QString &action,
                                                     const KeyboardShortcut &shortcut)
{
    using Status = Result::Status;
    auto fail = [&](Status status, const char *text) {
        return Result{status, tr(text).arg(shortcut.toString())};
    };
    auto current = d->grabs.find(action);
    // Handled before the availability check, so an action can give up its shortcut even after the
    // connection was lost; only the request to the server is left out then.
    if (shortcut.isEmpty()) {
        if (current != d->grabs.end()) {
            if (d->availability.isAvailable()) {
                d->ungrab(current->second);
                // Released means free: another application's grab sent after this returns
                // must not reach the server before the release does.
                d->connection->sync();
                d->connection->dispatchEvents();
            }
            d->grabs.erase(current);
        }
        return Result{Status::Released, QString()};
    }
    if (!d->availability.isAvailable()) {
        return Result{Status::Unavailable,
                      tr("Global shortcuts are not available: %1").arg(d->availability.text())};
    }
    // Leaves the existing grab alone, so there is no moment in which another application could
    // take the keys.
    if (current != d->grabs.end() && current->second.shortcut == shortcut)
        return Result{Status::Grabbed, QString()};
    if (!shortcut.isValidGlobalShortcut())
        return fail(Status::NotGlobal,
                    "The shortcut %1 needs Ctrl, Alt or Super, or a function key.");

    const Private::Grab wanted{shortcut, d->maskOf(shortcut.modifiers()),
                               d->keycodesOf(shortcut.key())};
    if (wanted.keycodes.empty())
        return fail(Status::NoSuchKey, "The shortcut %1 has no key on this keyboard.");
    for (const auto &[other, grab] : d->grabs) {
        if (other != action && d->conflicts(grab, wanted))
            return fail(Status::UsedByAnotherAction,
                        "The shortcut %1 is already used for another action.");
    }
    if (current != d->grabs.end())
        d->ungrab(current->second); // a grab of the same key with new modifiers may overlap
    // Waiting for the answers also covers the release sent just before, since the server handles
    // one connection's requests in order; no separate sync is needed.
    const uint8_t error = d->grab(wanted);
    if (error != 0) {
        // The old grab was released above and has to be taken again. If another client got it in
        // between, the entry goes, and shortcut() then returns an empty one.
        if (current != d->grabs.end() && d->grab(current->second) != 0) {
            qCWarning(lcShortcuts).noquote()
                    << "The shortcut" << current->second.shortcut.toString() << "of" << action
                    << "was lost while trying another";
            d->grabs.erase(current);
        }
        d->connection->dispatchEvents();
        if (error == errorBadAccess)
            return fail(Status::InUseElsewhere,
                        "The shortcut %1 is already used by another application.");
        qCWarning(lcShortcuts) << "Grabbing" << shortcut.storedForm() << "failed with X error"
                               << error;
        return fail(Status::Failed, "The shortcut %1 cannot be set.");
    }
    d->grabs[action] = wanted;
    // Waiting for answers can move events from the socket into xcb's own queue, so they are
    // dispatched now. The entry is stored first so that a press or a mapping change among them
    // finds it.
    d->connection->dispatchEvents();
    return Result{Status::Grabbed, QString()};
}

} // namespace platform
