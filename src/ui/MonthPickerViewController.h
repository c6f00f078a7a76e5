#pragma once

#include "platform/Date.h"
#include "ui/LumoMonthPicker.h"

#include <QWidget>

class LumoFlatButton;
class LumoMonthPicker;
class QLabel;

class MonthPickerViewController;

// Told about the month chosen in a month popover (the reports window).
class MonthPickerViewControllerDelegate
{
public:
    virtual ~MonthPickerViewControllerDelegate() = default;
    virtual void monthPickerDidSelectMonth(platform::Date date) = 0;
};

// The content of the popover in which the user picks a month for a monthly report: the year,
// buttons to the previous and the next year, and the year's twelve months with the chosen one
// marked. A click on a month marks it and tells the delegate; the popover stays open. The view
// is built when the controller is created.
class MonthPickerViewController : public QWidget, public LumoMonthPickerDelegate
{
    Q_OBJECT
public:
    explicit MonthPickerViewController(platform::Date date, QWidget *parent = nullptr);
    // Opened on the current moment, as a window's layout makes it.
    explicit MonthPickerViewController(QWidget *parent = nullptr);

    platform::Date selectedDate;
    platform::Date visibleDate;
    MonthPickerViewControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(MonthPickerViewControllerDelegate *delegate) { m_delegate = delegate; }

    QLabel *_yearLabel = nullptr;
    LumoMonthPicker *_monthPicker = nullptr;
    LumoFlatButton *_prevButton = nullptr;
    LumoFlatButton *_nextButton = nullptr;

    virtual void showPreviousYear();
    virtual void showNextYear();
    virtual void showSelectedMonth();
    virtual void showVisibleYear();

    void monthPickerDidSelectMonth(std::optional<platform::Date> date) override;

    // The size its layout gives it (the popover sizes itself from it).
    QSize sizeHint() const override { return m_size; }

private:
    void viewDidLoad();
    void showYear(int offset);

    MonthPickerViewControllerDelegate *m_delegate = nullptr;
    QSize m_size;
};
