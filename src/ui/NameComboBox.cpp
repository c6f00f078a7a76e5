#include "ui/NameComboBox.h"

#include "ui/DarkStyle.h"
#include "ui/ElidingLabel.h"

#include <QEvent>
#include <QStyleOptionComboBox>

NameComboBox::NameComboBox(QWidget *parent) : QComboBox(parent)
{
    connect(this, &QComboBox::currentIndexChanged, this, [this] { updateToolTip(); });
    connect(this, &QComboBox::currentTextChanged, this, [this] { updateToolTip(); });
}

void NameComboBox::addName(const QIcon &icon, const QString &title, const QString &name)
{
    addItem(icon, title);
    if (title != name)
        setItemData(count() - 1, ElidingLabel::toolTipText(name), Qt::ToolTipRole);
    updateToolTip();
}

bool NameComboBox::isElided() const
{
    if (currentIndex() < 0)
        return false;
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
