/*
 * Keeps one value, m_selectedOption, and draws the form from it. A click on a radio button goes
 * through optionChanged(), which sets the value, and updateOptions(), which brings buttons, texts
 * and the date picker into line with it. The date picker changes the value directly, but only
 * while the third choice is active.
 */
#include "tasks/HourlyRateChangeOptionsViewController.h"

#include "ui/DateTimeField.h"
#include "ui/LumoDatePicker.h"

#include <QDateTimeEdit>
#include <QGraphicsOpacityEffect>
#include <QRadioButton>
#include <QVBoxLayout>

HourlyRateChangeOptionsViewController::HourlyRateChangeOptionsViewController(QWidget *parent)
    : QWidget(parent), m_doNotUpdate(new QRadioButton(tr("Do not update existing sessions"), this)),
      m_applyToAll(new QRadioButton(this)),
      m_applyToSessionsSince(new QRadioButton(tr("Update sessions since"), this)),
      m_datePicker(new DateTimeField(this))
{
    // Exclusive as a group of the form (each radio's parent is the form).
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_doNotUpdate);
    layout->addWidget(m_applyToAll);
    layout->addWidget(m_applyToSessionsSince);
    layout->addWidget(m_datePicker);
    m_datePicker->setCalendarPopup(true);
    m_datePicker->setDisplayFormat(LumoDatePicker::dateTimeFormat());
    // Made once here; updateOptions() relies on this effect being present and of this type when it
    // casts it.
    m_datePicker->setGraphicsEffect(new QGraphicsOpacityEffect(m_datePicker));

    for (QRadioButton *radio : {m_doNotUpdate, m_applyToAll, m_applyToSessionsSince}) {
        // Listens to clicked, which setChecked() does not emit, so updateOptions() can set the
        // buttons without coming back here.
        connect(radio, &QRadioButton::clicked, this, [this, radio] { optionChanged(radio); });
    }
    connect(m_datePicker, &QDateTimeEdit::dateTimeChanged, this,
            &HourlyRateChangeOptionsViewController::datePickerChanged);

    // The picker starts at the present moment.
    const QSignalBlocker quiet(m_datePicker);
    // Set with signals blocked, so that filling in the start value is not taken for a choice of
    // the user.
    m_datePicker->setDateTime(platform::Date::now().toQDateTime());
    updateOptions();
}

// Only the wording depends on this; a choice already made stays.
void HourlyRateChangeOptionsViewController::setIsFolder(bool isFolder)
{
    m_isFolder = isFolder;
    updateOptions();
}

platform::Date HourlyRateChangeOptionsViewController::pickedDate() const
{
    return platform::Date::fromQDateTime(m_datePicker->dateTime());
}

void HourlyRateChangeOptionsViewController::updateOptions()
{
    using Kind = HourlyRateChangeOption::Kind;
    const Kind kind = m_selectedOption.kind();
    // Qt does not let the checked button of an exclusive group be unchecked directly. Going from
    // the first choice to the second, the first line has no effect and the next one, by checking
    // its button, clears the first.
    m_doNotUpdate->setChecked(kind == Kind::doNotApply);
    m_applyToAll->setChecked(kind == Kind::applyToAll);
    m_applyToSessionsSince->setChecked(kind == Kind::applyToSessions);
    m_applyToAll->setText(m_isFolder ? tr("Update all existing sessions in this folder")
                                     : tr("Update all existing sessions on this task"));
    const bool datePicked = kind == Kind::applyToSessions;
    m_datePicker->setEnabled(datePicked);
    static_cast<QGraphicsOpacityEffect *>(m_datePicker->graphicsEffect())
            ->setOpacity(datePicked ? 1.0 : 0.5);
}

void HourlyRateChangeOptionsViewController::optionChanged(QObject *sender)
{
    if (sender == m_applyToAll)
        m_selectedOption = HourlyRateChangeOption::applyToAll();
    else if (sender == m_doNotUpdate)
        m_selectedOption = HourlyRateChangeOption::doNotApply();
    else if (sender == m_applyToSessionsSince)
        m_selectedOption = HourlyRateChangeOption::applyToSessions(pickedDate());
    updateOptions();
}

// While another choice is active the date has no effect on the result.
void HourlyRateChangeOptionsViewController::datePickerChanged()
{
    if (m_applyToSessionsSince->isChecked())
        m_selectedOption = HourlyRateChangeOption::applyToSessions(pickedDate());
}
