/*
 * Shows a list of two services beside a stack of their panes, and lets the user drop a sign-in
 * from the list. The row number ties everything together: row 0 is the cloud client, row 1 the
 * server client, and the same number indexes the cells, the panes and the pages of the stack. A
 * click in a cell travels as disconnectRequested to the controller, which makes the client forget
 * its sign-in, hides the button and posts a notification. A reload notification or the loaded
 * keyring makes the controller read the sign-in state again.
 */
#include "app/IntegrationsViewController.h"

#include "engine/jira/JiraClient.h"
#include "engine/jira/JiraCloudClient.h"
#include "engine/jira/SecretStore.h"
#include "integrations/JiraCloudController.h"
#include "integrations/JiraController.h"
#include "platform/NotificationCenter.h"
#include "ui/Palette.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>

namespace {

constexpr int integrationsWidth = 780;
constexpr int paneHeight = 470;
constexpr int listWidth = 190;

// The service's image: a rounded tile in Jira's blue with a white diamond, as the service
// marks itself; the server's tile is darker.
QPixmap serviceImage(int row, qreal ratio)
{
    const int side = 28;
    // The bitmap is sized in device pixels while the drawing stays in a 28 by 28 logical square:
    // at a ratio of 2 it holds 56 by 56 pixels, so the tile stays sharp.
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(row == 0 ? QColor(0x26, 0x84, 0xff) : QColor(0x0b, 0x4f, 0xb3));
    painter.drawRoundedRect(QRectF(0, 0, side, side), 6, 6);
    painter.setBrush(Qt::white);
    QPainterPath diamond;
    diamond.moveTo(side / 2.0, 6);
    diamond.lineTo(side - 6, side / 2.0);
    diamond.lineTo(side / 2.0, side - 6);
    diamond.lineTo(6, side / 2.0);
    diamond.closeSubpath();
    painter.drawPath(diamond);
    painter.setBrush(row == 0 ? QColor(0x26, 0x84, 0xff) : QColor(0x0b, 0x4f, 0xb3));
    painter.drawEllipse(QPointF(side / 2.0, side / 2.0), 3.2, 3.2);
    return pixmap;
}

} // namespace

IntegrationServiceCellView::IntegrationServiceCellView(int row, const QString &title,
                                                       QWidget *parent)
    : QWidget(parent), m_row(row)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    auto *image = new QLabel(this);
    image->setPixmap(serviceImage(row, devicePixelRatioF()));
    layout->addWidget(image);
    m_title = new QLabel(title, this);
    layout->addWidget(m_title, 1);
    m_disconnect = new QPushButton(tr("Disconnect"), this);
    m_disconnect->setToolTip(tr("Forget the sign-in to %1").arg(title));
    layout->addWidget(m_disconnect);
    connect(m_disconnect, &QPushButton::clicked, this, [this] {
        m_disconnect->hide();
        emit disconnectRequested(m_row);
    });
}

// The clients are held by reference, so ones passed in must outlive the pane.
IntegrationsViewController::IntegrationsViewController(QWidget *parent, JiraCloudClient *cloud,
                                                       JiraClient *server)
    : PrefsPaneViewController(tr("Integrations"), QStringLiteral("square.on.square"), parent),
      m_cloud(cloud ? *cloud : JiraCloudClient::shared()),
      m_server(server ? *server : JiraClient::shared())
{
    const QStringList titles{tr("Jira Cloud"), tr("Jira")};
    m_tableView = new QListWidget(this);
    m_tableView->setFixedWidth(listWidth);
    m_tableView->setFocusPolicy(Qt::NoFocus);
    m_tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_serviceBox = new QStackedWidget(this);
    m_services = {new JiraCloudController(&m_cloud, m_serviceBox),
                  new JiraController(&m_server, m_serviceBox)};
    for (int row = 0; row < 2; ++row) {
        // Pages are appended, so adding them in row order gives each page the index of its list
        // row, which the currentRowChanged handler relies on.
        m_serviceBox->addWidget(m_services[std::size_t(row)]);
        auto *item = new QListWidgetItem(m_tableView);
        // The list takes the row's size from the item, not from the widget set on it, so the
        // height for the cell has to be given here.
        item->setSizeHint(QSize(listWidth - 4, 44));
        auto *cell = new IntegrationServiceCellView(row, titles[row], m_tableView);
        m_cells[std::size_t(row)] = cell;
        m_tableView->setItemWidget(item, cell);
        connect(cell, &IntegrationServiceCellView::disconnectRequested, this,
                &IntegrationsViewController::integrationServiceCellDidDisconnect);
        updateDisconnectButton(row);
    }
    // The cast is unchecked and relies on the base pane having installed a QGridLayout.
    auto *grid = static_cast<QGridLayout *>(layout());
    auto *row = new QWidget(this);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(16);
    rowLayout->addWidget(m_tableView);
    rowLayout->addWidget(m_serviceBox, 1);
    grid->addWidget(row, 0, 0, 1, 2);
    grid->setRowStretch(0, 1);

    // Connected before the first setCurrentRow, so that this selection goes through the handler
    // too; -1 means that no row is selected.
    connect(m_tableView, &QListWidget::currentRowChanged, this, [this](int current) {
        if (current >= 0)
            m_serviceBox->setCurrentIndex(current);
    });
    m_tableView->setCurrentRow(0);
    m_reloadObservation = platform::NotificationCenter::defaultCenter().addObserver(
            JiraPane::reloadNotification, nullptr, [this](const auto &) { reload(); });
    // The server's sign-in state is known once the keyring has answered.
    QPointer<IntegrationsViewController> self(this);
    // The answer may come after the pane is gone; the QPointer is null by then and the callback
    // does nothing.
    m_server.secrets().whenLoaded([self] {
        if (auto *const pane = self.data())
            pane->updateDisconnectButton(1);
    });
    setFixedSize(integrationsWidth, paneHeight);
}

IntegrationsViewController::~IntegrationsViewController() = default;

void IntegrationsViewController::updateDisconnectButton(int row)
{
    IntegrationServiceCellView *cell = m_cells.at(std::size_t(row));
    // Until the secrets are loaded the server counts as not connected, and
    // hasStoredAuthorization() is not asked.
    const bool connected = row == 0 ? JiraCloudClient::isAuthorized()
                                    : m_server.secrets().isLoaded()
                                            && m_server.hasStoredAuthorization();
    cell->disconnectButton()->setVisible(connected);
}

void IntegrationsViewController::reload()
{
    const int row = m_tableView->currentRow();
    // Without a selected row currentRow() is -1, which at() would answer with an exception.
    if (row >= 0)
        updateDisconnectButton(row);
}

void IntegrationsViewController::integrationServiceCellDidDisconnect(int row)
{
    // The whole sign-in goes: tokens and secrets from the keyring, site and account ids from
    // the settings; the synced folders and their tasks stay.
    if (row == 0)
        m_cloud.forgetSignIn();
    else if (row == 1)
        m_server.forgetSignIn();
    // A click has hidden the button already; this covers a direct call of the method. The
    // notification comes last, so that its observers find the sign-in forgotten.
    m_cells.at(std::size_t(row))->disconnectButton()->hide();
    platform::NotificationCenter::defaultCenter().post(JiraPane::disconnectNotification);
}
