/*
 * Builds the pane for idle time, short sessions, rounding, currency and the state of
 * auto-tracking. Most controls are tied to PrefsManager through PrefsBinding, with the item's data
 * as the stored value or as an index that is converted to it. The currency list is handled by
 * hand, because one choice stores two settings, a symbol and a code. The auto-tracking note is
 * worked out again whenever the switch or its reported problem changes, and the layout is finished
 * anew because rows appear or vanish with it.
 */
#include "app/TrackingPrefsViewController.h"

#include "engine/PrefsManager.h"
#include "engine/autotracking/AutoTrackingSwitch.h"
#include "model/CurrencySetting.h"
#include "platform/NotificationCenter.h"
#include "platform/Observation.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/AccessibilityAccess.h"
#include "platform/desktop/IdleTimeSource.h"
#include "ui/PrefsBinding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace {

// Empty unless setIdleAvailabilityProvider has set one; idleAvailability() then asks the desktop
// itself.
TrackingPrefsViewController::AvailabilityProvider &idleAvailabilityProvider()
{
    static TrackingPrefsViewController::AvailabilityProvider provider;
    return provider;
}

platform::ServiceAvailability idleAvailability()
{
    if (const auto &provider = idleAvailabilityProvider())
        return provider();
    // Idle detection does not count a modifier key pressed alone, which takes XInput2.
    const auto source = platform::IdleTimeSource::create(
            platform::IdleTimeSource::Input::ExceptLoneModifiers);
    return source->availability();
}

TrackingPrefsViewController::AccessibilityProvider &accessibilityProvider()
{
    static TrackingPrefsViewController::AccessibilityProvider provider;
    return provider;
}

bool accessibilityEnabled()
{
    if (const auto &provider = accessibilityProvider())
        return provider();
    return platform::AccessibilityAccess::accessibilityBusEnabled(QDBusConnection::sessionBus());
}

// These stand in both when nothing is stored and when a chosen currency lacks a symbol or a code.
const QString defaultSymbol = QStringLiteral("$");
const QString defaultCode = QStringLiteral("USD");

// The name is preferred and the code takes its place when there is none. A currency named "Euro"
// with the symbol "€" gives "Euro (€)"; one with only the code "EUR" gives "EUR".
QString currencyTitle(const Currency &currency)
{
    QString title = currency.currencyName.value_or(currency.currencyCode.value_or(QString()));
    if (currency.currencySymbol && !currency.currencySymbol->isEmpty())
        title += QStringLiteral(" (") + *currency.currencySymbol + QLatin1Char(')');
    return title;
}

} // namespace

// Returns the provider used so far, so that a caller can put it back. The constructor asks for the
// availability once, so a new provider affects only panes made afterwards.
TrackingPrefsViewController::AvailabilityProvider
TrackingPrefsViewController::setIdleAvailabilityProvider(AvailabilityProvider provider)
{
    return std::exchange(idleAvailabilityProvider(), std::move(provider));
}

// Also returns the previous provider. Unlike the idle one it is asked on updates of the
// auto-tracking note, so an open pane picks up a change at its next update.
TrackingPrefsViewController::AccessibilityProvider
TrackingPrefsViewController::setAccessibilityProvider(AccessibilityProvider provider)
{
    return std::exchange(accessibilityProvider(), std::move(provider));
}

