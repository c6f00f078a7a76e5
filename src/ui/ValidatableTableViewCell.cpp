/*
 * Paints a table cell's background from its validity: a change of state picks the colour, and
 * painting fills the cell with it.
 */
#include "ui/ValidatableTableViewCell.h"

#include "ui/ColorManipulation.h"
#include "ui/Palette.h"

#include <QPainter>

ValidatableTableViewCell::ValidatableTableViewCell(QWidget *parent)
    : TableCellView(parent), m_invalidBackgroundColor(Palette::withAlpha(
                                     ColorManipulation::fromHex(QStringLiteral("#ff9c9a")), 0.6))
{
    // Virtual calls in a constructor do not reach subclasses, so this runs the version below even
    // when a subclass overrides it.
    applyBackground();
}

void ValidatableTableViewCell::setIsValid(bool valid)
{
    m_isValid = valid;
    applyBackground();
}

void ValidatableTableViewCell::applyBackground()
{
    m_layerColor = m_isValid ? QColor(Qt::transparent) : m_invalidBackgroundColor;
    update();
}

void ValidatableTableViewCell::paintEvent(QPaintEvent *)
{
    if (m_layerColor.alpha() == 0)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), m_layerColor);
}
