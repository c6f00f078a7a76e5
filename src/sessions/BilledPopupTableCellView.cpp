/*
 * Builds a row with two stacked labels on the left and a flat icon button for each billing state
 * on the right. The button's "tag" property carries its state from the constructor to the click
 * handler. A click only reports that state to the delegate; the icons stay as they are until
 * setFilledState is called. The button and filled arrays share one index, the state minus one.
 */
#include "sessions/BilledPopupTableCellView.h"

#include "engine/sessions/SessionBilling.h"
#include "sessions/BillingIcons.h"

#include "model/Session.h"
#include "ui/Fonts.h"
#include "ui/LumoFlatButton.h"
#include "ui/Palette.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

BilledPopupTableCellView::BilledPopupTableCellView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BilledPopupTableCellView"));
    setFixedHeight(rowHeight);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 6, 10, 6);
    layout->setSpacing(6);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("BatchAmount"));
    m_titleLabel->setFont(Fonts::systemFont(15.0, QFont::Medium));
    QPalette title = m_titleLabel->palette();
    title.setColor(QPalette::WindowText, Palette::paletteLabel());
    m_titleLabel->setPalette(title);
    m_subTitleLabel = new QLabel(this);
    m_subTitleLabel->setObjectName(QStringLiteral("BatchDetails"));
    m_subTitleLabel->setFont(Fonts::systemFont(11.0));
    QPalette sub = m_subTitleLabel->palette();
    sub.setColor(QPalette::WindowText, Palette::paletteSecondaryLabel());
    m_subTitleLabel->setPalette(sub);
    texts->addWidget(m_titleLabel);
    texts->addWidget(m_subTitleLabel);
    // The stretch of 1 gives the labels all spare width, which keeps the fixed-size buttons at the
    // right edge.
    layout->addLayout(texts, 1);
    for (std::int16_t state = Session::billable; state <= Session::paid; ++state) {
        auto *button = new LumoFlatButton(this);
        button->setObjectName(SessionBilling::actionWord(state) + QStringLiteral("Button"));
        button->setProperty("tag", int(state));
        button->setImagePosition(LumoFlatButton::ImagePosition::imageOnly);
        button->setFixedSize(28, 28);
        // Clicking a button leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        button->setCornerRadius(4.0);
        button->setBackgroundColor(QColor(Qt::transparent));
        button->setBackgroundHoverColor(Palette::withAlpha(Palette::paletteLabel(), 0.08));
        button->setBackgroundPressedColor(Palette::withAlpha(Palette::paletteLabel(), 0.16));
        button->setImageColor(BillingIcons::stateColor(state));
        button->setImagePressedColor(BillingIcons::stateColor(state).darker(130));
        button->setToolTip(state == Session::billable         ? tr("Not Billed")
                                   : state == Session::billed ? tr("Billed")
                                                              : tr("Paid"));
        connect(button, &QAbstractButton::clicked, this,
                [this, button] { setBillableState(button); });
        // The slot is state - 1, so state 3 goes to index 2; the range checks in button() and
        // isFilled() rely on the states being 1 to 3.
        m_buttons[std::size_t(state - 1)] = button;
        layout->addWidget(button);
    }
    // -1 matches no state, so every button starts with the stroke icon. This must follow the loop,
    // because setFilledState uses all the buttons.
    setFilledState(-1);
}

// Returns nullptr for a state outside 1 to 3, so callers can pass -1.
LumoFlatButton *BilledPopupTableCellView::button(std::int16_t state) const
{
    return state >= 1 && state <= 3 ? m_buttons[std::size_t(state - 1)].data() : nullptr;
}

// At most one button is filled: with state 2, index 1 gets the filled icon and indexes 0 and 2 the
// stroke one.
void BilledPopupTableCellView::setFilledState(std::int16_t state)
{
    for (std::int16_t s = Session::billable; s <= Session::paid; ++s) {
        const bool filled = s == state;
        m_filled[std::size_t(s - 1)] = filled;
        LumoFlatButton *b = m_buttons[std::size_t(s - 1)];
        b->setImage(filled ? BillingIcons::filledDollarIcon() : BillingIcons::strokeDollarIcon());
        b->setImagePosition(LumoFlatButton::ImagePosition::imageOnly);
    }
}

// The range test comes first, so -1 gives false without reading the array.
bool BilledPopupTableCellView::isFilled(std::int16_t state) const
{
    return state >= 1 && state <= 3 && m_filled[std::size_t(state - 1)];
}

void BilledPopupTableCellView::setLabelsOpacity(double opacity)
{
    m_labelsOpacity = opacity;
    for (QLabel *label : {m_titleLabel, m_subTitleLabel}) {
        auto *effect = qobject_cast<QGraphicsOpacityEffect *>(label->graphicsEffect());
        if (!effect) {
            // The label takes ownership of the effect, and later calls find it again and change
            // only its opacity.
            effect = new QGraphicsOpacityEffect(label);
            label->setGraphicsEffect(effect);
        }
        effect->setOpacity(opacity);
    }
}

void BilledPopupTableCellView::setBillableState(QObject *sender)
{
    const auto *button = qobject_cast<LumoFlatButton *>(sender);
    // Without a delegate, or with a sender of another type, the click is dropped.
    if (!button || !m_delegate)
        return;
    m_delegate->billedPopupCellDidSelectState(button->property("tag").toInt(), *this);
}