TrackingPrefsViewController::TrackingPrefsViewController(QWidget *parent)
    : PrefsPaneViewController(tr("Tracking"), QStringLiteral("timer"), parent),
      m_items(Currency::allCurrencies())
{
    // Idle detection.
    m_idlingTimeout = new QComboBox(this);
    const QString idleTitles[] = {
            tr("After 1 minute"),   tr("After 3 minutes"),  tr("After 5 minutes"),
            tr("After 10 minutes"), tr("After 15 minutes"), tr("After 30 minutes"),
            tr("After 45 minutes"), tr("After 1 hour"),     tr("Never"),
    };
    // The loop includes idleDetectionOffIndex, so that constant must be the index of "Never" in
    // the titles, 8; a larger one would read past the array.
    for (int index = 0; index <= idleDetectionOffIndex; ++index)
        m_idlingTimeout->addItem(idleTitles[index], index);
    addRow(tr("Ask about idle time:"), m_idlingTimeout);
    // The setting holds a timeout while the list works with indexes; the two index methods convert
    // between them.
    PrefsBinding::popUp(
            m_idlingTimeout, "userIdlingTimeout", [this] { return idlingTimeoutIndex(); },
            [this](const QVariant &index) { setIdlingTimeoutIndex(index.toInt()); });
    const platform::ServiceAvailability availability = idleAvailability();
    m_idleNote = addNote(availability.isAvailable()
                                 ? QString()
                                 : tr("Idle time cannot be detected in this session: %1")
                                           .arg(availability.text()));
    m_idleNote->setVisible(!availability.isAvailable());
    availability.reportOnce("idle detection");
    addSeparator();

    // Dropping short sessions: the thresholds by index, the last meaning never.
    m_dropThreshold = new QComboBox(this);
    const QStringList &labels = PrefsManager::shared()._dropSessionThresholdLabels;
    // The last threshold stands for never and gets its own title. With five values never is 4: the
    // loop adds 0 to 3 from the labels, and "Never" follows with 4.
    const int never = int(PrefsManager::_dropSessionThresholdValues.size()) - 1;
    for (int index = 0; index < never; ++index)
        m_dropThreshold->addItem(labels.value(index), index);
    m_dropThreshold->addItem(tr("Never"), never);
    addRow(tr("Drop sessions shorter than:"), m_dropThreshold);
    PrefsBinding::popUp(
            m_dropThreshold, "dropSessionThreshold", [] { return PrefsManager::shared().dropSessionThreshold(); },
            [](const QVariant &index) { PrefsManager::shared().setDropSessionThreshold(index.toInt()); });
    addNote(tr("A paused session shorter than this is removed."));
    addSeparator();

    // Rounding of session ends.
    m_rounding = new QCheckBox(tr("Round the end of each session"), this);
    addRow(tr("Rounding:"), m_rounding);
    PrefsBinding::checkBox(
            m_rounding, "roundingEnabled", [] { return PrefsManager::shared().roundingEnabled(); },
            [](bool on) { PrefsManager::shared().setRoundingEnabled(on); });

    m_roundingMethod = new QComboBox(this);
    // The item's data is the enumerator's value, not the position, so the items can be reordered
    // without changing what a stored setting means.
    m_roundingMethod->addItem(tr("to the nearest"), int(RoundingMethodOption::nearest));
    m_roundingMethod->addItem(tr("up to"), int(RoundingMethodOption::up));
    m_roundingMethod->addItem(tr("down to"), int(RoundingMethodOption::down));
    PrefsBinding::popUp(
            m_roundingMethod, "roundingMethod", [] { return int(PrefsManager::shared().roundingMethod()); },
            [](const QVariant &method) {
                PrefsManager::shared().setRoundingMethod(RoundingMethodOption(method.toInt()));
            });
    m_roundingTo = new QComboBox(this);
    const QString units[] = {tr("1 minute"),   tr("5 minutes"),  tr("6 minutes"), tr("10 minutes"),
                             tr("15 minutes"), tr("30 minutes"), tr("1 hour")};
    // Here the position itself is stored: "15 minutes" is 4. Inserting or reordering units would
    // change the meaning of settings already saved.
    for (int index = 0; index < int(std::size(units)); ++index)
        m_roundingTo->addItem(units[index], index);
    PrefsBinding::popUp(
            m_roundingTo, "roundingTo", [] { return PrefsManager::shared().roundingTo(); },
            [](const QVariant &index) { PrefsManager::shared().setRoundingTo(index.toInt()); });
    auto *roundingRow = new QWidget(this);
    auto *roundingLayout = new QHBoxLayout(roundingRow);
    roundingLayout->setContentsMargins(0, 0, 0, 0);
    roundingLayout->addWidget(m_roundingMethod);
    roundingLayout->addWidget(m_roundingTo);
    addRow(QString(), roundingRow);
    connect(m_rounding, &QCheckBox::toggled, this, [this] { updateRoundingControls(); });
    // The toggled signal comes only with a change, so the state at opening is applied by hand.
    updateRoundingControls();
    addSeparator();

    // Currency.
    m_currencyPopUpButton = new QComboBox(this);
    m_currencyPopUpButton->setMaxVisibleItems(20);
    // The width follows the 24 characters set below instead of the longest currency name.
    m_currencyPopUpButton->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_currencyPopUpButton->setMinimumContentsLength(24);
    addRow(tr("Currency:"), m_currencyPopUpButton);
    fillCurrencyPopUp();
    // activated is sent only for a choice by the user, so the selection made by fillCurrencyPopUp
    // does not write the settings.
    connect(m_currencyPopUpButton, &QComboBox::activated, this,
            [this] { selectCurrencyItem(m_currencyPopUpButton); });

    // Auto-tracking: what keeps it from working here, said where the user looks for it.
    m_autoTrackingSeparator = addSeparator();
    m_autoTrackingNote = makeNote(QString());
    m_autoTrackingNote->setObjectName(QStringLiteral("AutoTrackingNote"));
    // A reason with characters such as "<" is shown as it stands, not read as rich text.
    m_autoTrackingNote->setTextFormat(Qt::PlainText);
    // The whole width of the field column, so that a long reason wraps into lines, not away.
    m_autoTrackingNote->setMinimumWidth(m_autoTrackingNote->maximumWidth());
    addRow(tr("Auto-tracking:"), m_autoTrackingNote);
    // The row's title is found as the label whose buddy is the note. This has to come before the
    // first updateAutoTrackingNote, which hides the title together with an empty note.
    for (QLabel *label : findChildren<QLabel *>()) {
        if (label->buddy() == m_autoTrackingNote) {
            m_autoTrackingTitle = label;
            // Level with the note's first line.
            label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        }
    }
    updateAutoTrackingNote();
    m_observations.push_back(platform::NotificationCenter::defaultCenter().addObserver(
            AutoTrackingSwitch::problemChangedNotification(), nullptr,
            [this](const platform::Notification &) {
                updateAutoTrackingNote();
                // The update may have shown or hidden the row, so the layout is finished again.
                finishLayout();
            }));
    m_observations.push_back(platform::observe(PrefsManager::shared(), "autoTrackingEnabled",
                                               [this](const platform::ObservedChange &) {
                                                   updateAutoTrackingNote();
                                                   finishLayout();
                                               }));

    finishLayout();
}

