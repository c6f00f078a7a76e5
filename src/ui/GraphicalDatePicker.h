#pragma once

#include "platform/Date.h"
#include "ui/TargetAction.h"

#include <QWidget>

#include <optional>
#include <vector>

// A month calendar in which the user picks one day or, in range mode, a span of days: a header
// with the month's name and buttons to the previous and next month, the weekday names starting
// on the locale's first weekday, and six weeks of days. Days of the neighbouring months fill the
// first and last rows in a fainter colour and can be picked too.
//
// The selection is a date value (the first selected day) and a time interval: the selected days
// run from the day of dateValue() through the day of dateValue() + timeInterval(). A pick by the
// user (press, drag across days in range mode, release; Shift+click extends a range; the arrow
// keys move the day, Shift with them extends a range) sets dateValue() to the start of the first
// picked day and timeInterval() to the distance to the start of the last, then sends the action.
// Setting the values from code sends nothing.
//
// Days are calendar days of the user's calendar at the moment they are drawn (time zone,
// locale, first weekday), so a day with a clock change is one cell like any other.
class GraphicalDatePicker : public QWidget
{
    Q_OBJECT
public:
    enum class Mode { singleDate, range };

    static constexpr int columns = 7;
    static constexpr int rows = 6;

    explicit GraphicalDatePicker(QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    // Leaving range mode collapses the selection to its first day.
    void setMode(Mode mode);

    platform::Date dateValue() const { return m_dateValue; }
    // Also shows the month of the date.
    void setDateValue(platform::Date date);
    double timeInterval() const { return m_timeInterval; }
    // Negative intervals count as 0; single-date mode keeps 0.
    void setTimeInterval(double seconds);

    // The month on show, as its first day at 00:00.
    platform::Date displayedMonth() const { return m_month; }
    void setDisplayedMonth(platform::Date anyDateInMonth);
    void showPreviousMonth();
    void showNextMonth();

    TargetAction &targetAction() { return m_targetAction; }
    void setTargetAction(QObject *target, TargetAction::Action action)
    {
        m_targetAction.setTargetAction(target, std::move(action));
    }

    // The first and last selected days, at 00:00.
    platform::Date firstSelectedDay() const;
    platform::Date lastSelectedDay() const;
    bool isSelected(platform::Date day) const;

    // The 42 days of the grid (at 00:00), row by row.
    std::vector<platform::Date> gridDays() const;
    // Where a day of the grid is drawn; empty when the grid does not show it.
    QRect dayRect(platform::Date day) const;
    std::optional<platform::Date> dayAt(QPoint position) const;
    QRect previousMonthButtonRect() const;
    QRect nextMonthButtonRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    static constexpr int margin = 8;
    static constexpr int headerHeight = 28;
    static constexpr int weekdayRowHeight = 20;
    static constexpr int cellWidth = 30;
    static constexpr int cellHeight = 24;

    QRect cellRect(int index) const;
    // Selects the days from `anchor` to `day` (either order) as a pick in progress.
    void selectSpan(platform::Date anchor, platform::Date day);
    // Ends a pick: shows the month of the last picked day when it lies outside, sends the action.
    void commitPick(platform::Date focusDay);
    void updateAccessibleName();

    Mode m_mode = Mode::singleDate;
    platform::Date m_dateValue;
    double m_timeInterval = 0.0;
    platform::Date m_month;
    std::optional<platform::Date> m_dragAnchor;
    platform::Date m_focusDay; // the day the keyboard moves from
    TargetAction m_targetAction;
};
