#include "app/IntegrationsViewController.h"

#include <QLabel>

IntegrationsViewController::IntegrationsViewController(QWidget *parent)
    : PrefsPaneViewController(tr("Integrations"), QStringLiteral("square.on.square"), parent)
{
    auto *title = new QLabel(tr("No service is connected."), this);
    addRow(tr("Services:"), title);
    m_note = addNote(tr("Tikora will bring issues from Jira Cloud or a Jira server in as tasks and "
                        "send the time you tracked back as work logs. Connecting to Jira is not "
                        "part of this version yet."));
    finishLayout();
}
