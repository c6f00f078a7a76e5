/*
 * Lets the user choose a span of days through a list of ready-made ranges, two date fields or a
 * calendar, and keeps all three showing the one stored range. Every user choice ends in accept(),
 * which stores the range, rewrites the fields and the calendar from it, then tells the delegate if
 * one is set. Choices from the list come through presetRange(), which works from the current
 * moment. Choices from the fields and the calendar share one handler, which widens them to whole
 * days and turns the list back to its custom item.
 */
#include "ui/DateRangePickerViewController.h"

#include "model/DateHelper.h"
#include "ui/DateTimeField.h"
#include "ui/GraphicalDatePicker.h"
#include "ui/LumoDatePicker.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

using platform::Date;

namespace {

Date endOfDay(Date date)
{
    return DateHelper::dateForType(date, DateForType::endOfDay);
}

Date bound(Date date, DateForType type)
{
    return DateHelper::dateForType(date, type);
}

// A date field's day as an instant: its first moment in the local time zone.
Date dateOf(const QDate &day)
{
    return Date::fromQDateTime(QDateTime(day, QTime(0, 0)));
}

// The local calendar day an instant falls on. The time is dropped, so a range's end at 23:59:59
// still shows as its last day, not the next.
QDate dayOf(Date date)
{
    return date.toLocalQDateTime().date();
}

DateTimeField *makeDateField(QWidget *parent)
{
    auto *field = new DateTimeField(parent);
    // The application's own short date, with the whole year.
    field->setDisplayFormat(LumoDatePicker::dateFormat());
    // Report a date when the user is done with it, not at each digit typed.
    field->setKeyboardTracking(false);
    field->setCalendarPopup(false);
    // QDateTimeEdit's own minimum lies in 1752. An earlier date in a range would be clamped to it,
    // and the field would then disagree with the stored range.
    field->setMinimumDate(QDate(1, 1, 1));
    field->setMaximumDate(QDate(9999, 12, 31));
    return field;
}

} // namespace

std::optional<DateRangePickerViewController::SelectionMode>
DateRangePickerViewController::selectionModeFromRawValue(int rawValue)
{
    switch (rawValue) {
    case 0:
        return SelectionMode::from;
    case 1:
        return SelectionMode::to;
    default:
        return std::nullopt;
    }
}

