/*
 * Builds the whole content of a small popover once, in its constructor: up to three labels stacked
 * from the top, with a running `top` offset giving each label its place. Each text is set before
 * its label is measured, since the measured widths decide the size of the content. That size goes
 * to the widget itself and then to the popover, when there is one.
 */
#include "sessions/SessionGroupViewController.h"

#include "model/Currency.h"
#include "model/Folder.h"
#include "model/Task.h"
#include "model/TimeInterval.h"
#include "ui/ElidingLabel.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/TransientPopover.h"

#include <QLabel>

#include <algorithm>

namespace {

constexpr int inset = 8;

// The label type is a template argument so that the caller gets an ElidingLabel back without a
// cast. The parent owns the label. The colour goes through the palette, so the font and other
// colours stay independent of it.
template<typename Label = QLabel>
Label *makeLabel(QWidget *parent, const QFont &font, const QColor &color)
{
    auto *label = new Label(parent);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

} // namespace

// A null group is accepted and shows an empty name and a zero duration, without folder or amount.
SessionGroupViewController::SessionGroupViewController(std::shared_ptr<SessionGroup> sessionGroup,
                                                       TransientPopover *popover, QWidget *parent)
    : QWidget(parent), m_sessionGroup(std::move(sessionGroup)), m_popover(popover)
{
    setObjectName(QStringLiteral("SessionGroupViewController"));
    const Task *task = m_sessionGroup ? m_sessionGroup->task : nullptr;
    // The names widen the popover up to maximumNameWidth; longer ones end in "…".
    m_parentName = makeLabel<ElidingLabel>(this, Fonts::systemFont(10.0, QFont::DemiBold),
                                           Palette::paletteSecondaryLabel());
    m_taskName = makeLabel<ElidingLabel>(this, Fonts::systemFont(13.0, QFont::Medium),
                                         Palette::paletteLabel());
    // The cap has to be in place before the adjustSize() calls below, because their resulting
    // widths feed the content size.
    for (ElidingLabel *name : {m_parentName, m_taskName})
        name->setMaximumPreferredWidth(maximumNameWidth);
    m_durationLabel = makeLabel(this, Fonts::timerFont(12.0), Palette::paletteSecondaryLabel());

    m_taskName->setText(task ? task->name() : QString());
    m_taskName->adjustSize();
    const int w1 = m_taskName->width();
    const Folder *folder = task ? task->parent() : nullptr;
    int top = inset;
    if (folder) {
        m_parentName->setText(folder->name().toUpper());
        m_parentName->adjustSize();
        m_parentName->move(inset, top);
        top += m_parentName->height() + 2;
        // The 16 is the inset on both sides. A task name 120 wide under a folder name 80 wide
        // gives 136 by 72.
        m_contentSize = QSize(std::max({w1, m_parentName->width(), 50}) + 16, 72);
    } else {
        m_parentName->hide();
        m_contentSize = QSize(std::max(w1, 50) + 16, 50);
    }
    m_taskName->move(inset, top);
    top += m_taskName->height() + 2;

    // The group's `rate` is printed as the amount itself and is not multiplied by the duration.
    // Zero or less adds no suffix.
    const double amount = m_sessionGroup ? m_sessionGroup->rate : 0.0;
    const QString amountText = amount > 0.0
            ? QStringLiteral(" \u00b7 ") + Float::currencyString(float(amount))
            : QString();
    m_durationLabel->setText(
            TimeInterval::durationString(m_sessionGroup ? m_sessionGroup->duration : 0.0)
            + amountText);
    m_durationLabel->adjustSize();
    m_durationLabel->move(inset, top);
    // The duration line is never cut: the popover grows for a long amount.
    m_contentSize.setWidth(std::max(m_contentSize.width(), m_durationLabel->width() + 2 * inset));

    resize(m_contentSize);
    if (m_popover)
        m_popover->setContentSize(m_contentSize);
}
