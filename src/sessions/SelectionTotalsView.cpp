/*
 * Sums up the selected sessions in one line of text and lets three buttons change their billing
 * state. Each new selection is stored and then run through updateSelectionTotals, which decides
 * whether the bar shows, whether the buttons are offered and which icon is filled. A button click
 * sets the icons, saves through SessionBilling and, if that fails, computes the bar again from the
 * sessions. The stored selection is the state both paths work on.
 */
#include "sessions/SelectionTotalsView.h"

#include "engine/sessions/SessionBilling.h"
#include "sessions/BillingIcons.h"

#include "engine/AppAnalytics.h"
#include "model/Currency.h"
#include "model/Session.h"
#include "model/TimeInterval.h"
#include "ui/Fonts.h"
#include "ui/LumoFlatButton.h"
#include "ui/Palette.h"

#include <QHBoxLayout>
#include <QLabel>

#include <unordered_set>

SelectionTotalsView::SelectionTotalsView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SelectedTotalView"));
    setFixedHeight(36);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 0, 8, 0);
    layout->setSpacing(0);
    _selectedTotalLabel = new QLabel(this);
    _selectedTotalLabel->setObjectName(QStringLiteral("SelectedTotalLabel"));
    _selectedTotalLabel->setFont(Fonts::timerFont(13.0));
    QPalette palette = _selectedTotalLabel->palette();
    palette.setColor(QPalette::WindowText, Palette::paletteSecondaryLabel());
    _selectedTotalLabel->setPalette(palette);
    layout->addWidget(_selectedTotalLabel, 1);

    m_buttons = new QWidget(this);
    m_buttons->setObjectName(QStringLiteral("BillingButtons"));
    m_buttons->setFixedWidth(buttonsWidth);
    auto *buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(4);
    buttons->addStretch();
    // makeButton parents each button to m_buttons, so that container has to exist by now.
    _totalNotBuiltBtn = makeButton(Session::billable, tr("Not Billed"));
    _totalBuiltBtn = makeButton(Session::billed, tr("Billed"));
    _totalPaidBtn = makeButton(Session::paid, tr("Paid"));
    for (LumoFlatButton *button :
         {_totalNotBuiltBtn.data(), _totalBuiltBtn.data(), _totalPaidBtn.data()})
        buttons->addWidget(button);
    layout->addWidget(m_buttons);
    connect(_totalNotBuiltBtn, &QAbstractButton::clicked, this,
            [this] { setNotBuiltForSelectedSessions(); });
    connect(_totalBuiltBtn, &QAbstractButton::clicked, this,
            [this] { setBuiltForSelectedSessions(); });
    connect(_totalPaidBtn, &QAbstractButton::clicked, this,
            [this] { setPaidForSelectedSessions(); });
    // Needs the three buttons, since it writes to each of them. The value -1 is no button's state,
    // so they start outlined.
    setIcons(-1);
    hide();
}

// The object name is built from the state's action word, so it follows the words that
// SessionBilling uses.
LumoFlatButton *SelectionTotalsView::makeButton(std::int16_t state, const QString &tip)
{
    auto *button = new LumoFlatButton(m_buttons);
    button->setObjectName(SessionBilling::actionWord(state) + QStringLiteral("Button"));
    button->setImagePosition(LumoFlatButton::ImagePosition::imageOnly);
    button->setToolTip(tip);
    button->setFixedSize(28, 28);
    button->setFocusPolicy(Qt::NoFocus);
    button->setBackgroundHoverColor(Palette::withAlpha(Palette::paletteLabel(), 0.08));
    button->setBackgroundPressedColor(Palette::withAlpha(Palette::paletteLabel(), 0.16));
    button->setCornerRadius(4.0);
    button->setBackgroundColor(QColor(Qt::transparent));
    return button;
}

// Fills the icon of the button whose state equals `filledState` and outlines the others; a value
// that matches none, such as -1, outlines all three.
void SelectionTotalsView::setIcons(std::int16_t filledState)
{
    const std::pair<LumoFlatButton *, std::int16_t> buttons[]
            = {{_totalNotBuiltBtn, Session::billable},
               {_totalBuiltBtn, Session::billed},
               {_totalPaidBtn, Session::paid}};
    for (const auto &[button, state] : buttons) {
        const bool filled = state == filledState;
        // States run from 1 to 3 and the array from 0 to 2: billed, state 2, is kept at index 1.
        m_filled[std::size_t(state - 1)] = filled;
        // The button draws its image as a silhouette in the image colour.
        button->setImageColor(BillingIcons::stateColor(state));
        button->setImagePressedColor(BillingIcons::stateColor(state).darker(130));
        button->setImage(filled ? BillingIcons::filledDollarIcon()
                                : BillingIcons::strokeDollarIcon());
        button->setImagePosition(LumoFlatButton::ImagePosition::imageOnly);
    }
}

