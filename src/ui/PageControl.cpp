/*
 * Lays out and paints a centred row of page dots and turns clicks into page changes. Painting and
 * hit testing both take their geometry from dotRect(), so a dot is hit where it is drawn. Setters
 * that change the row's size call updateGeometry() as well as update(), because sizeHint() depends
 * on the same values.
 */
#include "ui/PageControl.h"

#include "ui/Palette.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

PageControl::PageControl(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    m_dotPainter = [](QPainter &painter, const QRectF &rect, bool selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(selected ? Palette::labelColor() : Palette::tertiaryLabelColor());
        painter.drawEllipse(rect);
    };
}

void PageControl::setNumberOfPages(int pages)
{
    // With page 4 of 5 current, going down to 3 pages makes page 2 current. With no pages the
    // current page is 0, though no such page exists.
    m_pages = std::max(0, pages);
    if (m_current >= m_pages)
        m_current = std::max(0, m_pages - 1);
    updateGeometry();
    update();
}

void PageControl::setCurrentPage(int page)
{
    if (page < 0 || page >= m_pages || page == m_current)
        return;
    m_current = page;
    update();
}

void PageControl::setDotDiameter(double diameter)
{
    m_diameter = diameter;
    updateGeometry();
    update();
}

void PageControl::setDotMargin(double margin)
{
    m_margin = margin;
    updateGeometry();
    update();
}

void PageControl::setDotPainter(DotPainter painter)
{
    // An empty painter is ignored, so paintEvent() can call m_dotPainter without a check.
    if (painter)
        m_dotPainter = std::move(painter);
    update();
}

QRectF PageControl::dotRect(int page) const
{
    // Three dots of 7 with margins of 6 take 21 + 12 = 33; in a width of 41 the first starts at 4
    // and the next at 17.
    const double total = m_pages * m_diameter + std::max(0, m_pages - 1) * m_margin;
    const double left = (width() - total) / 2.0;
    const double top = (height() - m_diameter) / 2.0;
    return {left + page * (m_diameter + m_margin), top, m_diameter, m_diameter};
}

int PageControl::pageAt(const QPointF &point) const
{
    for (int page = 0; page < m_pages; ++page) {
        const double grow = m_margin / 2.0;
        // Half a margin on each side makes neighbouring areas meet without a gap; on a shared edge
        // the lower page wins.
        if (dotRect(page).adjusted(-grow, -grow - 4.0, grow, grow + 4.0).contains(point))
            return page;
    }
    return -1;
}

QSize PageControl::sizeHint() const
{
    const double total = m_pages * m_diameter + std::max(0, m_pages - 1) * m_margin;
    return {int(std::ceil(total)) + 8, int(std::ceil(m_diameter)) + 12};
}

void PageControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int page = 0; page < m_pages; ++page)
        m_dotPainter(painter, dotRect(page), page == m_current);
}

void PageControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int page = pageAt(event->position());
    if (page < 0)
        return;
    // The delegate is called even when the clicked page is already current; setCurrentPage()
    // called from code does not notify it.
    setCurrentPage(page);
    if (m_delegate)
        m_delegate->pageControlDidSelectPage(this, page);
}