DateRangePickerViewController::DateRangePickerViewController(const DateRange &dateRange,
                                                             QWidget *parent)
    : QWidget(parent), m_selectedDateRange(dateRange)
{
    m_dateRangePopupButton = new QComboBox(this);
    m_fromPicker = makeDateField(this);
    m_toPicker = makeDateField(this);
    m_calendarPicker = new GraphicalDatePicker(this);
    m_calendarPicker->setMode(GraphicalDatePicker::Mode::range);

    m_fromPicker->setAccessibleName(tr("Start date"));
    m_toPicker->setAccessibleName(tr("End date"));
    m_dateRangePopupButton->setAccessibleName(tr("Range"));

    auto *fields = new QHBoxLayout;
    fields->setSpacing(6);
    fields->addWidget(m_fromPicker, 1);
    auto *dash = new QLabel(QStringLiteral("–"), this);
    fields->addWidget(dash);
    fields->addWidget(m_toPicker, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    layout->addWidget(m_dateRangePopupButton);
    layout->addLayout(fields);
    layout->addWidget(m_calendarPicker, 0, Qt::AlignHCenter);
    // Holds the widget at its layout's size hint, so it cannot be stretched or squeezed from
    // outside.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    buildPopup();
    // activated comes only from the user's choice, and also when the current item is chosen again.
    // Choosing "Today" a second time after midnight therefore computes the new day.
    connect(m_dateRangePopupButton, &QComboBox::activated, this,
            [this] { _onDateRangePopupSelected(m_dateRangePopupButton); });
    connect(m_fromPicker, &QDateTimeEdit::dateChanged, this,
            [this] { _onDatePickerSelected(m_fromPicker); });
    connect(m_toPicker, &QDateTimeEdit::dateChanged, this,
            [this] { _onDatePickerSelected(m_toPicker); });
    m_calendarPicker->setTargetAction(this,
                                      [this](QObject *sender) { _onDatePickerSelected(sender); });
    // Shows the initial range without going through accept(): the delegate hears of user choices
    // only, and the range keeps its given times until the first one.
    viewDidLoad();
    adjustSize();
}

namespace {

DateRange now()
{
    // Read once, so that both ends are the same instant and cannot fall on either side of
    // midnight.
    const Date moment = Date::now();
    return DateRange{moment, moment};
}

} // namespace

DateRangePickerViewController::DateRangePickerViewController(QWidget *parent)
    : DateRangePickerViewController(now(), parent)
{ }

void DateRangePickerViewController::viewDidLoad()
{
    updatePickers();
}

void DateRangePickerViewController::buildPopup()
{
    // Tag 19 is the same range as tag 16 (today); one "Today" item is enough.
    const std::pair<int, QString> items[] = {
            {customRangeTag, tr("Custom")}, {16, tr("Today")},        {21, tr("Yesterday")},
            {17, tr("This week")},          {22, tr("Last week")},    {18, tr("This month")},
            {23, tr("Last month")},         {20, tr("This year")},    {11, tr("Last 7 days")},
            {12, tr("Last 30 days")},       {13, tr("Last 60 days")}, {14, tr("Last 90 days")},
            {15, tr("Last 365 days")},
    };
    for (const auto &[tag, title] : items) {
        if (tag == 11)
            m_dateRangePopupButton->insertSeparator(m_dateRangePopupButton->count());
        m_dateRangePopupButton->addItem(title, tag);
    }
    selectPopupTag(customRangeTag);
}

void DateRangePickerViewController::selectPopupTag(int tag)
{
    const QSignalBlocker blocker(m_dateRangePopupButton);
    // Looked up by tag, not position, because the separator takes an index of its own among the
    // items.
    m_dateRangePopupButton->setCurrentIndex(m_dateRangePopupButton->findData(tag));
}

// The ready-made range for a tag less customRangeTag, computed afresh at each call. The titles
// match the cases with customRangeTag at 10: "Last 7 days", tag 11, is preset 1. Zero, the custom
// item, and unknown numbers give nullopt.
std::optional<DateRange> DateRangePickerViewController::presetRange(int preset) const
{
    // Days are counted in the calendar, never as 86400 s: a range that spans a clock change
    // still starts at 00:00:00 and ends at 23:59:59.
    const Date now = Date::now();
    const Date todayStart = DateHelper::startOfDay(now);
    const Date todayEnd = endOfDay(now);
    const auto lastDays = [&](int count) {
        // Today counts as one of the days, hence 1 - count: on 10 March, 7 days go back 6, to 4
        // March.
        return DateRange{DateHelper::startOfDay(DateHelper::adding(now, DateComponentType::day, 1 - count)),
                         todayEnd};
    };
    const auto weekOf = [](Date date) {
        return DateRange{DateHelper::startOfDay(bound(date, DateForType::startOfWeek)),
                         endOfDay(bound(date, DateForType::endOfWeek))};
    };
    switch (preset) {
    case 1:
        return lastDays(7);
    case 2:
        return lastDays(30);
    case 3:
        return lastDays(60);
    case 4:
        return lastDays(90);
    case 5:
        return lastDays(365);
    case 6:
    case 9:
        return DateRange{todayStart, todayEnd};
    case 7:
        return weekOf(now);
    case 8:
        return DateRange{DateHelper::startOfDay(bound(now, DateForType::startOfMonth)),
                         endOfDay(bound(now, DateForType::endOfMonth))};
    case 10:
        return DateRange{DateHelper::startOfDay(bound(now, DateForType::startOfYear)),
                         endOfDay(bound(now, DateForType::endOfYear))};
    case 11: {
        const Date yesterday = bound(now, DateForType::yesterday);
        return DateRange{DateHelper::startOfDay(yesterday), endOfDay(yesterday)};
    }
    case 12:
        return weekOf(DateHelper::adding(now, DateComponentType::day, -7));
    case 13: {
        // The last second of the previous month, and the first of that month.
        const Date lastSecond
                = DateHelper::startOfDay(bound(now, DateForType::startOfMonth)).addingTimeInterval(-1);
        return DateRange{DateHelper::startOfDay(bound(lastSecond, DateForType::startOfMonth)), lastSecond};
    }
    default:
        return std::nullopt;
    }
}

void DateRangePickerViewController::_onDateRangePopupSelected(QObject *sender)
{
    auto *popup = qobject_cast<QComboBox *>(sender);
    if (!popup || popup->currentIndex() < 0)
        return;
    bool isNumber = false;
    const int tag = popup->currentData().toInt(&isNumber);
    if (!isNumber || tag < customRangeTag || tag > lastPresetTag)
        return;
    const std::optional<DateRange> range = presetRange(tag - customRangeTag);
    // "Custom" ends here: it leaves the stored range as it is and the delegate is not called.
    if (!range)
        return;
    accept(*range);
}

// Takes the changed end from the sender and the other from the stored range. An end left on the
// wrong side follows the one just set: with 3 to 5 March stored, a start of 8 March gives 8 March
// alone, from its first to its last second.
void DateRangePickerViewController::_onDatePickerSelected(QObject *sender)
{
    Date from;
    Date to;
    if (sender == m_fromPicker) {
        from = dateOf(m_fromPicker->date());
        to = m_selectedDateRange.to;
        if (from > to)
            to = from;
    } else if (sender == m_toPicker) {
        to = dateOf(m_toPicker->date());
        from = m_selectedDateRange.from;
        if (to < from)
            from = to;
    } else if (sender == m_calendarPicker) {
        from = m_calendarPicker->dateValue();
        // The calendar gives a start and a length in seconds, the same pair updatePickers() hands
        // it.
        to = from.addingTimeInterval(m_calendarPicker->timeInterval());
    } else {
        return;
    }
    // The range no longer stands for a ready-made one, even when it happens to equal one.
    selectPopupTag(customRangeTag);
    accept(DateRange{DateHelper::startOfDay(from), endOfDay(to)});
}

void DateRangePickerViewController::accept(const DateRange &range)
{
    // Stored first, since updatePickers() reads the member. The delegate comes last, when the
    // fields and the calendar already show the new range.
    m_selectedDateRange = range;
    updatePickers();
    if (m_delegate)
        m_delegate->dateRangePickerDidSelectRange(m_selectedDateRange);
}

void DateRangePickerViewController::updatePickers()
{
    {
        // setDate() emits dateChanged when the day differs. Unblocked, it would re-enter
        // _onDatePickerSelected() with the controls half updated, turn a chosen preset back to
        // custom and report to the delegate an extra time.
        const QSignalBlocker fromBlocker(m_fromPicker);
        m_fromPicker->setDate(dayOf(m_selectedDateRange.from));
    }
    {
        const QSignalBlocker toBlocker(m_toPicker);
        m_toPicker->setDate(dayOf(m_selectedDateRange.to));
    }
    m_calendarPicker->setDateValue(m_selectedDateRange.from);
    m_calendarPicker->setTimeInterval(m_selectedDateRange.to - m_selectedDateRange.from);
}
