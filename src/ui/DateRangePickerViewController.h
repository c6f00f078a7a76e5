#pragma once

#include "ui/DateRange.h"
#include "ui/DateRangePickerViewControllerDelegate.h"

#include <QWidget>

#include <optional>

class GraphicalDatePicker;
class QComboBox;
class DateTimeField;

// The content of the popover in which the user chooses a report range. It shows one range three
// ways at once: a date field for the start, one for the end, and a calendar in which a span of
// days can be selected; a pop-up offers ready-made ranges (today, last week, the last 30 days...).
// Every range the user settles on replaces the shown one whole and goes to the delegate.
//
// Ranges run from the start of a day (00:00:00) to the end of a day (23:59:59). A range picked in
// the fields or the calendar is aligned to those bounds; the ready-made ranges are computed that
// way. The controller builds its view when it is created, so the view is always loaded.
class DateRangePickerViewController : public QWidget
{
    Q_OBJECT
public:
    enum class SelectionMode { from = 0, to = 1 };
    static std::optional<SelectionMode> selectionModeFromRawValue(int rawValue);

    // The pop-up item of a range chosen by hand; the ready-made ranges carry the tags 11 to 23
    // (preset number = tag − 10).
    static constexpr int customRangeTag = 10;
    static constexpr int lastPresetTag = 23;

    explicit DateRangePickerViewController(const DateRange &dateRange, QWidget *parent = nullptr);
    // Opened on the current moment (from and to both now), as a window's layout makes it.
    explicit DateRangePickerViewController(QWidget *parent = nullptr);

    // Not owned; set by the creator before the view is shown, and cleared (or the controller
    // destroyed) before the delegate goes away.
    DateRangePickerViewControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(DateRangePickerViewControllerDelegate *delegate) { m_delegate = delegate; }

    DateRange selectedDateRange() const { return m_selectedDateRange; }
    SelectionMode selectionMode() const { return m_selectionMode; }
    void setSelectionMode(SelectionMode mode) { m_selectionMode = mode; }

    // The pop-up's action: the ready-made range of the selected item's tag, shown and reported.
    // A tag outside 11 to 23 (the hand-picked item among them) changes nothing.
    virtual void _onDateRangePopupSelected(QObject *sender);
    // The action of the two fields and the calendar (`sender`): the range they now show,
    // aligned to day bounds, shown in all three and reported; the pop-up switches to the
    // hand-picked item. Any other sender changes nothing.
    virtual void _onDatePickerSelected(QObject *sender);
    // Shows selectedDateRange() in the fields and the calendar (nothing is reported).
    virtual void updatePickers();
    // The ready-made range of `preset` (0 to 13), from the clock's current time; nothing for
    // preset 0 (a range chosen by hand) and numbers out of range.
    virtual std::optional<DateRange> presetRange(int preset) const;

    DateTimeField *fromPicker() const { return m_fromPicker; }
    DateTimeField *toPicker() const { return m_toPicker; }
    GraphicalDatePicker *calendarPicker() const { return m_calendarPicker; }
    QComboBox *dateRangePopupButton() const { return m_dateRangePopupButton; }

private:
    void viewDidLoad();
    void buildPopup();
    void selectPopupTag(int tag);
    void accept(const DateRange &range);

    DateRangePickerViewControllerDelegate *m_delegate = nullptr;
    DateRange m_selectedDateRange;
    SelectionMode m_selectionMode = SelectionMode::from;
    DateTimeField *m_fromPicker = nullptr;
    DateTimeField *m_toPicker = nullptr;
    GraphicalDatePicker *m_calendarPicker = nullptr;
    QComboBox *m_dateRangePopupButton = nullptr;
};
