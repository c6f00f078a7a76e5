#pragma once

#include <QHeaderView>
#include <QPainterPath>

// A table header whose column titles read as pop-up buttons: each section keeps the style's
// header background and border, shows its title inset by paddingLeft and paddingRight, and draws
// a double chevron (the up-and-down arrows of a pop-up button) inside the right padding.
class PopupButtonHeaderCell : public QHeaderView
{
    Q_OBJECT
public:
    explicit PopupButtonHeaderCell(Qt::Orientation orientation = Qt::Horizontal,
                                   QWidget *parent = nullptr);

    double paddingLeft() const { return m_paddingLeft; }
    void setPaddingLeft(double padding);
    double paddingRight() const { return m_paddingRight; }
    void setPaddingRight(double padding);

    // The title's own rectangle in a section frame: the frame less the style's header margin.
    QRectF titleRect(const QRectF &frame) const;
    // Where the title is drawn: the title rectangle less the two paddings.
    QRectF textRect(const QRectF &frame) const;
    // The two chevrons, 1.5 wide strokes, whose left end lies paddingRight from the right edge.
    QPainterPath chevrons(const QRectF &frame) const;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    double m_paddingLeft = 4.0;
    double m_paddingRight = 14.0;
};
