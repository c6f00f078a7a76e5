#pragma once

#include "model/Currency.h"
#include "platform/ObservationToken.h"
#include "platform/desktop/ServiceAvailability.h"
#include "ui/PrefsPaneViewController.h"

#include <QList>

#include <array>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;

// The Tracking pane: when the user counts as idle, which short sessions are dropped, how session
// ends are rounded, the currency of hourly rates, and what auto-tracking cannot do here while it
// is switched on.
class TrackingPrefsViewController : public PrefsPaneViewController
{
    Q_OBJECT
public:
    // The idle timeouts offered, in seconds; the pop-up's item after them turns idle detection
    // off.
    static constexpr std::array<double, 8> _idlingTimeoutOptions
            = {60, 180, 300, 600, 900, 1800, 2700, 3600};
    static constexpr int idleDetectionOffIndex = 8;

    // Whether idle time can be read in this session (X11 with the XInput2 extension). Tests
    // install their own; an empty one goes back to asking the session.
    using AvailabilityProvider = std::function<platform::ServiceAvailability()>;
    static AvailabilityProvider setIdleAvailabilityProvider(AvailabilityProvider provider);
    // Whether the session's accessibility bus is switched on (documents and web addresses need
    // it). Tests install their own; an empty one goes back to asking the session bus.
    using AccessibilityProvider = std::function<bool()>;
    static AccessibilityProvider setAccessibilityProvider(AccessibilityProvider provider);

    explicit TrackingPrefsViewController(QWidget *parent = nullptr);

    // The position of the idle timeout among the options; idleDetectionOffIndex for 0 (off) and
    // for any value not offered.
    int idlingTimeoutIndex() const;
    // An option's position sets its timeout; any other index turns idle detection off.
    void setIdlingTimeoutIndex(int index);

    // The currency pop-up's action: stores the selected currency's symbol ("$" when it has none)
    // and code ("USD" when it has none). Nothing without a selected item.
    void selectCurrencyItem(QObject *sender);

    const QList<Currency> &items() const { return m_items; }
    QComboBox *currencyPopUpButton() const { return m_currencyPopUpButton; }
    QComboBox *idlingTimeoutPopUp() const { return m_idlingTimeout; }
    QLabel *idleDetectionNote() const { return m_idleNote; }
    // What stands in auto-tracking's way while it is switched on; hidden when nothing does.
    QLabel *autoTrackingNote() const { return m_autoTrackingNote; }
    QComboBox *dropSessionThresholdPopUp() const { return m_dropThreshold; }
    QCheckBox *roundingCheckBox() const { return m_rounding; }
    QComboBox *roundingToPopUp() const { return m_roundingTo; }
    QComboBox *roundingMethodPopUp() const { return m_roundingMethod; }

private:
    void fillCurrencyPopUp();
    void updateRoundingControls();
    void updateAutoTrackingNote();

    QList<Currency> m_items;
    QComboBox *m_idlingTimeout = nullptr;
    QLabel *m_idleNote = nullptr;
    QComboBox *m_dropThreshold = nullptr;
    QCheckBox *m_rounding = nullptr;
    QComboBox *m_roundingTo = nullptr;
    QComboBox *m_roundingMethod = nullptr;
    QComboBox *m_currencyPopUpButton = nullptr;
    QLabel *m_autoTrackingNote = nullptr;
    QLabel *m_autoTrackingTitle = nullptr;
    QWidget *m_autoTrackingSeparator = nullptr;
    std::vector<platform::ObservationToken> m_observations;
};