// The range is tested first, so a state outside 1 to 3 answers false and never reaches the array.
bool SelectionTotalsView::isFilled(std::int16_t state) const
{
    return state >= 1 && state <= 3 && m_filled[std::size_t(state - 1)];
}

void SelectionTotalsView::setSelectedSessions(std::vector<Session *> sessions)
{
    m_sessions = std::move(sessions);
    updateSelectionTotals();
}

// Goes through the selection once, adding up time and money and watching whether the states agree.
// The bar is hidden first and shown again when at least one session counts, so an empty selection
// simply leaves it hidden.
void SelectionTotalsView::updateSelectionTotals()
{
    hide();
    std::unordered_set<Session *> counted;
    double duration = 0.0;
    float amount = 0.0f;
    bool allRated = true;
    std::optional<std::int16_t> commonState;
    bool statesDiffer = false;
    for (Session *session : m_sessions) {
        // The test for deleted sessions comes before the insert, so they don't add to the count.
        // Inserting a session a second time fails, which skips its repeat: rows A, A, B count as
        // two sessions.
        if (!session || session->isDeleted() || !counted.insert(session).second)
            continue;
        duration += session->effectiveDuration();
        // A session without a rate still adds to the number and the time, but takes no part in the
        // amount or the common state. One such session is enough to withdraw the money and the
        // buttons for the whole selection.
        if (!session->hourlyRate()) {
            allRated = false;
            continue;
        }
        amount += SessionBilling::amountOf(*session);
        if (!commonState)
            commonState = session->billableState();
        else if (*commonState != session->billableState())
            statesDiffer = true;
    }
    if (counted.empty())
        return;
    show();
    const QString head = SessionBilling::countText(counted.size()) + QLatin1Char(' ')
            + TimeInterval::durationString(duration);
    if (!allRated) {
        m_trailing = 0;
        m_buttons->hide();
        _selectedTotalLabel->setText(head);
        return;
    }
    // Reached when each counted session has a rate, so the width goes back to that of the offered
    // buttons.
    m_trailing = buttonsWidth;
    m_buttons->show();
    // Two billed sessions fill the billed icon; one billed and one paid give -1 and fill none.
    setIcons(!statesDiffer && commonState ? *commonState : -1);
    _selectedTotalLabel->setText(head + QStringLiteral(" \u00b7 ") + Float::currencyString(amount));
}

// The icons change before the save, so the click shows at once; a failure takes them back by
// recomputing the bar.
bool SelectionTotalsView::setBillableStateForSelectedSessions(std::int16_t state)
{
    // A value outside the three states leaves the icons alone but is still passed on to
    // SessionBilling.
    if (state >= Session::billable && state <= Session::paid)
        setIcons(state);
    // The list goes over as it was selected, repeats included; the counting in
    // updateSelectionTotals doesn't shorten it.
    const std::optional<platform::ErrorReport> failure
            = SessionBilling::setBillableState(m_sessions, state);
    // After a failure the sessions are as they were: so must the icons be.
    if (failure)
        updateSelectionTotals();
    return !failure;
}

// Like the two methods below, reports its event after a successful save and stays silent after a
// failed one.
void SelectionTotalsView::setNotBuiltForSelectedSessions()
{
    if (setBillableStateForSelectedSessions(Session::billable))
        AppAnalytics::trackEvent(QStringLiteral("billing session action"),
                                 {{QStringLiteral("class"), className},
                                  {QStringLiteral("action"), QStringLiteral("NotBuilt")}});
}

void SelectionTotalsView::setBuiltForSelectedSessions()
{
    if (setBillableStateForSelectedSessions(Session::billed))
        AppAnalytics::trackEvent(QStringLiteral("billing session action"),
                                 {{QStringLiteral("class"), className},
                                  {QStringLiteral("action"), QStringLiteral("Built")}});
}

void SelectionTotalsView::setPaidForSelectedSessions()
{
    if (setBillableStateForSelectedSessions(Session::paid))
        AppAnalytics::trackEvent(QStringLiteral("billing session action"),
                                 {{QStringLiteral("class"), className},
                                  {QStringLiteral("action"), QStringLiteral("Paid")}});
}
