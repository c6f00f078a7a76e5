/*
 * Paints header sections as pop-up buttons: the style's plain section, the title at the left and a
 * pair of chevrons at the right. paintSection() drives it, taking the title's place from
 * textRect() and the marks from chevrons(); the right padding sets where the text ends and where
 * the chevrons begin.
 */
#include "ui/PopupButtonHeaderCell.h"

#include <QPainter>
#include <QStyleOptionHeader>

PopupButtonHeaderCell::PopupButtonHeaderCell(Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent)
{ }

void PopupButtonHeaderCell::setPaddingLeft(double padding)
{
    m_paddingLeft = padding;
    // A header view paints on its viewport, so that is the widget to update.
    viewport()->update();
}

void PopupButtonHeaderCell::setPaddingRight(double padding)
{
    m_paddingRight = padding;
    viewport()->update();
}

QRectF PopupButtonHeaderCell::titleRect(const QRectF &frame) const
{
    const double margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this) / 2.0;
    return frame.adjusted(margin, 0.0, -margin, 0.0);
}

QRectF PopupButtonHeaderCell::textRect(const QRectF &frame) const
{
    const QRectF r = titleRect(frame);
    // With a header margin of 4, a section 100 wide and paddings of 5 and 12, the text starts at 2
    // + 5 = 7 and is 96 - 17 = 79 wide.
    return QRectF(r.x() + m_paddingLeft, r.y(), r.width() - m_paddingRight - m_paddingLeft,
                  r.height());
}

QPainterPath PopupButtonHeaderCell::chevrons(const QRectF &frame) const
{
    // Measured from the section's edge, not from titleRect(). The marks reach 6.86 past x0, so a
    // right padding below about 8 pushes them against or over the edge.
    const double x0 = frame.right() - m_paddingRight;
    const double y0 = frame.top() + 2.0;
    QPainterPath path;
    // Two open strokes, one pointing up and one down. Their height counts from the top of the
    // section, so they do not centre themselves in a taller header.
    path.moveTo(x0 + 1.0, y0 + 4.0);
    path.lineTo(x0 + 3.93, y0 + 1.07);
    path.lineTo(x0 + 6.86, y0 + 4.0);
    path.moveTo(x0 + 6.86, y0 + 7.07);
    path.lineTo(x0 + 3.93, y0 + 10.0);
    path.lineTo(x0 + 1.0, y0 + 7.07);
    return path;
}

void PopupButtonHeaderCell::paintSection(QPainter *painter, const QRect &rect,
                                         int logicalIndex) const
{
    if (!rect.isValid())
        return;
    // The style's header background and border, without its text and sort arrow.
    QStyleOptionHeader option;
    initStyleOption(&option);
    // Set after initStyleOption(), which fills in the header's general state and not this
    // section's.
    option.rect = rect;
    option.section = logicalIndex;
    option.text.clear();
    option.sortIndicator = QStyleOptionHeader::None;
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);

    // Read from the model directly, since the option's text was cleared for the style.
    const QString title = model()
            ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString()
            : QString();
    const QColor ink = palette().color(QPalette::ButtonText);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(ink);
    painter->setFont(font());
    const QRectF text = textRect(rect);
    painter->setClipRect(text);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      fontMetrics().elidedText(title, Qt::ElideRight, int(text.width())));
    // The chevrons lie to the right of the text rectangle and would be cut off by its clip.
    painter->setClipping(false);
    // The chevrons in the ink of the title, so they read as part of it.
    painter->setPen(QPen(ink, 1.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(chevrons(rect));
    painter->restore();
}
