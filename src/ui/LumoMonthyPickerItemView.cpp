/*
 * Draws one month as a rounded cell with a title and a grid of dots. Title and dots are placed in
 * setup(), while colours are worked out again later: setNeedsLayout() raises a flag and requests a
 * repaint, and the paint event calls layoutIfNeeded(), which runs updateColors() before anything
 * is drawn. A left press and release change the pressed state this way, and the release then sends
 * the cell's action.
 */
#include "ui/LumoMonthyPickerItemView.h"

#include "model/DateHelper.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

using platform::Calendar;
using platform::Date;

namespace {

// Where the first row of dots starts below the top edge, and the left edge of the first column.
constexpr double firstRowTop = 35.0;
constexpr double firstColumnLeft = 8.0;

} // namespace

LumoMonthyPickerItemView::LumoMonthyPickerItemView(Date date, const QRect &frame, QWidget *parent)
    : QWidget(parent), m_dateValue(date)
{
    setGeometry(frame);
    setup();
}

LumoMonthyPickerItemView::LumoMonthyPickerItemView(QWidget *parent)
    : QWidget(parent), m_dateValue(Date::now())
{
    setup();
}

// Runs inside the constructors, so the virtual calls below reach this class's versions and not a
// subclass's overrides.
void LumoMonthyPickerItemView::setup()
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    layoutTitle();
    layoutPoints();
    updateColors();
    m_needsLayout = false;
}

QLabel *LumoMonthyPickerItemView::titleLabel()
{
    // Created on first use, so layoutTitle() and updateColors() can each ask for it in any order;
    // the cell is its parent and deletes it.
    if (!m_titleLabel) {
        m_titleLabel = new QLabel(DateHelper::styledString(m_dateValue, DateStyleType::shortMonth),
                                  this);
        m_titleLabel->setFont(Fonts::systemFont(16, QFont::Bold));
        m_titleLabel->setAutoFillBackground(false);
        m_titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_titleLabel->adjustSize();
    }
    return m_titleLabel;
}

void LumoMonthyPickerItemView::layoutTitle()
{
    QLabel *title = titleLabel();
    title->move(int(padding - 2), int(padding));
    title->setText(DateHelper::styledString(m_dateValue, DateStyleType::shortMonth));
    title->adjustSize();
}

void LumoMonthyPickerItemView::layoutPoints()
{
    const Calendar calendar = Calendar::current();
    const Date first = DateHelper::dateForType(
            DateHelper::dateForType(m_dateValue, DateForType::startOfMonth),
            DateForType::startOfDay);
    const Date end = DateHelper::dateForType(
            DateHelper::dateForType(m_dateValue, DateForType::endOfMonth), DateForType::endOfDay);

    const int weekday = calendar.component(Calendar::Unit::Weekday, first).value_or(1);
    // Days since the locale's first weekday; adding 7 keeps the remainder from going negative.
    // With weekday 1 and first weekday 2, (1 - 2 + 7) % 7 gives 6, the last column.
    int column = (weekday - calendar.firstWeekday() + 7) % 7;
    int row = 0;
    m_pointsPath = QPainterPath();
    m_dotRects.clear();
    // Step by calendar days, so a day with a clock change gives one dot like any other.
    for (Date day = first; day <= end;) {
        const QRectF dot(firstColumnLeft + dotSpacing * column, firstRowTop + dotSpacing * row,
                         dotSize, dotSize);
        m_dotRects.push_back(dot);
        m_pointsPath.addRoundedRect(dot, dotSize / 2, dotSize / 2);
        if (++column > 6) {
            column = 0;
            ++row;
        }
        const std::optional<Date> next = calendar.adding(Calendar::Unit::Day, 1, day);
        // Without a later day to step to, the loop would never end.
        if (!next || *next <= day)
            break;
        day = *next;
    }
    update();
}

void LumoMonthyPickerItemView::updateColors()
{
    const QColor label = Palette::labelColor();
    if (m_selected) {
        m_backgroundColor = Palette::paletteBlue116CD6();
        m_pointsColor = Palette::paletteLabel();
        m_titleColor = Palette::paletteSelectedText();
    } else if (m_pressed) {
        m_backgroundColor = Palette::withAlpha(label, 0.1);
        m_pointsColor = label;
        m_titleColor = label;
    } else {
        m_backgroundColor = Qt::transparent;
        m_pointsColor = label;
        m_titleColor = label;
    }
    m_alpha = m_controlEnabled ? 1.0 : 0.5;

    QLabel *title = titleLabel();
    QPalette palette = title->palette();
    // The title is a child widget that paints itself, so the painter opacity set in paintEvent()
    // does not reach it and the alpha goes into its colour instead.
    palette.setColor(QPalette::WindowText,
                     Palette::withAlpha(m_titleColor, m_titleColor.alphaF() * m_alpha));
    title->setPalette(palette);
    update();
}

void LumoMonthyPickerItemView::setControlEnabled(bool enabled)
{
    m_controlEnabled = enabled;
    setNeedsLayout();
}

void LumoMonthyPickerItemView::setNeedsLayout()
{
    m_needsLayout = true;
    update();
}

void LumoMonthyPickerItemView::layoutIfNeeded()
{
    if (!m_needsLayout)
        return;
    // Lowered first: updateColors() requests another repaint, and that one finds the flag down and
    // does not ask again.
    m_needsLayout = false;
    updateColors();
}

void LumoMonthyPickerItemView::paintEvent(QPaintEvent *)
{
    layoutIfNeeded();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_alpha);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_backgroundColor);
    painter.drawRoundedRect(QRectF(rect()), 4.0, 4.0);
    // setOpacity() replaces the earlier value, so m_alpha is multiplied in again: a disabled cell
    // draws its dots at 0.5 * 0.6 = 0.3.
    painter.setOpacity(m_alpha * 0.6);
    painter.fillPath(m_pointsPath, m_pointsColor);
}

void LumoMonthyPickerItemView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    setNeedsLayout();
}

void LumoMonthyPickerItemView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The pressed state is dropped before the action goes out, so its handler already finds the
    // cell released.
    m_pressed = false;
    setNeedsLayout();
    m_targetAction.sendAction(this);
}
