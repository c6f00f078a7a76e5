/*
 * Keeps a typed date field and a month calendar on the same selected day and reports each pick to
 * the delegate. A pick in either goes through datePickerSelected(), which stores the day, writes
 * it back to both pickers and only then calls the delegate. The mode decides which views show and
 * where the calendar starts; layoutView() places everything by hand from the calendar's size hint.
 */
#include "ui/CalendarDatePickerViewController.h"

#include "model/DateHelper.h"
#include "ui/CalendarDatePickerViewControllerDelegate.h"
#include "ui/DateTimeField.h"
#include "ui/GraphicalDatePicker.h"
#include "ui/LumoDatePicker.h"
#include "ui/Palette.h"

namespace {
constexpr int calendarMargin = 8;
constexpr int textPickerHeight = 26;
} // namespace

std::optional<CalendarDatePickerViewController::Mode>
CalendarDatePickerViewController::modeFromRawValue(int rawValue)
{
    // A raw value other than 0 and 1 gives no mode, so the caller chooses what to fall back on.
    switch (rawValue) {
    case 0:
        return Mode::singleDate;
    case 1:
        return Mode::week;
    default:
        return std::nullopt;
    }
}

CalendarDatePickerViewController::CalendarDatePickerViewController(platform::Date date, Mode mode,
                                                                   QWidget *parent)
    : QWidget(parent), m_mode(mode), m_selectedDate(date), m_textPicker(new DateTimeField(this)),
      m_calendarPicker(new GraphicalDatePicker(this)), m_separator(new QWidget(this))
{
    viewDidLoad();
}

CalendarDatePickerViewController::CalendarDatePickerViewController(QWidget *parent)
    : CalendarDatePickerViewController(platform::Date::now(), Mode::singleDate, parent)
{ }

void CalendarDatePickerViewController::viewDidLoad()
{
    // The application's own short date, with the whole year.
    m_textPicker->setDisplayFormat(LumoDatePicker::dateFormat());
    m_textPicker->setCalendarPopup(false);
    // A day is picked when the user is done typing it, not at each digit.
    m_textPicker->setKeyboardTracking(false);
    connect(m_textPicker, &QDateTimeEdit::dateChanged, this,
            [this] { datePickerSelected(m_textPicker); });
    m_calendarPicker->setTargetAction(this,
                                      [this](QObject *sender) { datePickerSelected(sender); });
    m_separator->setAutoFillBackground(true);
    QPalette line = m_separator->palette();
    line.setColor(QPalette::Window, Palette::paletteSeparator());
    m_separator->setPalette(line);
    // The layoutView() at the end places the views even when applyMode() leaves the distance at
    // its initial 45.
    m_calendarPickerTop.setOnChange([this] { layoutView(); });
    updatePickers();
    applyMode();
    layoutView();
}

platform::Date CalendarDatePickerViewController::startOfWeek(platform::Date date)
{
    // The second step cuts the result to the start of its day, so the time of day in `date` does
    // not carry over into the week's start.
    return DateHelper::dateForType(DateHelper::dateForType(date, DateForType::startOfWeek),
                                   DateForType::startOfDay);
}

void CalendarDatePickerViewController::updatePickers()
{
    {
        // Without the blocker, setDate() would emit dateChanged and come back through
        // datePickerSelected(), reporting a pick the user did not make and replacing the selection
        // with the start of its day.
        const QSignalBlocker blocker(m_textPicker);
        m_textPicker->setDate(m_selectedDate.toLocalQDateTime().date());
    }
    if (m_mode == Mode::singleDate) {
        m_calendarPicker->setDateValue(m_selectedDate);
    } else {
        // Only the calendar moves to the week's start; m_selectedDate keeps the picked day. In a
        // week starting on Monday, a click on Wednesday marks Monday to Sunday and reports
        // Wednesday.
        m_calendarPicker->setDateValue(startOfWeek(m_selectedDate));
        m_calendarPicker->setTimeInterval(weekInterval);
    }
}

void CalendarDatePickerViewController::applyMode()
{
    switch (m_mode) {
    case Mode::singleDate:
        m_textPicker->show();
        m_separator->show();
        // Makes room for the field, which ends at 8 + 26 = 34, and the separator at 40.
        m_calendarPickerTop.setConstant(45.0);
        m_calendarPicker->setMode(GraphicalDatePicker::Mode::singleDate);
        break;
    case Mode::week:
        m_calendarPicker->setMode(GraphicalDatePicker::Mode::range);
        m_textPicker->hide();
        m_separator->hide();
        m_calendarPickerTop.setConstant(5.0);
        // Given again here because viewDidLoad() calls updatePickers() before the calendar is in
        // range mode.
        m_calendarPicker->setDateValue(startOfWeek(m_selectedDate));
        // Seven days less a second: the calendar marks every day the span touches, so a whole
        // 604 800 s would mark an eighth day.
        m_calendarPicker->setTimeInterval(weekInterval);
        break;
    }
}

void CalendarDatePickerViewController::datePickerSelected(QObject *sender)
{
    // A typed day becomes its first moment in local time; a sender that is neither picker changes
    // nothing and is not reported.
    if (sender == m_textPicker)
        m_selectedDate
                = platform::Date::fromQDateTime(m_textPicker->date().startOfDay(Qt::LocalTime));
    else if (sender == m_calendarPicker)
        m_selectedDate = m_calendarPicker->dateValue();
    else
        return;
    // Both pickers agree before the delegate runs, so it can read them from the controller it is
    // handed.
    updatePickers();
    if (m_delegate)
        m_delegate->calendarDatePicker(*this, m_selectedDate);
}

QSize CalendarDatePickerViewController::sizeHint() const
{
    const QSize calendar = m_calendarPicker->sizeHint();
    // Must match the size layoutView() gives the view: a calendar of 200 by 150 makes 216 by 203
    // for a day and 216 by 163 for a week.
    return {calendar.width() + 2 * calendarMargin,
            int(m_calendarPickerTop.constant()) + calendar.height() + calendarMargin};
}

void CalendarDatePickerViewController::layoutView()
{
    const QSize calendar = m_calendarPicker->sizeHint();
    const int width = calendar.width() + 2 * calendarMargin;
    // Placed in week mode too, where the field and the separator are merely hidden.
    m_textPicker->setGeometry(calendarMargin, calendarMargin, width - 2 * calendarMargin, textPickerHeight);
    m_separator->setGeometry(0, 40, width, 1);
    const int top = int(m_calendarPickerTop.constant());
    m_calendarPicker->setGeometry(calendarMargin, top, calendar.width(), calendar.height());
    resize(width, top + calendar.height() + calendarMargin);
    updateGeometry();
}
