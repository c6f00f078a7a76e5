#pragma once

#include "platform/Date.h"
#include "ui/LayoutConstraint.h"

#include <QWidget>

#include <optional>

class CalendarDatePickerViewControllerDelegate;
class GraphicalDatePicker;
class DateTimeField;

// The content of the popover in which the user picks one day (daily reports) or one week
// (weekly reports): a typed date field above a month calendar for a day; the calendar alone,
// with the seven days of the selected week highlighted, for a week. The delegate hears the day
// the user clicked, in week mode too (not the start of its week). The view is built when the
// controller is created.
class CalendarDatePickerViewController : public QWidget
{
    Q_OBJECT
public:
    enum class Mode { singleDate = 0, week = 1 };
    static std::optional<Mode> modeFromRawValue(int rawValue);

    // One week of the calendar: seven days less one second, after a pick.
    static constexpr double weekInterval = 604799.0;

    CalendarDatePickerViewController(platform::Date date, Mode mode, QWidget *parent = nullptr);
    // Opened on the current moment in single-date mode, as a window's layout makes it.
    explicit CalendarDatePickerViewController(QWidget *parent = nullptr);

    // Not owned; cleared (or the controller destroyed) before the delegate goes away.
    CalendarDatePickerViewControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(CalendarDatePickerViewControllerDelegate *delegate) { m_delegate = delegate; }
    Mode mode() const { return m_mode; }
    platform::Date selectedDate() const { return m_selectedDate; }

    DateTimeField *_textPicker() const { return m_textPicker; }
    GraphicalDatePicker *_calendarPicker() const { return m_calendarPicker; }
    QWidget *_separator() const { return m_separator; }
    LayoutConstraint &_calendarPickerTop() { return m_calendarPickerTop; }

    // At the size its layout gives it (the popover sizes itself from it).
    QSize sizeHint() const override;

    virtual void updatePickers();
    virtual void applyMode();
    // The action of both pickers: the sender's date becomes the selection and is reported.
    virtual void datePickerSelected(QObject *sender);

    // The first moment of the week of `date`, the locale's first weekday starting it.
    static platform::Date startOfWeek(platform::Date date);

private:
    void viewDidLoad();
    void layoutView();

    CalendarDatePickerViewControllerDelegate *m_delegate = nullptr;
    Mode m_mode = Mode::singleDate;
    platform::Date m_selectedDate;
    DateTimeField *m_textPicker = nullptr;
    GraphicalDatePicker *m_calendarPicker = nullptr;
    QWidget *m_separator = nullptr;
    LayoutConstraint m_calendarPickerTop{45.0};
};
