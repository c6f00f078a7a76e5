/*
 * Draws a month grid and turns mouse and key input into a selection held as a start date plus
 * seconds. A press or key goes to selectSpan(), which changes the selection, and the pick ends in
 * commitPick(), which moves the focus day, shows its month and sends the action. The month on show
 * is separate from the selection, so paging leaves the selection alone. Painting and hit testing
 * share gridDays() and cellRect(), so a click finds the day that is drawn there.
 */
#include "ui/GraphicalDatePicker.h"

#include "model/DateHelper.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

using platform::Date;

namespace {

// The start of the day `days` calendar days after the day of `date`: a day with a clock change
// counts as one day whatever its length.
Date addingDays(Date date, int days)
{
    return DateHelper::startOfDay(DateHelper::adding(DateHelper::startOfDay(date), DateComponentType::day, days));
}

Date startOfMonth(Date date)
{
    return DateHelper::dateForType(date, DateForType::startOfMonth);
}

// Comparing month starts takes the year into account: March of one year and March of the next
// differ.
bool sameMonth(Date a, Date b)
{
    return startOfMonth(a) == startOfMonth(b);
}

// Looks up the locale and time zone on each call, so a change in either shows at the next paint
// without resetting anything here.
const platform::DateFormatter &formatter(const QString &skeleton)
{
    const platform::Locale locale = platform::Locale::current();
    return DateHelper::cachedFormatter(
            platform::DateFormatter::patternFromSkeleton(skeleton, locale),
            platform::TimeZone::current(), locale);
}

} // namespace

GraphicalDatePicker::GraphicalDatePicker(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    m_dateValue = DateHelper::startOfDay(Date::now());
    m_focusDay = m_dateValue;
    m_month = startOfMonth(m_dateValue);
    resize(sizeHint());
    updateAccessibleName();
}

QSize GraphicalDatePicker::sizeHint() const
{
    // With the present constants this is 2 * 8 + 7 * 30 = 226 wide and 2 * 8 + 28 + 20 + 6 * 24 =
    // 208 high.
    return QSize(2 * margin + columns * cellWidth,
                 2 * margin + headerHeight + weekdayRowHeight + rows * cellHeight);
}

void GraphicalDatePicker::setMode(Mode mode)
{
    m_mode = mode;
    if (m_mode == Mode::singleDate)
        m_timeInterval = 0.0;
    updateAccessibleName();
    update();
}

void GraphicalDatePicker::setDateValue(Date date)
{
    // The time interval is kept, so in range mode a new date moves the whole span. The focus goes
    // to its first day.
    m_dateValue = date;
    m_focusDay = DateHelper::startOfDay(date);
    m_month = startOfMonth(date);
    updateAccessibleName();
    update();
}

void GraphicalDatePicker::setTimeInterval(double seconds)
{
    // In single-date mode the value is dropped, not remembered, so range mode has to be set before
    // the interval.
    m_timeInterval = m_mode == Mode::range ? std::max(0.0, seconds) : 0.0;
    updateAccessibleName();
    update();
}

void GraphicalDatePicker::setDisplayedMonth(Date anyDateInMonth)
{
    m_month = startOfMonth(anyDateInMonth);
    update();
}

void GraphicalDatePicker::showPreviousMonth()
{
    // m_month is the first of a month, a day that each month has, so stepping never has to shorten
    // a date such as the 31st.
    setDisplayedMonth(DateHelper::adding(m_month, DateComponentType::month, -1));
}

void GraphicalDatePicker::showNextMonth()
{
    setDisplayedMonth(DateHelper::adding(m_month, DateComponentType::month, 1));
}

Date GraphicalDatePicker::firstSelectedDay() const
{
    return DateHelper::startOfDay(m_dateValue);
}

Date GraphicalDatePicker::lastSelectedDay() const
{
    // Works from the moment the interval reaches, not from a count of days: a date value of 18:00
    // on the 3rd plus 43200 seconds reaches 06:00 on the 4th, so both days are selected. A 23-hour
    // day likewise still ends on the right date.
    return DateHelper::startOfDay(m_dateValue.addingTimeInterval(m_timeInterval));
}

