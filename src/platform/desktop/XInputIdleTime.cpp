#include "platform/desktop/XInputIdleTime.h"

#include "platform/desktop/x11/XcbConnection.h"

#include <xcb/xinput.h>

#include <bitset>
#include <ctime>

namespace platform {

using x11::XcbPointer;

namespace {

// Time since boot, suspend included: a machine that slept had no input meanwhile.
double bootSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

constexpr uint32_t rawInputMask = XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS
        | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS
        | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE | XCB_INPUT_XI_EVENT_MASK_RAW_MOTION
        | XCB_INPUT_XI_EVENT_MASK_RAW_TOUCH_BEGIN | XCB_INPUT_XI_EVENT_MASK_RAW_TOUCH_UPDATE
        | XCB_INPUT_XI_EVENT_MASK_RAW_TOUCH_END;

} // namespace

struct XInputIdleTime::Private
{
    std::unique_ptr<x11::XcbConnection> connection;
    ServiceAvailability availability;
    uint8_t opcode = 0;
    std::bitset<256> modifierKeys;
    bool listening = false;
    double lastInput = 0.0;

    void selectRawEvents(uint32_t mask)
    {
        struct
        {
            xcb_input_event_mask_t header;
            uint32_t bits;
        } selection{};
        selection.header.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
        selection.header.mask_len = 1;
        selection.bits = mask;
        xcb_input_xi_select_events(connection->get(), connection->root(), 1, &selection.header);
        connection->sync();
    }

    void readModifierKeys()
    {
        xcb_connection_t *c = connection->get();
        XcbPointer<xcb_get_modifier_mapping_reply_t> reply(
                xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
        modifierKeys.reset();
        if (!reply)
            return;
        const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(reply.get());
        const int count = xcb_get_modifier_mapping_keycodes_length(reply.get());
        for (int i = 0; i < count; ++i) {
            if (codes[i] != 0)
                modifierKeys.set(codes[i]);
        }
    }

    void handle(const xcb_generic_event_t &event)
    {
        const uint8_t type = event.response_type & 0x7f;
        if (type == XCB_MAPPING_NOTIFY) {
            const auto &mapping = reinterpret_cast<const xcb_mapping_notify_event_t &>(event);
            if (mapping.request != XCB_MAPPING_POINTER)
                readModifierKeys();
            return;
        }
        if (type != XCB_GE_GENERIC)
            return;
        const auto &generic = reinterpret_cast<const xcb_ge_generic_event_t &>(event);
        if (generic.extension != opcode || !listening)
            return;
        switch (generic.event_type) {
        case XCB_INPUT_RAW_KEY_PRESS:
        case XCB_INPUT_RAW_KEY_RELEASE: {
            const auto &key = reinterpret_cast<const xcb_input_raw_key_press_event_t &>(event);
            if (key.detail < modifierKeys.size() && modifierKeys.test(key.detail))
                return;
            lastInput = bootSeconds();
            return;
        }
        case XCB_INPUT_RAW_BUTTON_PRESS:
        case XCB_INPUT_RAW_BUTTON_RELEASE:
        case XCB_INPUT_RAW_MOTION:
        case XCB_INPUT_RAW_TOUCH_BEGIN:
        case XCB_INPUT_RAW_TOUCH_UPDATE:
        case XCB_INPUT_RAW_TOUCH_END:
            lastInput = bootSeconds();
            return;
        default:
            return;
        }
    }

    void lost()
    {
        availability = ServiceAvailability::unavailable(ServiceAvailability::Reason::ConnectionLost,
                                                        connection->displayName());
        availability.reportOnce("Idle detection");
        listening = false;
    }
};

XInputIdleTime::XInputIdleTime(const X11Display &display) : d(std::make_unique<Private>())
{
    d->connection = x11::XcbConnection::open(display, &d->availability);
    if (!d->connection)
        return;
    xcb_connection_t *c = d->connection->get();
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(c, &xcb_input_id);
    XcbPointer<xcb_input_xi_query_version_reply_t> version;
    if (extension && extension->present) {
        // 2.1 is the version from which raw events reach us also while another client grabs
        // the device (a game, a drag, a menu).
        version.reset(
                xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
    }
    if (!version || version->major_version < 2
        || (version->major_version == 2 && version->minor_version < 1)) {
        d->availability
                = ServiceAvailability::unavailable(ServiceAvailability::Reason::ExtensionMissing,
                                                   QStringLiteral("XInputExtension 2.1"));
        d->connection.reset();
        return;
    }
    d->opcode = extension->major_opcode;
    d->readModifierKeys();
    d->connection->setEventHandler([this](const xcb_generic_event_t &event) { d->handle(event); },
                                   [this] { d->lost(); });
}

XInputIdleTime::~XInputIdleTime() = default;

ServiceAvailability XInputIdleTime::availability() const
{
    return d->availability;
}

bool XInputIdleTime::isListening() const
{
    return d->listening;
}

void XInputIdleTime::start()
{
    if (!d->availability.isAvailable() || d->listening)
        return;
    d->selectRawEvents(rawInputMask);
    d->lastInput = bootSeconds();
    d->listening = true;
}

void XInputIdleTime::stop()
{
    if (!d->listening)
        return;
    d->listening = false;
    if (d->availability.isAvailable())
        d->selectRawEvents(0);
}

std::optional<double> XInputIdleTime::idleSeconds()
{
    if (!d->availability.isAvailable() || !d->listening)
        return std::nullopt;
    // A round trip first: the server has then sent every raw event of the input it handled
    // before this call, and they are read here, not at the event loop's next turn.
    d->connection->sync();
    d->connection->dispatchEvents();
    if (!d->availability.isAvailable() || !d->listening)
        return std::nullopt;
    return std::max(0.0, bootSeconds() - d->lastInput);
}

} // namespace platform
