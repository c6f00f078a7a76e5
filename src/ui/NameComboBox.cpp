/*
 * Keeps the button's tooltip in step with whether its current name shows whole. An item can carry
 * its whole name under the tooltip role and a second icon under a role of its own; the style
 * option swaps that icon in for the closed button, and the check for a cut name measures the
 * text's room from the same option. The tooltip is worked out again when the item, its text, the
 * size, the font or the style changes.
 */
#include "ui/NameComboBox.h"

#include "ui/DarkStyle.h"
#include "ui/ElidingLabel.h"

#include <QEvent>
#include <QIcon>
#include <QStyleOptionComboBox>

NameComboBox::NameComboBox(QWidget *parent) : QComboBox(parent)
{
    connect(this, &QComboBox::currentIndexChanged, this, [this] { updateToolTip(); });
    // Two items may share a title but stand for different names, and the current text may change
    // while the index stays, so both signals are followed.
    connect(this, &QComboBox::currentTextChanged, this, [this] { updateToolTip(); });
}

namespace {

// The icon the closed button shows of an item, where it differs from the list's.
constexpr int markRole = Qt::UserRole + 0x4d;

} // namespace

void NameComboBox::addName(const QIcon &icon, const QString &title, const QString &name,
                           const QIcon &mark)
{
    addItem(icon, title);
    // A title that only writes the name on one line, or in its own direction, shows it whole.
    if (title != name && title != ElidingLabel::listTitle(name, name.size()))
        setItemData(count() - 1, ElidingLabel::toolTipText(name), Qt::ToolTipRole);
    if (!mark.isNull())
        setItemData(count() - 1, mark, markRole);
    // The first item becomes current inside addItem(), before its whole name is stored, so the
    // tooltip set by the signals came too early.
    updateToolTip();
}

void NameComboBox::initStyleOption(QStyleOptionComboBox *option) const
{
    QComboBox::initStyleOption(option);
    if (currentIndex() < 0)
        return;
    const QVariant mark = itemData(currentIndex(), markRole);
    if (!mark.isValid())
        return;
    option->currentIcon = mark.value<QIcon>();
    // actualSize() gives at most the size asked for, so a small mark takes only its own room and
    // leaves the rest to the name.
    option->iconSize = option->currentIcon.actualSize(option->iconSize);
}

bool NameComboBox::isElided() const
{
    if (currentIndex() < 0)
        return false;
    // A stored whole name means the title is shortened, however wide the button is.
    if (currentData(Qt::ToolTipRole).isValid())
        return true;
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return ElidingLabel::isCut(currentText(), fontMetrics(),
                               DarkStyle::comboBoxTextRect(style(), option, this).width());
}

void NameComboBox::updateToolTip()
{
    if (!isElided()) {
        setToolTip(QString());
        return;
    }
    const QVariant whole = currentData(Qt::ToolTipRole);
    setToolTip(whole.isValid() ? whole.toString() : ElidingLabel::toolTipText(currentText()));
}

void NameComboBox::resizeEvent(QResizeEvent *event)
{
    QComboBox::resizeEvent(event);
    updateToolTip();
}

void NameComboBox::changeEvent(QEvent *event)
{
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateToolTip();
}