bool GraphicalDatePicker::isSelected(Date day) const
{
    const Date start = DateHelper::startOfDay(day);
    return start >= firstSelectedDay() && start <= lastSelectedDay();
}

std::vector<Date> GraphicalDatePicker::gridDays() const
{
    const platform::Calendar calendar = platform::Calendar::current();
    const int weekday = calendar.component(platform::Calendar::Unit::Weekday, m_month).value_or(1);
    // The number of days shown before the 1st. Weekdays count from 1 for Sunday: with weeks
    // starting on Monday (2), a month that begins on a Sunday gives (1 - 2 + 7) % 7 = 6. Adding
    // the column count keeps the remainder from going negative.
    const int leading = (weekday - calendar.firstWeekday() + columns) % columns;
    std::vector<Date> days;
    days.reserve(columns * rows);
    // The month starts at 00:00, and moving by days keeps that wall-clock time.
    for (int i = 0; i < columns * rows; ++i)
        days.push_back(calendar.adding(platform::Calendar::Unit::Day, i - leading, m_month)
                               .value_or(m_month));
    return days;
}

QRect GraphicalDatePicker::cellRect(int index) const
{
    const int top = margin + headerHeight + weekdayRowHeight;
    // Index 9 is row 1, column 2, so its cell starts at x = 8 + 2 * 30 = 68 and y = 56 + 24 = 80.
    return QRect(margin + (index % columns) * cellWidth, top + (index / columns) * cellHeight,
                 cellWidth, cellHeight);
}

QRect GraphicalDatePicker::dayRect(Date day) const
{
    const std::vector<Date> days = gridDays();
    // An exact match works because both sides are starts of days; a day outside the 42 gives an
    // empty rectangle.
    const auto it = std::find(days.cbegin(), days.cend(), DateHelper::startOfDay(day));
    return it == days.cend() ? QRect() : cellRect(int(it - days.cbegin()));
}

std::optional<Date> GraphicalDatePicker::dayAt(QPoint position) const
{
    // The margins, the header and the weekday row belong to no cell, so positions there give no
    // day.
    for (int i = 0; i < columns * rows; ++i) {
        if (cellRect(i).contains(position))
            return gridDays()[std::size_t(i)]; // computed once: the loop returns
    }
    return std::nullopt;
}

QRect GraphicalDatePicker::previousMonthButtonRect() const
{
    return QRect(margin, margin, headerHeight, headerHeight - 4);
}

QRect GraphicalDatePicker::nextMonthButtonRect() const
{
    return QRect(margin + columns * cellWidth - headerHeight, margin, headerHeight,
                 headerHeight - 4);
}

// The anchor may lie after the day. In range mode, anchor 12 and day 9 store the start of the 9th
// and three days in seconds, 259200 without a clock change. In single-date mode the anchor is
// ignored. No action is sent, so a drag can call this repeatedly.
void GraphicalDatePicker::selectSpan(Date anchor, Date day)
{
    const Date first = std::min(DateHelper::startOfDay(anchor), DateHelper::startOfDay(day));
    const Date last = std::max(DateHelper::startOfDay(anchor), DateHelper::startOfDay(day));
    m_dateValue = m_mode == Mode::range ? first : DateHelper::startOfDay(day);
    m_timeInterval = m_mode == Mode::range ? last - first : 0.0;
    updateAccessibleName();
    update();
}

void GraphicalDatePicker::commitPick(Date focusDay)
{
    m_focusDay = DateHelper::startOfDay(focusDay);
    // The month changes only here, not during a drag, so the cells stay put under the pointer
    // until release. It also changes before the action goes out, so the receiver sees the new
    // month.
    if (!sameMonth(m_focusDay, m_month))
        setDisplayedMonth(m_focusDay);
    m_targetAction.sendAction(this);
}

