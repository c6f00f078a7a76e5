#pragma once

#include <QColor>
#include <QStyledItemDelegate>

// Selected rows in colours of their own: item views draw their rows through delegates, so this
// is the delegate of the views whose rows had such a row view. A selected row is filled with
// primarySelectionColor while its view has keyboard focus (the emphasised selection) and with
// secondarySelectionColor otherwise; its items then draw without the style's own selection.
// With the source-list highlight style the style draws the selection as usual.
class ColoredSelectionRowView : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum class HighlightStyle { regular, sourceList };

    explicit ColoredSelectionRowView(QObject *parent = nullptr);

    QColor primarySelectionColor() const { return m_primarySelectionColor; }
    // Only stores the colour: rows show it when they are next drawn.
    void setPrimarySelectionColor(const QColor &color) { m_primarySelectionColor = color; }
    QColor secondarySelectionColor() const { return m_secondarySelectionColor; }
    void setSecondarySelectionColor(const QColor &color) { m_secondarySelectionColor = color; }
    HighlightStyle highlightStyle() const { return m_highlightStyle; }
    void setHighlightStyle(HighlightStyle style) { m_highlightStyle = style; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    // Fills `rect` with the selection colour for a selected row; an unselected row draws nothing.
    void drawSelection(QPainter *painter, const QRect &rect, bool selected, bool emphasized) const;

private:
    QColor m_primarySelectionColor;
    QColor m_secondarySelectionColor;
    HighlightStyle m_highlightStyle = HighlightStyle::regular;
};
