#pragma once

#include "platform/ObservationToken.h"
#include "platform/store/FetchedResultsController.h"

#include <QObject>
#include <QPointer>

#include <memory>

class BilledPopupViewController;
class LumoBadgeDarkButton;
class Popover;
class QWidget;
class Session;

// The reports window's billed-sessions button: its badge shows while billed sessions exist, it
// flashes when sessions are marked billed ("flashButton"), and a click opens the billed
// sessions popup below it.
class BilledPopupButtonController : public QObject
{
    Q_OBJECT
public:
    // Makes the button as a child of `parent`.
    explicit BilledPopupButtonController(QWidget *parent);
    ~BilledPopupButtonController() override;

    LumoBadgeDarkButton *billedPopUpButton() const { return m_button; }
    bool isBadgeShown() const;
    void updateBilledBadge();
    // Opens the popup (a new one every time) below the button.
    void billedPopupButtonClicked();
    Popover *popover() const;
    BilledPopupViewController *popup() const;

private:
    LumoBadgeDarkButton *m_button = nullptr;
    std::unique_ptr<platform::store::FetchedResultsController<Session>> m_billed;
    platform::ObservationToken m_flashObserver;
    QPointer<Popover> m_popover;
};
