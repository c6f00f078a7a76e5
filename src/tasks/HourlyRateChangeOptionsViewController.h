#pragma once

#include "model/HourlyRateChangeOption.h"

#include <QWidget>

class DateTimeField;
class QRadioButton;

// The small form of the question that a changed hourly rate or billable flag asks of a task or
// folder that already has sessions: leave them alone, update them all, or update those since a
// date. Its one result is selectedOption(), read after the question is answered.
class HourlyRateChangeOptionsViewController : public QWidget
{
    Q_OBJECT
public:
    explicit HourlyRateChangeOptionsViewController(QWidget *parent = nullptr);

    // Set before the form is first shown: the second choice names the folder or the task.
    bool isFolder() const { return m_isFolder; }
    void setIsFolder(bool isFolder);

    HourlyRateChangeOption selectedOption() const { return m_selectedOption; }

    QRadioButton *doNotUpdate() const { return m_doNotUpdate; }
    QRadioButton *applyToAll() const { return m_applyToAll; }
    QRadioButton *applyToSessionsSince() const { return m_applyToSessionsSince; }
    DateTimeField *datePicker() const { return m_datePicker; }

    virtual void updateOptions();
    // One of the three choices was picked; any other sender changes nothing.
    virtual void optionChanged(QObject *sender);

private:
    void datePickerChanged();
    platform::Date pickedDate() const;

    QRadioButton *m_doNotUpdate;
    QRadioButton *m_applyToAll;
    QRadioButton *m_applyToSessionsSince;
    DateTimeField *m_datePicker;
    bool m_isFolder = false;
    HourlyRateChangeOption m_selectedOption = HourlyRateChangeOption::doNotApply();
};
