#pragma once

#include "activityservice/ApplicationIdentity.h"
#include "activityservice/AtspiClient.h"
#include "activityservice/DocumentPortal.h"
#include "activityservice/Workspace.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <memory>
#include <optional>

class QSocketNotifier;

namespace activityservice {

// The user's applications on an X11 display with an EWMH window manager: the client list and the
// active window of the root, each client's process, identity and title, with property changes as
// the notices. An application is the set of client windows that share an identifier: the
// _GTK_APPLICATION_ID, else the WM_CLASS class matched to an installed desktop entry, else the
// class itself. Documents and browser addresses come from the accessibility tree.
class X11Workspace : public QObject, public Workspace
{
    Q_OBJECT
public:
    // Connects to `displayName` (the DISPLAY variable when empty). Under Wayland, with no display
    // or with no EWMH window manager, status() says so and the workspace lists nothing.
    explicit X11Workspace(const QByteArray &displayName = {}, QObject *parent = nullptr);
    ~X11Workspace() override;

    QList<RunningApplication> runningApplications() override;
    std::unique_ptr<ApplicationElement> applicationElement(const QString &bundleId) override;
    std::unique_ptr<ApplicationObserver>
    observe(const QString &bundleId, std::function<void(AppNotification)> callback) override;
    void addListener(WorkspaceListener *listener) override;
    void removeListener(WorkspaceListener *listener) override;
    ActivityServiceStatus status() const override { return m_status; }
    bool accessibilityEnabled() const override;

    // One read of the front application straight from the server: its identifier and the title
    // of the active window.
    struct FrontReading
    {
        QString bundleId;
        std::optional<QString> title;
    };
    std::optional<FrontReading> readFront();

    // For the elements.
    QList<xcb_window_t> windowsOf(const QString &bundleId) const;
    QList<quint32> processesOf(const QString &bundleId) const;
    xcb_window_t focusedWindowOf(const QString &bundleId) const;
    std::optional<QString> readTitle(xcb_window_t window);
    AtspiClient &atspi() { return *m_atspi; }
    // A document a sandboxed application opened through the document portal, as the user's own
    // file; any other document as it is.
    std::optional<QString> hostDocument(const std::optional<QString> &document);
    // Whether documents and addresses can be looked for at all.
    bool accessibilityReachable();

private:
    struct Client
    {
        quint32 pid = 0;
        QString bundleId;
        bool regular = false;
    };
    class Element;
    class Observer;

    void connectToDisplay(const QByteArray &displayName);
    void checkWindowManager();
    void processEvents();
    void handlePropertyChange(xcb_window_t window, xcb_atom_t atom);
    void refreshClients();
    void refreshActiveWindow();
    Client readClient(xcb_window_t window);
    QString identifierOf(xcb_window_t window, quint32 pid);
    QByteArray readProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                            xcb_atom_t *actualType = nullptr);
    void notifyObservers(const QString &bundleId, AppNotification notification);
    void lostDisplay();
    void drainSoon();

    ActivityServiceStatus m_status = ActivityServiceStatus::noDisplay;
    xcb_connection_t *m_connection = nullptr;
    xcb_ewmh_connection_t m_ewmh{};
    bool m_ewmhReady = false;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_atom_t m_gtkApplicationId = XCB_ATOM_NONE;
    std::unique_ptr<QSocketNotifier> m_notifier;

    QList<xcb_window_t> m_clientOrder;
    QHash<xcb_window_t, Client> m_clients;
    xcb_window_t m_activeWindow = XCB_WINDOW_NONE;
    QHash<QString, xcb_window_t> m_lastFocused;
    QList<Observer *> m_observers;
    QList<WorkspaceListener *> m_listeners;
    std::unique_ptr<AtspiClient> m_atspi;
    DocumentPortal m_portal;
    ApplicationIdentity m_identity;
    bool m_drainQueued = false;
};

} // namespace activityservice
