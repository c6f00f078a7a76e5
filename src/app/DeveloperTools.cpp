/*
 * Builds the developer window and the activity monitor on first request and shows the same ones
 * after that. Both the menu commands and the developer window's signal end in
 * showActivityMonitor().
 */
#include "app/DeveloperTools.h"

#include "app/DebugWindowController.h"
#include "autotracking/ASMViewController.h"
#include "platform/UserDefaults.h"

#include <QMenu>

bool DeveloperTools::enabled()
{
    return platform::UserDefaults::standard().boolForKey(enabledKey());
}

DeveloperTools::DeveloperTools(ActivitySource *source, QObject *parent)
    : QObject(parent), m_source(source)
{
}

DeveloperTools::~DeveloperTools()
{
    // The monitor is created without a parent, so it is deleted here; if it has already closed,
    // the pointer is null and this does nothing.
    delete m_activityMonitor.data();
}

ASMViewController *DeveloperTools::activityMonitor() const
{
    return m_activityMonitor.data();
}

void DeveloperTools::addMenuItems(QMenu *help)
{
    // The setting is read only as the menu is filled; changing it later leaves this menu as it is.
    if (!help || !enabled())
        return;
    help->addSeparator();
    help->addAction(tr("Developer…"), this, &DeveloperTools::showDeveloperWindow);
    help->addAction(tr("Activity Monitor…"), this, &DeveloperTools::showActivityMonitor);
}

void DeveloperTools::showDeveloperWindow()
{
    if (!m_developerWindow) {
        m_developerWindow = std::make_unique<DebugWindowController>();
        connect(m_developerWindow.get(), &DebugWindowController::activityMonitorRequested, this,
                &DeveloperTools::showActivityMonitor);
    }
    m_developerWindow->showWindow();
}

void DeveloperTools::showActivityMonitor()
{
    if (!m_activityMonitor) {
        m_activityMonitor = new ASMViewController(m_source);
        // Closing deletes the monitor and clears the QPointer, so the next request builds a new
        // one.
        m_activityMonitor->setAttribute(Qt::WA_DeleteOnClose);
    }
    ASMViewController *monitor = m_activityMonitor.data();
    monitor->show();
    monitor->raise();
    monitor->activateWindow();
}
