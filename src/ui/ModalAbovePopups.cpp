#include "ui/ModalAbovePopups.h"

#include "ui/Popover.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>

ModalAbovePopups::ModalAbovePopups(QObject *parent) : QObject(parent) { }

void ModalAbovePopups::install()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!qobject_cast<QApplication *>(application)
        || application->findChild<ModalAbovePopups *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    application->installEventFilter(new ModalAbovePopups(application));
}

bool ModalAbovePopups::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Hide) && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->isWindow() && widget->isModal()) {
            if (type == QEvent::Show)
                modalShown(widget);
            else
                modalHidden(widget);
        }
    }
    return false;
}

void ModalAbovePopups::modalShown(QWidget *modal)
{
    Suspension suspension{modal, {}};
    // Topmost first; each hidden popup leaves the next one on top. Bounded, should a popup
    // refuse to go.
    for (int i = 0; i < 32; ++i) {
        QWidget *popup = QApplication::activePopupWidget();
        if (!popup || popup == modal)
            break;
        if (auto *popover = qobject_cast<Popover *>(popup))
            suspension.popovers.emplace_back(popover);
        popup->hide();
    }
    if (!suspension.popovers.empty())
        m_suspensions.push_back(std::move(suspension));
}

void ModalAbovePopups::modalHidden(QWidget *modal)
{
    const auto found = std::find_if(m_suspensions.begin(), m_suspensions.end(),
                                    [modal](const Suspension &s) { return s.modal == modal; });
    if (found == m_suspensions.end())
        return;
    std::vector<QPointer<Popover>> popovers = std::move(found->popovers);
    m_suspensions.erase(found);
    // Once the question's answer has been acted on: a popover that closes because of it (its
    // form saved) does not flash back first.
    QTimer::singleShot(0, this, [this, popovers = std::move(popovers)] { bringBack(popovers); });
}

void ModalAbovePopups::bringBack(const std::vector<QPointer<Popover>> &popovers)
{
    // Acting on the answer may have brought up another modal window (the failure of the save
    // the answer led to), which is up now in an event loop of its own. A popup shown over it
    // would hold the keyboard and the pointer while the modal window blocks the popup: neither
    // could be answered. The popovers wait for that window to go as well.
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible()) {
        auto found = std::find_if(m_suspensions.begin(), m_suspensions.end(),
                                  [modal](const Suspension &s) { return s.modal == modal; });
        if (found == m_suspensions.end())
            found = m_suspensions.insert(m_suspensions.end(), Suspension{modal, {}});
        for (const QPointer<Popover> &popover : popovers) {
            if (popover)
                found->popovers.push_back(popover);
        }
        return;
    }
    for (const QPointer<Popover> &popover : popovers) {
        if (popover)
            popover->showAgain();
    }
}