void GraphicalDatePicker::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        // Leaves the press to the parent widget.
        event->ignore();
        return;
    }
    const QPoint position = event->position().toPoint();
    if (previousMonthButtonRect().contains(position)) {
        showPreviousMonth();
        return;
    }
    if (nextMonthButtonRect().contains(position)) {
        showNextMonth();
        return;
    }
    const std::optional<Date> day = dayAt(position);
    // m_dragAnchor stays empty here and after an arrow button, which is how the move and release
    // handlers know that no pick is under way.
    if (!day)
        return;
    const bool extend = m_mode == Mode::range && (event->modifiers() & Qt::ShiftModifier);
    // Shift keeps the first selected day as the fixed end: with 10 to 12 selected, Shift+click on
    // 15 gives 10 to 15, and on 8 gives 8 to 10.
    m_dragAnchor = extend ? firstSelectedDay() : *day;
    selectSpan(*m_dragAnchor, *day);
}

void GraphicalDatePicker::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragAnchor || m_mode != Mode::range)
        return;
    // Off the grid there is no day, so the span keeps its last value until the pointer returns.
    if (const std::optional<Date> day = dayAt(event->position().toPoint()))
        selectSpan(*m_dragAnchor, *day);
}

void GraphicalDatePicker::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_dragAnchor) {
        event->ignore();
        return;
    }
    const Date anchor = *m_dragAnchor;
    // Cleared before commitPick() sends the action, so code that runs from the action finds no
    // drag in progress.
    m_dragAnchor.reset();
    // The focus goes to the end that was dragged: from 12 back to 9 the first day is 9, not the
    // anchor, so the focus is 9. For a single day both ends are the same.
    Date focus = firstSelectedDay() == DateHelper::startOfDay(anchor) ? lastSelectedDay() : firstSelectedDay();
    if (m_mode == Mode::singleDate)
        focus = firstSelectedDay();
    commitPick(focus);
}

void GraphicalDatePicker::keyPressEvent(QKeyEvent *event)
{
    int days = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        days = layoutDirection() == Qt::RightToLeft ? 1 : -1;
        break;
    case Qt::Key_Right:
        days = layoutDirection() == Qt::RightToLeft ? -1 : 1;
        break;
    case Qt::Key_Up:
        days = -columns;
        break;
    case Qt::Key_Down:
        days = columns;
        break;
    case Qt::Key_PageUp:
        // Paging moves neither the focus day nor the selection and sends no action. The next arrow
        // key still counts from the old focus day, and commitPick() brings its month back.
        showPreviousMonth();
        return;
    case Qt::Key_PageDown:
        showNextMonth();
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    const Date focus = addingDays(m_focusDay, days);
    const bool extend = m_mode == Mode::range && (event->modifiers() & Qt::ShiftModifier);
    if (extend) {
        // The end that the focus is not on stays put.
        const Date anchor
                = m_focusDay == firstSelectedDay() ? lastSelectedDay() : firstSelectedDay();
        // The ends may cross: with 10 to 12 selected and the focus on 10, Shift+Down moves the
        // focus to 17 and selects 12 to 17.
        selectSpan(anchor, focus);
    } else {
        selectSpan(focus, focus);
    }
    commitPick(focus);
}

void GraphicalDatePicker::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LocaleChange)
        update();
    QWidget::changeEvent(event);
}

void GraphicalDatePicker::updateAccessibleName()
{
    const platform::DateFormatter &format = formatter(QStringLiteral("yMMMd"));
    QString text = format.format(firstSelectedDay());
    // A single day is read out as one date, without a dash.
    if (lastSelectedDay() != firstSelectedDay())
        text += QStringLiteral(" – ") + format.format(lastSelectedDay());
    setAccessibleName(tr("Calendar"));
    setAccessibleDescription(tr("Selected: %1").arg(text));
}

