/*
 * Builds a month chooser of fixed size and keeps two dates apart: selectedDate, the chosen month,
 * and visibleDate, whose year is on show. The year buttons move only visibleDate, while a click on
 * a month comes back through the grid's delegate call, moves both and is then passed on to this
 * view's own delegate. The grid has its own copies of the two dates, which are written before it
 * is told to reload or to mark the selection.
 */
#include "ui/MonthPickerViewController.h"

#include "model/DateHelper.h"
#include "ui/LumoFlatButton.h"
#include "ui/LumoMonthPicker.h"
#include "ui/Palette.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int monthPickerMargin = 12;
constexpr int headerHeight = 28;

// A small chevron pointing left or right, for the year buttons: the calendar's month chevrons.
QImage arrowImage(bool right)
{
    // Twice the pixels of an 8 by 12 chevron. With the ratio of 2 set before painting starts, the
    // path below is given in logical units, 1.5 to 6.5 across and 1 to 11 down.
    QImage image(QSize(8, 12) * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2.0);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(Qt::black);
    pen.setWidthF(1.6);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    QPainterPath path;
    path.moveTo(right ? 1.5 : 6.5, 1.0);
    path.lineTo(right ? 6.5 : 1.5, 6.0);
    path.lineTo(right ? 1.5 : 6.5, 11.0);
    painter.drawPath(path);
    return image;
}

} // namespace

// The first visibleDate does not last: viewDidLoad() ends in showSelectedMonth(), which sets it to
// the selected date. The virtual methods called from here run in this class's own versions, even
// when a subclass overrides them.
MonthPickerViewController::MonthPickerViewController(platform::Date date, QWidget *parent)
    : QWidget(parent), selectedDate(date), visibleDate(platform::Date::now())
{
    viewDidLoad();
}

MonthPickerViewController::MonthPickerViewController(QWidget *parent)
    : MonthPickerViewController(platform::Date::now(), parent)
{ }

void MonthPickerViewController::viewDidLoad()
{
    _yearLabel = new QLabel(this);
    _monthPicker = new LumoMonthPicker(this);
    _prevButton = new LumoFlatButton(this);
    _nextButton = new LumoFlatButton(this);

    QFont yearFont;
    yearFont.setPixelSize(15);
    yearFont.setWeight(QFont::DemiBold);
    _yearLabel->setFont(yearFont);
    _yearLabel->setAlignment(Qt::AlignCenter);
    QPalette text = _yearLabel->palette();
    text.setColor(QPalette::WindowText, Palette::paletteLabel());
    _yearLabel->setPalette(text);

    const int pickerWidth = _monthPicker->sizeHint().width();
    // The label fills the room between the two square buttons. With a grid 200 wide it runs from
    // 40 to 184, where the next-year button starts.
    _yearLabel->setGeometry(monthPickerMargin + headerHeight, monthPickerMargin, pickerWidth - 2 * headerHeight,
                            headerHeight);
    _prevButton->setGeometry(monthPickerMargin, monthPickerMargin, headerHeight, headerHeight);
    _nextButton->setGeometry(monthPickerMargin + pickerWidth - headerHeight, monthPickerMargin, headerHeight,
                             headerHeight);
    _monthPicker->move(monthPickerMargin, monthPickerMargin + headerHeight + 8);
    // The grid was only moved, so its height is read as it stands, while its width comes from the
    // size hint.
    m_size = QSize(pickerWidth + 2 * monthPickerMargin,
                   _monthPicker->y() + _monthPicker->height() + monthPickerMargin);
    resize(m_size);

    for (auto [button, right] : {std::pair{_prevButton, false}, std::pair{_nextButton, true}}) {
        button->awakeFromNib();
        button->setImage(arrowImage(right));
        // Bare chevrons, as the calendar's: no plate behind them.
        button->setBackgroundColor(QColor(Qt::transparent));
        button->setBackgroundPressedColor(QColor(Qt::transparent));
        button->setBackgroundHoverColor(QColor(Qt::transparent));
        button->setImageColor(Palette::secondaryLabelColor());
        button->setImagePressedColor(Palette::paletteLabel());
        button->setAccessibleName(right ? tr("Next year") : tr("Previous year"));
    }
    // The arrows sit a little off the centre, towards the outer edges.
    _prevButton->setPadding({0.0, 0.0, 0.0, 2.0});
    _nextButton->setPadding({0.0, 2.0, 0.0, 0.0});
    connect(_prevButton, &QAbstractButton::clicked, this, [this] { showPreviousYear(); });
    connect(_nextButton, &QAbstractButton::clicked, this, [this] { showNextYear(); });

    _monthPicker->setDelegate(this);
    showSelectedMonth();
}

void MonthPickerViewController::showSelectedMonth()
{
    visibleDate = selectedDate;
    showVisibleYear();
    // showVisibleYear() has just marked the grid by its earlier selectedDate, so the mark is
    // updated again once the new date is in.
    _monthPicker->selectedDate = selectedDate;
    _monthPicker->updateSelection();
}

void MonthPickerViewController::showVisibleYear()
{
    _monthPicker->visibleDate = visibleDate;
    _monthPicker->reloadItems();
    _monthPicker->updateSelection();
    _yearLabel->setText(DateHelper::cachedFormatter(QStringLiteral("yyyy"),
                                                    platform::TimeZone::current(),
                                                    platform::Locale::current())
                                .format(visibleDate));
}

void MonthPickerViewController::showYear(int offset)
{
    // selectedDate stays as it is, so paging through the years never changes the choice.
    visibleDate = DateHelper::adding(visibleDate, DateComponentType::year, offset);
    showVisibleYear();
}

void MonthPickerViewController::showPreviousYear()
{
    showYear(-1);
}

void MonthPickerViewController::showNextYear()
{
    showYear(1);
}

void MonthPickerViewController::monthPickerDidSelectMonth(std::optional<platform::Date> date)
{
    // Without a date the selection stays and the delegate hears nothing.
    if (!date)
        return;
    selectedDate = *date;
    // The view is brought up to date first, so a delegate that reads the dates finds the new
    // month. It is held as a plain pointer and has to be cleared before it goes away.
    showSelectedMonth();
    if (m_delegate)
        m_delegate->monthPickerDidSelectMonth(*date);
}
