/*
 * Paints the selection fill itself and then lets the standard delegate draw the item on top. The
 * two colours start from the palette and can be replaced through the setters.
 */
#include "ui/ColoredSelectionRowView.h"

#include "ui/Palette.h"

#include <QPainter>

ColoredSelectionRowView::ColoredSelectionRowView(QObject *parent)
    : QStyledItemDelegate(parent),
      m_primarySelectionColor(Palette::alternateSelectedControlColor()),
      m_secondarySelectionColor(Palette::secondarySelectedControlColor())
{ }

void ColoredSelectionRowView::drawSelection(QPainter *painter, const QRect &rect, bool selected,
                                            bool emphasized) const
{
    if (!selected)
        return;
    // The clip and composition mode would otherwise carry over to whatever the view paints next
    // with this painter.
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setClipRect(rect);
    painter->fillRect(rect, emphasized ? m_primarySelectionColor : m_secondarySelectionColor);
    painter->restore();
}

void ColoredSelectionRowView::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    if (m_highlightStyle != HighlightStyle::regular) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const bool selected = option.state & QStyle::State_Selected;
    // Emphasised: the view is the focused widget of the active window.
    const bool emphasized
            = option.state & QStyle::State_Active && option.widget && option.widget->hasFocus();
    drawSelection(painter, option.rect, selected, emphasized);
    // Works on a copy because the option is const. Without the selected flag the style does not
    // paint its own highlight over the fill, which must therefore come first.
    QStyleOptionViewItem plain = option;
    plain.state &= ~QStyle::State_Selected;
    QStyledItemDelegate::paint(painter, plain, index);
}