// An empty text hides the note, its title and the separator together. That is the case when
// auto-tracking is off, or when it is on with nothing to report.
void TrackingPrefsViewController::updateAutoTrackingNote()
{
    QString text;
    if (PrefsManager::shared().autoTrackingEnabled()) {
        text = AutoTrackingSwitch::problem();
        // A problem with auto-tracking itself goes first; the accessibility support is asked about
        // only when there is none.
        if (text.isEmpty() && !accessibilityEnabled())
            text = tr("Documents and web addresses are not seen while the session's accessibility "
                      "support is switched off; rules on applications and window titles work.");
    }
    m_autoTrackingNote->setText(text);
    m_autoTrackingNote->setVisible(!text.isEmpty());
    if (m_autoTrackingTitle)
        m_autoTrackingTitle->setVisible(!text.isEmpty());
    m_autoTrackingSeparator->setVisible(!text.isEmpty());
}

void TrackingPrefsViewController::updateRoundingControls()
{
    m_roundingMethod->setEnabled(m_rounding->isChecked());
    m_roundingTo->setEnabled(m_rounding->isChecked());
}

// The exact comparison of doubles works because setIdlingTimeoutIndex stores values from this same
// array. A timeout equal to none of them is shown as "Never", and the stored value stays as it is.
int TrackingPrefsViewController::idlingTimeoutIndex() const
{
    const double timeout = PrefsManager::shared().userIdlingTimeout();
    for (std::size_t i = 0; i < _idlingTimeoutOptions.size(); ++i) {
        if (_idlingTimeoutOptions[i] == timeout)
            return int(i);
    }
    return idleDetectionOffIndex;
}

