#pragma once

#include "platform/ObservationToken.h"
#include "ui/PrefsPaneViewController.h"

#include <QStringList>

#include <array>

class JiraCloudClient;
class JiraClient;
class JiraPane;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;

// One row of the services list: the service's image, its title and its disconnect button.
class IntegrationServiceCellView : public QWidget
{
    Q_OBJECT
public:
    IntegrationServiceCellView(int row, const QString &title, QWidget *parent = nullptr);

    int row() const { return m_row; }
    QLabel *titleLabel() const { return m_title; }
    QPushButton *disconnectButton() const { return m_disconnect; }

signals:
    // The disconnect button was pressed (it hides itself first).
    void disconnectRequested(int row);

private:
    int m_row;
    QLabel *m_title;
    QPushButton *m_disconnect;
};

// The Integrations pane: the two Jira services, "Jira Cloud" (row 0) and "Jira" (row 1, a
// self-hosted server), each with a disconnect button while it is connected, beside the pane of
// the selected service. Disconnecting forgets the service's sign-in (tokens, secrets, site and
// account) and tells both service panes ("onDisconnect"); a pane's sign-in ("reload") shows the
// selected row's button again.
class IntegrationsViewController : public PrefsPaneViewController
{
    Q_OBJECT
public:
    // The clients default to the shared ones.
    explicit IntegrationsViewController(QWidget *parent = nullptr, JiraCloudClient *cloud = nullptr,
                                        JiraClient *server = nullptr);
    ~IntegrationsViewController() override;

    QListWidget *tableView() const { return m_tableView; }
    QStackedWidget *serviceBox() const { return m_serviceBox; }
    JiraPane *service(int row) const { return m_services.at(std::size_t(row)); }
    IntegrationServiceCellView *cell(int row) const { return m_cells.at(std::size_t(row)); }

    // Shows the row's disconnect button by the service's sign-in state.
    void reload();
    void integrationServiceCellDidDisconnect(int row);

private:
    void updateDisconnectButton(int row);

    JiraCloudClient &m_cloud;
    JiraClient &m_server;
    QListWidget *m_tableView = nullptr;
    QStackedWidget *m_serviceBox = nullptr;
    std::array<JiraPane *, 2> m_services{};
    std::array<IntegrationServiceCellView *, 2> m_cells{};
    platform::ObservationToken m_reloadObservation;
};