// Works out the grid afresh from the current calendar on each paint. The order matters: the bands
// go down first, the day numbers over them, and the focus ring last.
void GraphicalDatePicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // Header: the month and the two arrows.
    const QRect header(margin, margin, columns * cellWidth, headerHeight - 4);
    painter.setFont(Fonts::systemFont(13, QFont::DemiBold));
    painter.setPen(Palette::labelColor());
    painter.drawText(header, Qt::AlignCenter, formatter(QStringLiteral("yMMMM")).format(m_month));
    painter.setPen(
            QPen(Palette::secondaryLabelColor(), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const bool previous : {true, false}) {
        const QPointF c
                = QRectF(previous ? previousMonthButtonRect() : nextMonthButtonRect()).center();
        // The sign mirrors one shape: with 1 the tip is left of the centre, with -1 right of it.
        const double d = previous ? 1.0 : -1.0;
        QPainterPath chevron;
        chevron.moveTo(c.x() + 2.5 * d, c.y() - 5);
        chevron.lineTo(c.x() - 2.5 * d, c.y());
        chevron.lineTo(c.x() + 2.5 * d, c.y() + 5);
        painter.drawPath(chevron);
    }

    // Weekday names from the locale's first weekday.
    const platform::Calendar calendar = platform::Calendar::current();
    // This formatter is used only for its weekday names, never to format a date.
    const QStringList names
            = formatter(QStringLiteral("d"))
                      .weekdaySymbols(platform::DateFormatter::SymbolWidth::Abbreviated);
    painter.setFont(Fonts::systemFont(11, QFont::Medium));
    painter.setPen(Palette::secondaryLabelColor());
    // Should the list not hold exactly seven names, the row stays blank and the index below cannot
    // run past its end.
    for (int column = 0; column < columns && names.size() == columns; ++column) {
        // With Monday first (2), column 0 gives 1 and column 6 gives 7 % 7 = 0, which is Sunday.
        const int weekday = (calendar.firstWeekday() - 1 + column) % columns; // 0 = Sunday
        const QRect cell(margin + column * cellWidth, margin + headerHeight, cellWidth,
                         weekdayRowHeight);
        painter.drawText(cell, Qt::AlignCenter, names[weekday]);
    }

    // The selection: one rounded band per week row.
    const std::vector<Date> days = gridDays();
    const Date firstSelected = firstSelectedDay();
    const Date lastSelected = lastSelectedDay();
    // The two ends are read once, above, since isSelected() would work them out again for each
    // cell. Grid days are already at 00:00, so they compare directly.
    const auto selected = [&](Date day) { return day >= firstSelected && day <= lastSelected; };
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::alternateSelectedControlColor());
    for (int row = 0; row < rows; ++row) {
        // The selection has no gaps, so the first and last selected columns describe the whole
        // band of a row. A span over a week's end gives one band in each row.
        int first = -1, last = -1;
        for (int column = 0; column < columns; ++column) {
            if (selected(days[std::size_t(row * columns + column)])) {
                if (first < 0)
                    first = column;
                last = column;
            }
        }
        if (first < 0)
            continue;
        const QRectF band = QRectF(cellRect(row * columns + first))
                                    .united(cellRect(row * columns + last))
                                    .adjusted(1, 1, -1, -1);
        painter.drawRoundedRect(band, 5, 5);
    }

    // The days.
    const Date today = DateHelper::startOfDay(Date::now());
    const std::optional<int> shownMonth
            = calendar.component(platform::Calendar::Unit::Month, m_month);
    for (int i = 0; i < columns * rows; ++i) {
        const Date day = days[std::size_t(i)];
        const bool isDaySelected = selected(day);
        // The month number alone is enough: 42 days cannot reach the same month of another year.
        const bool inMonth = calendar.component(platform::Calendar::Unit::Month, day) == shownMonth;
        QColor color = inMonth ? Palette::labelColor() : Palette::tertiaryLabelColor();
        QFont font = Fonts::systemFont(12);
        // Today stays bold when selected, but white then replaces its blue, which would be hard to
        // read on the band.
        if (day == today) {
            font.setWeight(QFont::Bold);
            if (!isDaySelected)
                color = Palette::systemBlueColor();
        }
        if (isDaySelected)
            color = Qt::white;
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(
                cellRect(i), Qt::AlignCenter,
                QString::number(
                        calendar.component(platform::Calendar::Unit::Day, day).value_or(0)));
    }

    if (hasFocus()) {
        const QRect focus = dayRect(m_focusDay);
        // Empty after paging to a month whose grid lacks the focus day; no ring is drawn then.
        if (!focus.isEmpty()) {
            // Without this the brush left from the bands would fill the ring and cover the day
            // number.
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(Palette::withAlpha(Palette::systemBlueColor(), 0.7), 1.5));
            painter.drawRoundedRect(QRectF(focus).adjusted(1.5, 1.5, -1.5, -1.5), 5, 5);
        }
    }
}
