/*
 * Runs a button whose badge shows whether there are billed sessions and whose click opens a
 * popover. The constructor connects three inputs: clicks, a flash notification and a fetched
 * results controller over the sessions in the billed state. A change in that result calls
 * updateBilledBadge, which sets the badge from the controller's current sections.
 */
#include "reports/BilledPopupButtonController.h"

#include "engine/sessions/SessionBilling.h"
#include "model/DataProvider.h"
#include "model/Session.h"
#include "platform/NotificationCenter.h"
#include "sessions/BilledPopupViewController.h"
#include "ui/LumoBadgeDarkButton.h"
#include "ui/Palette.h"
#include "ui/Popover.h"

using platform::store::FetchRequest;

BilledPopupButtonController::BilledPopupButtonController(QWidget *parent) : QObject(parent)
{
    m_button = new LumoBadgeDarkButton(parent);
    m_button->setObjectName(QStringLiteral("BilledPopUpButton"));
    m_button->setTitle(tr("Billed"));
    m_button->setToolTip(tr("Billed Sessions"));
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setFixedHeight(24);
    m_button->setupBadge();
    m_button->setFlashColor(Palette::paletteOrangeFF7601());
    connect(m_button, &QAbstractButton::clicked, this, [this] { billedPopupButtonClicked(); });

    // Queued: the list that posts it is still in its click.
    m_flashObserver = platform::NotificationCenter::defaultCenter().addObserver(
            SessionBilling::flashButtonNotification, nullptr,
            [button = QPointer<LumoBadgeDarkButton>(m_button)](const platform::Notification &) {
                // The observer holds a guarded pointer, so a notification that comes after the
                // button is gone does nothing.
                LumoBadgeDarkButton *target = button.data();
                if (!target)
                    return;
                QMetaObject::invokeMethod(
                        target,
                        [button] {
                            // Checked again because the button may be destroyed between the
                            // queueing and this call.
                            if (LumoBadgeDarkButton *shown = button.data())
                                shown->flashBackground();
                        },
                        Qt::QueuedConnection);
            });

    // Without a provider m_billed stays null, and the badge is hidden.
    if (DataProvider *provider = DataProvider::shared()) {
        FetchRequest<Session> request;
        request.predicate = [](const Session &s) { return s.billableState() == Session::billed; };
        m_billed = std::make_unique<platform::store::FetchedResultsController<Session>>(
                provider->managedObjectContext(), request);
        m_billed->delegate.didChangeContent = [this] { updateBilledBadge(); };
        m_billed->performFetch();
    }
    // Sets the first state directly, also where no fetch was made.
    updateBilledBadge();
}

BilledPopupButtonController::~BilledPopupButtonController()
{
    // The popover is created without a parent, so it is deleted here; deleting null does nothing.
    delete m_popover.data();
}

bool BilledPopupButtonController::isBadgeShown() const
{
    return m_button->hasBadgeLayer() && !m_button->badgeLayer().hidden;
}

void BilledPopupButtonController::updateBilledBadge()
{
    const bool any = m_billed && !m_billed->sections().empty();
    m_button->badgeLayer().hidden = !any;
    m_button->update();
}

Popover *BilledPopupButtonController::popover() const
{
    return m_popover;
}

BilledPopupViewController *BilledPopupButtonController::popup() const
{
    const Popover *shown = m_popover.data();
    if (!shown)
        return nullptr;
    // The cast gives null as well when the content is of another type.
    return qobject_cast<BilledPopupViewController *>(shown->contentViewController());
}

void BilledPopupButtonController::billedPopupButtonClicked()
{
    // Each click replaces the popover: the previous one goes first, so this controller never keeps
    // two, and the content is built anew.
    delete m_popover.data();
    m_popover = new Popover;
    m_popover->setObjectName(QStringLiteral("BilledPopover"));
    m_popover->setContentViewController(new BilledPopupViewController);
    m_popover->show(m_button->rect(), m_button, Qt::BottomEdge);
}
