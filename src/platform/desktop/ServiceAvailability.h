#pragma once

#include <QString>

namespace platform {

// Whether a desktop service (idle time, global shortcuts) works in this session, and when it
// does not, why: a service that cannot tell never guesses, it says so.
class ServiceAvailability
{
public:
    enum class Reason {
        Available,
        WaylandSession,     // the X server (if any) sees only X11 clients' input
        NoDisplay,          // DISPLAY is empty
        DisplayUnreachable, // the X display cannot be opened; detail: its name
        ExtensionMissing,   // detail: the extension's name
        ConnectionLost,     // the X server went away; detail: the display's name
    };

    ServiceAvailability() = default; // available
    static ServiceAvailability unavailable(Reason reason, const QString &detail = QString());

    bool isAvailable() const { return m_reason == Reason::Available; }
    Reason reason() const { return m_reason; }
    const QString &detail() const { return m_detail; }

    // One sentence on the cause, for the log and for the settings that depend on the service.
    QString text() const;

    // Writes text() to the log as a warning, once per process for each service and reason, so
    // that a service that is polled does not repeat itself. Nothing when available.
    void reportOnce(const char *service) const;

    friend bool operator==(const ServiceAvailability &, const ServiceAvailability &) = default;

private:
    ServiceAvailability(Reason reason, const QString &detail) : m_reason(reason), m_detail(detail)
    { }

    Reason m_reason = Reason::Available;
    QString m_detail;
};

} // namespace platform