void TrackingPrefsViewController::setIdlingTimeoutIndex(int index)
{
    // An index outside the options, as "Never" is meant to be, stores 0.0. An index inside stores
    // the option at that place, which idlingTimeoutIndex turns back into the same index.
    const bool offered = index >= 0 && index < int(_idlingTimeoutOptions.size());
    PrefsManager::shared().setUserIdlingTimeout(offered ? _idlingTimeoutOptions[std::size_t(index)] : 0.0);
}

// The items are added in the order of m_items, so a position in the list is also an index into
// m_items; selectCurrencyItem relies on it. The selection prefers a currency with both the stored
// symbol and code, then the first with the symbol, then the default currency.
void TrackingPrefsViewController::fillCurrencyPopUp()
{
    m_currencyPopUpButton->clear();
    for (const Currency &currency : m_items)
        m_currencyPopUpButton->addItem(currencyTitle(currency));

    const platform::UserDefaults &defaults = platform::UserDefaults::standard();
    const QString symbol = defaults.contains(CurrencySetting::symbolKey)
            ? defaults.stringForKey(CurrencySetting::symbolKey).value_or(defaultSymbol)
            : defaultSymbol;
    const QString code = defaults.stringForKey(CurrencySetting::codeKey).value_or(defaultCode);

    // Several currencies can share a symbol: the stored code decides between them.
    int position = -1;
    int firstWithSymbol = -1;
    int fallback = -1;
    for (int i = 0; i < m_items.size(); ++i) {
        const Currency &currency = m_items[i];
        // Looked for before the symbol is compared, since the default currency may have another
        // symbol than the stored one and would be skipped below.
        if (currency.currencyCode == defaultCode && fallback < 0)
            fallback = i;
        if (!currency.currencySymbol || *currency.currencySymbol != symbol)
            continue;
        if (firstWithSymbol < 0)
            firstWithSymbol = i;
        // With "kr" and "SEK" stored, and "kr" currencies at 3 (NOK) and 7 (SEK), firstWithSymbol
        // becomes 3 and the search ends with position 7. With a code that none of them has, 3 is
        // selected.
        if (currency.currencyCode == code) {
            position = i;
            break;
        }
    }
    if (position < 0)
        position = firstWithSymbol;
    // A symbol no currency has: the default currency, wherever the list puts it.
    if (position < 0)
        position = fallback;
    // If the default currency is not in the list either, position is still -1 and nothing is
    // selected.
    m_currencyPopUpButton->setCurrentIndex(position);
}

void TrackingPrefsViewController::selectCurrencyItem(QObject *sender)
{
    auto *popUp = qobject_cast<QComboBox *>(sender);
    if (!popUp)
        return;
    const int position = popUp->currentIndex();
    // Nothing is selected at -1, and then the stored currency is left alone.
    if (position < 0 || position >= m_items.size())
        return;
    const Currency &currency = m_items[position];
    // Symbol and code are stored together, because the symbol alone cannot tell currencies apart
    // that share it when the list is filled next time.
    PrefsManager::shared().setValue(currency.currencySymbol.value_or(defaultSymbol), CurrencySetting::symbolKey);
    PrefsManager::shared().setValue(currency.currencyCode.value_or(defaultCode), CurrencySetting::codeKey);
}
