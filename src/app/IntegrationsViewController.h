#pragma once

#include "app/PrefsPaneViewController.h"

class QLabel;

// The Integrations pane: where the connections to other services (Jira Cloud, Jira servers) are
// made. Its place and tab are fixed here; the services fill it as they come.
class IntegrationsViewController : public PrefsPaneViewController
{
    Q_OBJECT
public:
    explicit IntegrationsViewController(QWidget *parent = nullptr);

    QLabel *note() const { return m_note; }

private:
    QLabel *m_note = nullptr;
};
