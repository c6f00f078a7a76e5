/*
 * Runs the reports window: a task filter at the left, and at the right the period, its filters,
 * the totals and a list or chart. The state they share is one ReportScope; a new choice of period,
 * tasks, archived tasks or billing state makes another scope and hands it to applyScope, which
 * stores it and reloads the loaded window. The ReportSummary is built from that scope first,
 * because the totals and the filter's rows read it. Timer ticks move on only the running session's
 * figures, while a timer aimed at local midnight and notices of clock changes keep the period on
 * the right day.
 */
#include "reports/ReportsWindowController.h"

#include "engine/reports/ReportHelper.h"
#include "reports/BilledPopupButtonController.h"
#include "reports/ReportChartViewController.h"
#include "reports/TaskFilterListViewController.h"
#include "sessions/SelectionTotalsView.h"
#include "sessions/SessionListViewController.h"
#include "tasks/ReportRepresentationViewController.h"
#include "tasks/ReportTimelineViewController.h"
#include "ui/LumoBadgeDarkButton.h"

#include "engine/exchange/CSVExporter.h"

#include "engine/timer/WDTimer.h"
#include "model/Currency.h"
#include "model/CurrencySetting.h"
#include "model/DateHelper.h"
#include "model/Folder.h"
#include "model/ManagedObjectContextChanges.h"
#include "model/Session.h"
#include "model/Task.h"
#include "model/TimeInterval.h"
#include "platform/NotificationCenter.h"
#include "platform/StyledText.h"
#include "platform/SystemTimeChanges.h"
#include "platform/UserDefaults.h"
#include "tasks/BaseTaskListViewController.h"
#include "ui/CalendarDatePickerViewController.h"
#include "ui/DateRangePickerViewController.h"
#include "ui/DraggableSplitView.h"
#include "ui/FeedbackButton.h"
#include "ui/FeedbackViewController.h"
#include "ui/Fonts.h"
#include "ui/LumoContainerButton.h"
#include "ui/LumoDarkButton.h"
#include "ui/LumoDarkButtonInPopover.h"
#include "ui/LumoDarkSegmentedControl.h"
#include "ui/LumoFlatButton.h"
#include "ui/LumoSwitch.h"
#include "ui/Palette.h"
#include "ui/Popover.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QShortcut>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <initializer_list>

using platform::Date;
using platform::UserDefaults;

Q_LOGGING_CATEGORY(lcReports, "tikora.reports")
// The geometry of the window's controls after each change of its size or content, for a look
// from outside at what the window really draws (off unless asked for).
Q_LOGGING_CATEGORY(lcReportsLayout, "tikora.reports.layout", QtWarningMsg)
// The period's totals and the running task's and folders' rows after each change of them, as
// the window shows them (off unless asked for).
Q_LOGGING_CATEGORY(lcReportsFigures, "tikora.reports.figures", QtWarningMsg)

namespace {

// What a window manager's title bar and borders take of the screen's height, at most.
constexpr int windowFrameAllowance = 40;

// The two names are a contract between two methods: timeRangeText writes them as tags around the
// parts of the period's name, and updateTimeRangeLabel looks its styles up under the same names.
// Changing one here without the tags there would leave the parts without a style of their own.
const QString regularStyle = QStringLiteral("regular");
const QString lightStyle = QStringLiteral("light");

// The representations each scope type offers, in segment order.
std::vector<RepresentationType> representationsFor(ReportScopeType type)
{
    // A day has no chart. With a single entry here updateRepresentationSegments hides the
    // segments, and reloadReport moves a window that was showing the chart over to the list.
    if (type == ReportScopeType::daily)
        return {RepresentationType::list};
    // The position in this vector is the segment's index: windowDidLoad turns a clicked index into
    // a type through it, and updateRepresentationSegments gives its titles in the same order,
    // chart before list. A change of the order has to be made there too.
    return {RepresentationType::chart, RepresentationType::list};
}

// The segment images: a list of rows and a bar chart, drawn in white for the control to tint.
QImage representationImage(RepresentationType type)
{
    const int size = 16;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before the shapes are drawn
    // over it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    if (type == RepresentationType::chart) {
        // Heights are shares of the image's side, and the bars share a foot at 0.9 of it. The
        // first bar starts at 16 * (0.9 - 0.45) = 7.2 and is 7.2 high, the second starts at 1.6
        // and is 12.8 high; both end at 14.4. A height above 0.9 would run out of the top.
        const double heights[] = {0.45, 0.8, 0.6};
        for (int i = 0; i < 3; ++i)
            painter.drawRoundedRect(QRectF(2.5 + i * 4.0, size * (0.9 - heights[i]), 3.0,
                                           size * heights[i]),
                                    1.0, 1.0);
    } else {
        // Three rows, 2 high and 12 wide, with their tops at 3, 7 and 11, so the last one ends at
        // 13 of 16.
        for (int i = 0; i < 3; ++i)
            painter.drawRoundedRect(QRectF(2.0, 3.0 + i * 4.0, 12.0, 2.0), 1.0, 1.0);
    }
    return image;
}

// A chevron pointing left or right.
QImage chevron(bool right)
{
    const int size = 12;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    QPainterPath path;
    // Only the two x positions change places between the directions. Pointing right, the line runs
    // from (4, 2) to its tip at (8, 6) and back to (4, 10); pointing left, from (8, 2) to (4, 6)
    // and back to (8, 10).
    const double a = right ? 4.0 : 8.0, b = right ? 8.0 : 4.0;
    path.moveTo(a, 2.0);
    path.lineTo(b, 6.0);
    path.lineTo(a, 10.0);
    painter.drawPath(path);
    return image;
}

// Time zone and locale are asked for at each call instead of being kept, so a label written after
// a change of either follows it. The zone matters as much as the pattern: the same moment can fall
// on different days in two zones.
QString formatted(Date date, const QString &pattern)
{
    return DateHelper::cachedFormatter(pattern, platform::TimeZone::current(),
                                       platform::Locale::current())
            .format(date);
}

QString escaped(const QString &text)
{
    // Dates never hold tags, but a locale's month name could hold a "<".
    return QString(text).replace(QLatin1Char('<'), QStringLiteral("&lt;"));
}

} // namespace

ReportsWindowController::ReportsWindowController(QObject *parent) : BaseWindowController(parent) { }

ReportsWindowController::~ReportsWindowController()
{
    // The popovers belong to no window; they go with the controller.
    delete m_timeRangePopover;
    delete m_feedbackPopover;
}

// Makes the scope at the first request, so callers can rely on it being there, also before the
// window is loaded. The type and the archived choice come from the stored settings, with a week
// where the stored number names no type; no reference date, no tasks and the billing state 0 are
// given. The result is a reference to m_scope itself: after applyScope it names the new scope, not
// the one the caller began with.
const ReportScopePtr &ReportsWindowController::scope()
{
    if (!m_scope) {
        UserDefaults &defaults = UserDefaults::standard();
        const ReportScopeType type
                = reportScopeTypeFromRawValue(defaults.integerForKey(scopeTypeKey))
                          .value_or(ReportScopeType::weekly);
        m_scope = ReportScope::period(std::nullopt, type, {}, {},
                                      defaults.boolForKey(showArchivedKey), 0);
    }
    return m_scope;
}

// The way by which choices made in the window take effect. A null scope changes nothing. Only the
// archived choice and the type are stored, so the chosen date, tasks and billing state last as
// long as the controller. Before the window is loaded the scope is just kept, because reloadReport
// writes to controls that loadWindow has yet to make; showWindow reloads later.
void ReportsWindowController::applyScope(ReportScopePtr scope)
{
    if (!scope)
        return;
    m_scope = std::move(scope);
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setValue(showArchivedKey, m_scope->includingArchived());
    defaults.synchronize();
    defaults.setValue(scopeTypeKey, rawValue(m_scope->type()));
    defaults.synchronize();
    if (isWindowLoaded())
        reloadReport();
}

// The size is corrected only while the window is hidden, so calling this for a visible window
// leaves the user's size alone. The reload comes after the base class has shown the window and
// before the observers are set up anew.
void ReportsWindowController::showWindow()
{
    QWidget *shown = window();
    if (!shown->isVisible()) {
        // Never taller or wider than the screen leaves room for (a small one, or one at 2x):
        // the window manager would otherwise push its lower edge, with the feedback button,
        // off the screen. Never smaller than the window's own minimum either.
        if (const QScreen *screen = shown->screen()) {
            const QSize room = screen->availableGeometry().size() - QSize(0, windowFrameAllowance);
            // The order of the two limits decides which one wins. With 1280 by 600 available, the
            // room is 1280 by 560 and the first size of 1020 by 640 becomes 1020 by 560; if the
            // minimum is higher than that, expandedTo, being last, raises it again.
            shown->resize(shown->size().boundedTo(room).expandedTo(shown->minimumSizeHint()));
        }
    }
    BaseWindowController::showWindow();
    // Lets tearDown do its work again at the next close, after an earlier close had set the flag.
    m_tornDown = false;
    reloadReport();
    observeWhileShown();
    qCInfo(lcReports).noquote() << "reports window shown:" << caseName(scope()->type());
}

// Builds the controls and their layout without filling or connecting them: the connections follow
// in windowDidLoad and the contents in reloadReport. Widgets get a parent as they are made, so the
// window's widget tree owns them and the members only point into it. The object names are more
// than labels: layoutFacts looks two of the controls up by name and writes the names out.
std::unique_ptr<QWidget> ReportsWindowController::loadWindow()
{
    auto window = std::make_unique<QWidget>();
    window->setObjectName(QStringLiteral("ReportsWindow"));
    window->setWindowTitle(tr("Reports"));
    // A palette's window colour is painted by the widget itself only when it fills its background;
    // without this the colour set below might not show. The same goes for the sidebar.
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, Palette::paletteDark222222());
    window->setPalette(palette);

    auto *outer = new QHBoxLayout(window.get());
    outer->setContentsMargins(0, 0, 0, 0);
    _splitView = new DraggableSplitView(Qt::Horizontal, window.get());
    _splitView->setObjectName(QStringLiteral("ReportsSplitView"));
    outer->addWidget(_splitView);

    // The sidebar: the task filter's place.
    _sidebar = new QWidget(_splitView);
    _sidebar->setObjectName(QStringLiteral("ReportsSidebar"));
    _sidebar->setAutoFillBackground(true);
    QPalette sidebarPalette = _sidebar->palette();
    sidebarPalette.setColor(QPalette::Window, Palette::paletteDark1D1D1D());
    _sidebar->setPalette(sidebarPalette);
    // These limits bound what the splitter's handle can do: the sidebar stays between 220 and 300
    // wide however far it is dragged.
    _sidebar->setMinimumWidth(220);
    _sidebar->setMaximumWidth(300);
    auto *sidebarLayout = new QVBoxLayout(_sidebar);
    sidebarLayout->setContentsMargins(0, 8, 0, 0);
    _taskFilterListViewController = new TaskFilterListViewController(_sidebar);
    _taskFilterListViewController->setDelegate(this);
    sidebarLayout->addWidget(_taskFilterListViewController);

    _detailsContainer = new QWidget(_splitView);
    _detailsContainer->setObjectName(QStringLiteral("ReportsDetails"));
    auto *details = new QVBoxLayout(_detailsContainer);
    details->setContentsMargins(20, 16, 20, 0);
    details->setSpacing(12);
    // At least 765 wide, and as wide as its rows need: the period's name (with its months
    // abbreviated where room is short) or the chart's granularity control widen the window's
    // smallest size instead of being cut or run over by their neighbours.
    details->addStrut(765 - 40);

    // First row: the scope types, then the period with its navigation.
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    _scopeTypeSegmentedControl = new LumoDarkSegmentedControl(_detailsContainer);
    _scopeTypeSegmentedControl->setObjectName(QStringLiteral("ScopeTypeSegments"));
    _scopeTypeSegmentedControl->setFixedSize(300, 24);
    top->addWidget(_scopeTypeSegmentedControl);
    top->addStretch();

    // Makes the two chevron buttons alike. They take no focus, so a click on them leaves the
    // keyboard with the list or field that had it.
    const auto navigationButton = [this](const QImage &image, const QString &name,
                                         const QString &tip) {
        auto *button = new LumoFlatButton(_detailsContainer);
        button->setObjectName(name);
        button->setImage(image);
        button->setImagePosition(LumoFlatButton::ImagePosition::imageOnly);
        button->setImageColor(Palette::paletteSecondaryLabel());
        button->setImagePressedColor(Palette::paletteLabel());
        button->setToolTip(tip);
        button->setFixedSize(24, 24);
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    };
    _previousButton = navigationButton(chevron(false), QStringLiteral("PreviousTimeRange"),
                                       tr("Previous"));
    top->addWidget(_previousButton);

    _timeRangeButton = new LumoContainerButton(_detailsContainer);
    _timeRangeButton->setObjectName(QStringLiteral("TimeRangeButton"));
    _timeRangeButton->setBackgroundColor(Qt::transparent);
    _timeRangeButton->setHoveredBackgroundColor(Palette::withAlpha(Palette::paletteLabel(), 0.08));
    _timeRangeButton->setHighlightedBackgroundColor(
            Palette::withAlpha(Palette::paletteLabel(), 0.16));
    auto *rangeLayout = new QHBoxLayout(_timeRangeButton);
    rangeLayout->setContentsMargins(10, 2, 10, 2);
    // The period's name takes the room the row has between the scope types and the chevrons;
    // with less than its whole width it reads shorter, never cut.
    _timeRangeButton->setSizePolicy(QSizePolicy::Maximum,
                                    _timeRangeButton->sizePolicy().verticalPolicy());
    _timeRangeLabel = new ShorteningLabel(_timeRangeButton);
    _timeRangeLabel->setObjectName(QStringLiteral("TimeRangeLabel"));
    _timeRangeLabel->setTextFormat(Qt::RichText);
    _timeRangeLabel->setAlignment(Qt::AlignCenter);
    _timeRangeLabel->setFont(Fonts::systemFont(17.0));
    // The label covers most of its button. Without this it would be the widget under the mouse,
    // and the hover and click meant for the button would go to the label.
    _timeRangeLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette labelPalette = _timeRangeLabel->palette();
    labelPalette.setColor(QPalette::WindowText, Palette::paletteLabel());
    _timeRangeLabel->setPalette(labelPalette);
    rangeLayout->addWidget(_timeRangeLabel);
    top->addWidget(_timeRangeButton);

    _nextButton = navigationButton(chevron(true), QStringLiteral("NextTimeRange"), tr("Next"));
    top->addWidget(_nextButton);
    _todayButton = new LumoDarkButtonInPopover(_detailsContainer);
    _todayButton->setObjectName(QStringLiteral("TodayButton"));
    _todayButton->setTitle(tr("Today"));
    _todayButton->setFocusPolicy(Qt::NoFocus);
    top->addWidget(_todayButton);
    details->addLayout(top);

    // Second row: the filters and representations, then the totals.
    auto *filters = new QHBoxLayout;
    filters->setSpacing(8);
    _representationTypeSegmentedControl = new LumoDarkSegmentedControl(_detailsContainer);
    _representationTypeSegmentedControl->setObjectName(QStringLiteral("RepresentationSegments"));
    _representationTypeSegmentedControl->setFixedSize(89, 24);
    filters->addWidget(_representationTypeSegmentedControl);
    _billableFilter = new LumoDarkButtonInPopover(_detailsContainer);
    _billableFilter->setObjectName(QStringLiteral("BillableFilter"));
    _billableFilter->setFocusPolicy(Qt::NoFocus);
    filters->addWidget(_billableFilter);
    m_billedPopup = new BilledPopupButtonController(_detailsContainer);
    filters->addWidget(m_billedPopup->billedPopUpButton());
    _billableFilterMenu = new QMenu(_billableFilter);
    _billableFilterMenu->setObjectName(QStringLiteral("BillableFilterMenu"));
    const std::pair<int, QString> billingItems[] = {{allSessionsTag, tr("All Sessions")},
                                                    {notBilledTag, tr("Not Billed")},
                                                    {billedTag, tr("Billed")},
                                                    {paidTag, tr("Paid")}};
    // The tag travels in the action's data, where selectBillableFilter reads it back to decide
    // which item is checked. The first check mark, on all sessions, agrees with the billing state
    // 0 that scope() starts with. The tag is copied into the lambda because the loop's variable is
    // gone by the time an item is chosen.
    for (const auto &[tag, title] : billingItems) {
        QAction *item = _billableFilterMenu->addAction(title);
        item->setData(tag);
        item->setCheckable(true);
        item->setChecked(tag == allSessionsTag);
        connect(item, &QAction::triggered, this, [this, t = tag] { selectBillableFilter(t); });
    }
    _representationCustomViewContainer = new QWidget(_detailsContainer);
    _representationCustomViewContainer->setObjectName(QStringLiteral("RepresentationCustomView"));
    // Takes no width until a representation brings controls of its own;
    // updateRepresentationCustomView then sets the width to theirs.
    _representationCustomViewContainer->setFixedWidth(0);
    filters->addWidget(_representationCustomViewContainer);
    filters->addSpacing(8);
    _archivedSwitch = new LumoSwitch(_detailsContainer);
    _archivedSwitch->setObjectName(QStringLiteral("ArchivedSwitch"));
    _archivedSwitch->setFixedSize(30, 18);
    filters->addWidget(_archivedSwitch);
    auto *archivedLabel = new QLabel(tr("Archived"), _detailsContainer);
    archivedLabel->setObjectName(QStringLiteral("ArchivedLabel"));
    QPalette secondary = archivedLabel->palette();
    secondary.setColor(QPalette::WindowText, Palette::paletteSecondaryLabel());
    archivedLabel->setPalette(secondary);
    filters->addWidget(archivedLabel);
    // Export sits with the filters whose sessions it writes; the first row is full with the
    // period's name.
    filters->addSpacing(12);
    auto *exportButton = new LumoDarkButton(_detailsContainer);
    exportButton->awakeFromNib();
    _exportButton = exportButton;
    _exportButton->setObjectName(QStringLiteral("ExportButton"));
    _exportButton->setTitle(tr("Export"));
    _exportButton->setPadding({0, 3, 3, 0});
    _exportButton->setFocusPolicy(Qt::NoFocus);
    filters->addWidget(_exportButton);
    filters->addStretch();
    auto *summaryLabel = new QLabel(tr("Total"), _detailsContainer);
    summaryLabel->setObjectName(QStringLiteral("SummaryTotalLabel"));
    summaryLabel->setPalette(secondary);
    filters->addWidget(summaryLabel);
    _summaryTotalRateLabel = new QLabel(_detailsContainer);
    _summaryTotalRateLabel->setObjectName(QStringLiteral("SummaryTotalRate"));
    _summaryTotalRateLabel->setPalette(secondary);
    filters->addWidget(_summaryTotalRateLabel);
    _summaryTotalValueLabel = new QLabel(_detailsContainer);
    _summaryTotalValueLabel->setObjectName(QStringLiteral("SummaryTotalValue"));
    _summaryTotalValueLabel->setFont(Fonts::timerFont(17.0, QFont::Medium));
    _summaryTotalValueLabel->setPalette(labelPalette);
    filters->addWidget(_summaryTotalValueLabel);
    details->addLayout(filters);

    _representationViewContainer = new QWidget(_detailsContainer);
    _representationViewContainer->setObjectName(QStringLiteral("RepresentationContainer"));
    auto *container = new QVBoxLayout(_representationViewContainer);
    container->setContentsMargins(0, 0, 0, 0);
    // Of the widgets stacked here this one has the stretch factor, so added height goes to the
    // list or chart and the rows above and below keep theirs.
    details->addWidget(_representationViewContainer, 1);
    // The sums of the list's selected sessions, with the billing buttons, under the list.
    m_selectionTotals = new SelectionTotalsView(_detailsContainer);
    details->addWidget(m_selectionTotals);
    // The feedback button stands on the window's lower edge like a tab, at the right.
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addStretch();
    _feedbackButton = new FeedbackButton(_detailsContainer);
    _feedbackButton->setObjectName(QStringLiteral("FeedbackButton"));
    _feedbackButton->setTitle(tr("Feedback"));
    _feedbackButton->setToolTip(tr("Tell us how Tikora works for you"));
    _feedbackButton->setFocusPolicy(Qt::NoFocus);
    _feedbackButton->awakeFromNib();
    _feedbackButton->setFixedSize(90, 22);
    bottom->addWidget(_feedbackButton);
    details->addLayout(bottom);

    // The buttons of the two rows keep the width of their titles: the rows' minimum is what
    // they need, never less. (The period's button shrinks no further than its shortest form.)
    for (QWidget *button : std::initializer_list<QWidget *>{
                 _previousButton, _nextButton, _todayButton, _billableFilter,
                 m_billedPopup->billedPopUpButton(), _exportButton}) {
        // Only the horizontal policy is replaced; the vertical one is kept as the button's own
        // class chose it.
        button->setSizePolicy(QSizePolicy::Fixed, button->sizePolicy().verticalPolicy());
    }

    _splitView->addWidget(_sidebar);
    _splitView->addWidget(_detailsContainer);
    // The sidebar keeps its width when the window grows; it cannot be collapsed.
    _splitView->setStretchFactor(0, 0);
    _splitView->setStretchFactor(1, 1);
    _splitView->setCollapsible(0, false);
    _splitView->setCollapsible(1, false);
    _splitView->setHandleWidth(1);
    _splitView->setStyleSheet(QStringLiteral("QSplitter::handle { background: %1; }")
                                      .arg(Palette::paletteDark1D1D1D().name()));
    // The starting widths add up to the window's 1020. The sidebar begins at its minimum, so the
    // user can only widen it, up to 300.
    _splitView->setSizes({220, 800});
    window->resize(1020, 640);
    return window;
}

// Connects the finished controls and starts what runs beside them. The callbacks held as plain
// functions carry a QPointer and check it, since nothing removes them when the controller goes;
// the Qt connections need no such check, because naming the controller as their context ends them
// with it.
void ReportsWindowController::windowDidLoad()
{
    QWidget *w = window();
    w->installEventFilter(this);
    _timeRangeButton->setOnClick([self = QPointer(this)] {
        if (self)
            self->showTimeRangePicker();
    });
    _scopeTypeSegmentedControl->setTitles(
            {tr("Day"), tr("Week"), tr("Month"), tr("Year"), tr("Custom")},
            {QStringLiteral("DayTab"), QStringLiteral("WeekTab"), QStringLiteral("MonthTab"),
             QStringLiteral("YearTab"), QStringLiteral("CustomTab")});
    _scopeTypeSegmentedControl->onChange = [self = QPointer(this)](int index) {
        if (self)
            self->scopeTypeSegmentChanged(index);
    };
    _representationTypeSegmentedControl->onChange = [self = QPointer(this)](int index) {
        if (!self)
            return;
        // The offered types are asked for at the click, not captured beforehand, because they
        // change with the scope's type. For a week, index 0 is the chart and 1 the list; an index
        // beyond the offer is ignored.
        const std::vector<RepresentationType> offered = self->offeredRepresentations();
        if (index >= 0 && std::size_t(index) < offered.size())
            self->showRepresentation(offered[std::size_t(index)]);
    };
    connect(_previousButton, &QAbstractButton::clicked, this, [this] { gotoPreviousTimeRange(); });
    connect(_nextButton, &QAbstractButton::clicked, this, [this] { gotoNextTimeRange(); });
    connect(_todayButton, &QAbstractButton::clicked, this, [this] { gotoToday(); });
    connect(_exportButton, &QAbstractButton::clicked, this, [this] { exportCurrentDataToCSV(); });
    connect(_feedbackButton, &QAbstractButton::clicked, this,
            [this] { onFeedbackButtonClicked(_feedbackButton); });
    connect(_billableFilter, &QAbstractButton::clicked, this, [this] {
        _billableFilterMenu->popup(
                _billableFilter->mapToGlobal(QPoint(0, _billableFilter->height())));
    });
    connect(_archivedSwitch, &QAbstractButton::clicked, this, [this] { toggleArchived(); });

    // The stored representation, corrected at the first reload when the scope does not offer it.
    if (const std::optional<RepresentationType> stored = representationTypeFromRawValue(
                UserDefaults::standard().integerForKey(representationTypeKey)))
        m_currentRepresentationType = *stored;
    _billableFilter->setTitle(tr("All Sessions"));
    installPeriodKeys();
    scheduleDayChange();
    // The midnight timer does not count a sleep or a set clock: aim it again after either.
    m_timeChangeObservation = platform::NotificationCenter::defaultCenter().addObserver(
            platform::SystemTimeChanges::notification(), nullptr,
            [this](const platform::Notification &) { timeOfDayMoved(); });
}

void ReportsWindowController::installPeriodKeys()
{
    // Shortcuts of the window rather than key presses that reach it: the lists of the sidebar
    // and of the sessions use Home, End and the arrows themselves, so the keys would never come
    // up to the window while one of them has the focus. A text field that is being edited still
    // keeps them for its cursor (it claims them before any shortcut).
    const auto add = [this](const QKeySequence &keys, void (ReportsWindowController::*move)()) {
        // The window is the shortcut's parent and so owns it, and with the window context the keys
        // work wherever the focus is inside that window, but not in another window of the
        // application.
        auto *shortcut = new QShortcut(keys, window());
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, move);
    };
    add(QKeySequence(Qt::Key_End), &ReportsWindowController::gotoNextTimeRange);
    add(QKeySequence(Qt::ControlModifier | Qt::Key_Right),
        &ReportsWindowController::gotoNextTimeRange);
    add(QKeySequence(Qt::AltModifier | Qt::Key_Right), &ReportsWindowController::gotoNextTimeRange);
    add(QKeySequence(Qt::Key_Home), &ReportsWindowController::gotoPreviousTimeRange);
    add(QKeySequence(Qt::ControlModifier | Qt::Key_Left),
        &ReportsWindowController::gotoPreviousTimeRange);
    add(QKeySequence(Qt::AltModifier | Qt::Key_Left),
        &ReportsWindowController::gotoPreviousTimeRange);
}

// Describes the window as lines of text, sizes in pixels: first its width, height and minimum
// size, then for each visible control its name, x, y, width, height and text width. A control 300
// by 24 at (241, 16) whose text is not measured ends in "241 16 300 24 0". An unloaded window
// gives an empty list, since the controls read below do not exist before loadWindow. The cast is
// there because window() is not const.
QStringList ReportsWindowController::layoutFacts() const
{
    QWidget *shown
            = isWindowLoaded() ? const_cast<ReportsWindowController *>(this)->window() : nullptr;
    if (!shown)
        return {};
    QStringList facts;
    const QSize minimum = shown->minimumSize();
    facts << QStringLiteral("window %1 %2 %3 %4")
                     .arg(shown->width())
                     .arg(shown->height())
                     .arg(minimum.width())
                     .arg(minimum.height());
    // The width the text would like to have, to be compared with the width the control got: a
    // larger number means the text does not fit. 0 stands for controls whose text is not measured,
    // such as the segments and the switch.
    const auto textWidth = [](const QWidget *control) -> int {
        if (const auto *label = qobject_cast<const QLabel *>(control)) {
            // Font metrics would count the markup's tags as if they were letters, so rich text is
            // laid out in a document first. The document's own margin is set to zero because
            // idealWidth would include it, and the result is rounded up so that a part of a pixel
            // is not lost.
            if (label->textFormat() == Qt::RichText) {
                QTextDocument document;
                document.setDocumentMargin(0);
                document.setDefaultFont(label->font());
                document.setHtml(label->text());
                return int(std::ceil(document.idealWidth()));
            }
            return label->fontMetrics().horizontalAdvance(label->text());
        }
        if (qobject_cast<const LumoFlatButton *>(control))
            return control->sizeHint().width();
        return 0;
    };
    std::vector<QWidget *> controls{_scopeTypeSegmentedControl,
                                    _previousButton,
                                    _timeRangeButton,
                                    _timeRangeLabel,
                                    _nextButton,
                                    _todayButton,
                                    _representationTypeSegmentedControl,
                                    _billableFilter,
                                    m_billedPopup->billedPopUpButton(),
                                    _archivedSwitch,
                                    _exportButton,
                                    _summaryTotalRateLabel,
                                    _summaryTotalValueLabel,
                                    _feedbackButton};
    for (const char *name : {"ArchivedLabel", "SummaryTotalLabel"})
        controls.push_back(_detailsContainer->findChild<QWidget *>(QLatin1String(name)));
    for (QWidget *custom : _representationCustomViewContainer->findChildren<QWidget *>(
                 QString(), Qt::FindDirectChildrenOnly))
        controls.push_back(custom);
    for (QWidget *control : controls) {
        // Visibility is asked relative to the window, so a control counts as shown even while the
        // window itself is hidden; hidden segments, as for a day, are left out. The null check
        // covers a name that findChild did not find.
        if (!control || !control->isVisibleTo(shown))
            continue;
        const QRect area(control->mapTo(shown, QPoint(0, 0)), control->size());
        facts << QStringLiteral("control %1 %2 %3 %4 %5 %6")
                         .arg(control->objectName())
                         .arg(area.x())
                         .arg(area.y())
                         .arg(area.width())
                         .arg(area.height())
                         .arg(textWidth(control));
    }
    return facts;
}

// Gathers a burst of events into one log line. The first call sets the flag and waits for the
// event loop, and calls until then return at once, so a drag that brings a resize and a layout
// request together is measured once, after the handling of both. With the category off nothing is
// measured.
void ReportsWindowController::logLayoutSoon()
{
    if (!lcReportsLayout().isDebugEnabled() || m_layoutLogPending)
        return;
    m_layoutLogPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before measuring, so a layout change caused by the measuring itself can ask for
        // another line.
        m_layoutLogPending = false;
        const QStringList facts = layoutFacts();
        if (!facts.isEmpty())
            qCDebug(lcReportsLayout).noquote()
                    << "reports layout:" << facts.join(QLatin1String("; "));
    });
}

// Listens to the window's events without taking them away: the window handles them afterwards as
// usual. The exception is the platform's key for closing, which is answered here and goes no
// further.
bool ReportsWindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window()) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Resize:
        case QEvent::LayoutRequest:
            logLayoutSoon();
            break;
        case QEvent::Close:
            // Runs before the window handles its own close event, so the observers are gone by the
            // time it is hidden.
            tearDown();
            break;
        case QEvent::LocaleChange:
            handleDayOrLocaleChange();
            break;
        case QEvent::KeyPress: {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->matches(QKeySequence::Close)) {
                window()->close();
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return BaseWindowController::eventFilter(watched, event);
}

// Ends what keeps the closed window at work: the observers, the midnight timer and the watch on
// clock changes. The flag makes a second close event harmless to the application, which would
// otherwise hear onClose twice for one showing.
void ReportsWindowController::tearDown()
{
    if (m_tornDown)
        return;
    m_tornDown = true;
    m_shownObservers.clear();
    m_dayTimer.stop();
    m_timeChangeObservation.reset();
    if (onClose) {
        // The application may destroy the controller: leave the event first.
        QMetaObject::invokeMethod(
                this, [self = QPointer(this)] {
                    // Both are checked again because the call waits in the event queue: by then
                    // the controller may be gone, or onClose may have been emptied.
                    if (ReportsWindowController *controller = self;
                        controller && controller->onClose)
                        controller->onClose();
                },
                Qt::QueuedConnection);
    }
}

// Sets up the observers that are needed only while the window is shown. The old ones are dropped
// first, since showWindow can be called for a window that is already visible and each change would
// then be handled twice.
void ReportsWindowController::observeWhileShown()
{
    m_shownObservers.clear();
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    // After a change in the store the filter's fetched rows are discarded before the filter is
    // loaded again, and the labels come last because they read the summary that reloadTaskFilter
    // has just built. The list or chart is not made again here.
    m_shownObservers.push_back(center.addObserver(ManagedObjectContextChanges::didChangeNotification,
                                                  nullptr, [this](const platform::Notification &) {
                                                      if (_taskFilterListViewController)
                                                          _taskFilterListViewController
                                                                  ->discardFetchedResultController();
                                                      reloadTaskFilter();
                                                      updateSummaryLabels();
                                                  }));
    m_shownObservers.push_back(
            center.addObserver(WDTimer::NotificationName::durationChanged, nullptr,
                               [this](const platform::Notification &) { timerTicked(); }));
    for (const QString &name : {BaseTaskListViewController::archivedNotification,
                                BaseTaskListViewController::unarchivedNotification})
        m_shownObservers.push_back(
                center.addObserver(name, nullptr, [this](const platform::Notification &) {
                    // The representations have to be discarded, not just shown again:
                    // installRepresentation would otherwise find the kept one and only hand it the
                    // same scope.
                    discardRepresentations();
                    showRepresentation(m_currentRepresentationType);
                }));
    // Another currency chosen in the preferences: every amount shown is written anew (a tick
    // writes only the running rows' amounts).
    for (const QString &key : {CurrencySetting::symbolKey, CurrencySetting::codeKey})
        m_shownObservers.push_back(
                UserDefaults::standard().observe(key, [this] { reloadReport(); }));
}

// Brings the whole window in line with the scope. The order matters: the summary is built before
// the labels read it, the representation type is corrected before the segments mark it, and the
// old representations are discarded before one is shown, so the new one starts from fresh data. It
// needs the loaded window.
void ReportsWindowController::reloadReport()
{
    reloadTaskFilter();
    updateSummaryLabels();
    // The segments count from 0 and the raw values of the types from 1, so the type with raw value
    // 2 marks the second segment, index 1.
    _scopeTypeSegmentedControl->setSelectedSegment(rawValue(scope()->type()) - 1);
    const std::vector<RepresentationType> offered = offeredRepresentations();
    // Going from a week's chart to a day finds only the list offered, so the list becomes current.
    // showRepresentation then stores it, so going back to the week stays on the list, which a week
    // offers as well.
    if (std::find(offered.begin(), offered.end(), m_currentRepresentationType) == offered.end())
        m_currentRepresentationType = offered.empty() ? RepresentationType::list : offered.front();
    updateRepresentationSegments();
    updateTimeRangeLabel();
    discardRepresentations();
    showRepresentation(m_currentRepresentationType);
    updateTodayButton();
    _archivedSwitch->setOn(scope()->includingArchived(), false);
}

// Walks the scope's sessions anew into the summary and loads the filter with it. m_summary is
// filled in place, so anything that still refers to the former summary must not be used after this
// call.
void ReportsWindowController::reloadTaskFilter()
{
    m_summary.emplace(scope());
    if (_taskFilterListViewController)
        _taskFilterListViewController->setScope(scope(), *m_summary);
}

// The lighter companion of reloadTaskFilter: the summary is built anew as well, but the filter is
// told only to update its figures instead of being given a new scope.
void ReportsWindowController::refreshTaskFilterDurations()
{
    m_summary.emplace(scope());
    if (_taskFilterListViewController)
        _taskFilterListViewController->updateSummary(scope(), *m_summary);
}

// Takes the cheap path when it can. If the summary belongs to the present scope and can move
// itself on, only the running rows and the totals are written; in the other cases it is rebuilt
// from the scope. Both paths end in updateSummaryLabels, so the totals change with the rows.
void ReportsWindowController::timerTicked()
{
    // Neither the finished sessions nor the tree change from one tick to the next: only the
    // running session's share moves on, in the totals and in its task's and folders' rows.
    std::optional<ReportSummary::Advance> advance;
    if (m_summary && m_summary->scope() == scope())
        advance = m_summary->advance();
    if (!advance) {
        // The summary no longer stands for the period (a floating one moved on at midnight,
        // the timer runs another session, the store holds unsaved changes): walked again.
        refreshTaskFilterDurations();
        updateSummaryLabels();
        return;
    }
    if (_taskFilterListViewController)
        _taskFilterListViewController->updateRunningTotals(*m_summary, *advance);
    updateSummaryLabels();
}

// Turns a click on a row into a new scope. A folder stands for all its tasks, which are switched
// on or off together; a null node, or one that is neither task nor folder, changes nothing. An
// exclusive click is passed on to taskFilterActivatedOne, where the activated flag plays no part.
void ReportsWindowController::taskFilterChanged(Node *node, bool activated, bool exclusively)
{
    if (exclusively) {
        taskFilterActivatedOne(node);
        return;
    }
    ReportScope::TaskSet tasks;
    if (node && node->isTask())
        tasks.insert(static_cast<Task *>(node));
    else if (node && node->isFolder())
        for (Task *task : static_cast<Folder *>(node)->allTasks())
            tasks.insert(task);
    else
        return;
    applyScope(activated ? scope()->activatingTasks(tasks) : scope()->deactivatingTasks(tasks));
}

void ReportsWindowController::taskFilterActivatedOne(Node *node)
{
    ReportScope::TaskSet tasks;
    if (node && node->isTask())
        tasks.insert(static_cast<Task *>(node));
    else if (node && node->isFolder())
        for (Task *task : static_cast<Folder *>(node)->allTasks())
            tasks.insert(task);
    applyScope(scope()->withIncludingTasks(std::move(tasks)));
}

void ReportsWindowController::taskFilterActivatedAll()
{
    applyScope(scope()->withExcludingTasks({}, ReportScope::TaskSet{}));
}

// Writes the totals, the running session's share included, from the summary as it stands. It
// builds a summary only if there is none yet, so after a change of the sessions a caller has to
// renew the summary first or the old totals are written again.
void ReportsWindowController::updateSummaryLabels()
{
    if (!m_summary)
        reloadTaskFilter();
    const ReportHelper::Totals totals = m_summary->totalsWithRunningSession();
    _summaryTotalRateLabel->setText(Float::currencyString(float(totals.amount)));
    _summaryTotalValueLabel->setText(TimeInterval::durationString(totals.duration));
    // Comes last because logFigures reads the texts back from the labels.
    logFigures();
}

// Logs the texts that are on screen and computes none of its own, so the log shows what a reader
// of the window sees. A running task or folder with no cell shown in the filter at the moment is
// left out.
void ReportsWindowController::logFigures() const
{
    if (!lcReportsFigures().isDebugEnabled() || !_summaryTotalValueLabel)
        return;
    QStringList figures{
            QStringLiteral("total %1 %2")
                    .arg(_summaryTotalValueLabel->text(), _summaryTotalRateLabel->text())};
    if (_taskFilterListViewController) {
        for (Node *node : _taskFilterListViewController->currentRunningNodes())
            if (const NodeFilterCellView *cell = _taskFilterListViewController->shownCellFor(node))
                figures << QStringLiteral("row %1 %2").arg(cell->duration(), node->name());
    }
    qCDebug(lcReportsFigures).noquote() << "reports figures:" << figures.join(QLatin1String("; "));
}

// Writes the period's name with the tags regular and light, for updateTimeRangeLabel to style. The
// scope is read from the member because scope() may create one and is not const; without a scope
// the text is empty. In English, the day 5 March 2024 gives "5 March" as regular and " 2024" as
// light; with abbreviated months it is "5 Mar".
QString ReportsWindowController::timeRangeText(MonthNames months) const
{
    const ReportScopePtr &current = m_scope;
    if (!current)
        return {};
    // A scope without a reference date follows the clock, so its name is taken from the present
    // moment.
    const Date reference = current->referenceDate().value_or(Date::now());
    const auto regular = [](const QString &text) {
        return QStringLiteral("<regular>") + escaped(text) + QStringLiteral("</regular>");
    };
    const auto light = [](const QString &text) {
        return QStringLiteral("<light>") + escaped(text) + QStringLiteral("</light>");
    };
    const QString year = QStringLiteral("yyyy");
    const QString month
            = months == MonthNames::full ? QStringLiteral("MMMM") : QStringLiteral("MMM");
    const QString dayAndMonth = QStringLiteral("d ") + month;
    switch (current->type()) {
    case ReportScopeType::daily:
        return regular(formatted(reference, dayAndMonth))
                + light(QLatin1Char(' ') + formatted(reference, year));
    case ReportScopeType::monthly:
        return regular(formatted(reference, month))
                + light(QLatin1Char(' ') + formatted(reference, year));
    case ReportScopeType::yearly:
        return regular(formatted(reference, year));
    case ReportScopeType::weekly:
    case ReportScopeType::custom:
        break;
    }
    // Weeks and custom ranges are named by both ends, each with its year, so a week across the new
    // year reads correctly: "30 December 2024  –  5 January 2025".
    const Date from = current->from(), to = current->to();
    return regular(formatted(from, dayAndMonth))
            + light(QLatin1Char(' ') + formatted(from, year) + QStringLiteral("  \u2013  "))
            + regular(formatted(to, dayAndMonth)) + light(QLatin1Char(' ') + formatted(to, year));
}

void ReportsWindowController::updateTimeRangeLabel()
{
    if (!_timeRangeLabel)
        return;
    // A QFont knows its size either in pixels or in points; pixelSize() is -1 when it was set in
    // points, and then the point size is used.
    const double size = _timeRangeLabel->font().pixelSize() > 0
            ? _timeRangeLabel->font().pixelSize()
            : _timeRangeLabel->font().pointSizeF();
    const std::map<QString, platform::TextStyle> styles{
            {regularStyle, platform::TextStyle::system(size, 500)},
            {lightStyle, platform::TextStyle::system(size, 300)}};
    QStringList forms;
    // The forms go from long to short for the label to choose from. Equal ones are given once: a
    // year reads the same in both, and so does 5 May 2024 in English, where the short month name
    // is the whole one.
    for (const MonthNames months : {MonthNames::full, MonthNames::abbreviated}) {
        const QString form = platform::StyledText::toRichText(
                timeRangeText(months), styles, platform::TextStyle::system(size, 500));
        if (!forms.contains(form))
            forms << form;
    }
    _timeRangeLabel->setForms(forms);
    // There is no picker for a year, so the button is switched off rather than left to open
    // nothing.
    _timeRangeButton->setEnabled(scope()->type() != ReportScopeType::yearly);
}

// The button has somewhere to go only when the present moment lies outside the period. Both ends
// count as inside, so the first and the last moment of today's period still dim it.
void ReportsWindowController::updateTodayButton()
{
    const Date now = Date::now();
    const bool current = scope()->from() <= now && now <= scope()->to();
    _todayButton->setEnabled(!current);
    // Dimmed well below a disabled button's usual look: there is nowhere to go.
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(_todayButton->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(_todayButton);
        _todayButton->setGraphicsEffect(effect);
    }
    effect->setOpacity(current ? 0.15 : 1.0);
}

Popover *ReportsWindowController::timeRangePopover() const
{
    return m_timeRangePopover;
}

Popover *ReportsWindowController::feedbackPopover() const
{
    return m_feedbackPopover;
}

// Opens a new popover at each click. The former one is deleted first because it has no parent that
// would do so, and the destructor deletes the last.
void ReportsWindowController::onFeedbackButtonClicked(QObject *sender)
{
    auto *view = qobject_cast<QWidget *>(sender);
    if (!view)
        return;
    delete m_feedbackPopover;
    m_feedbackPopover = new Popover;
    m_feedbackPopover->setObjectName(QStringLiteral("FeedbackPopover"));
    m_feedbackPopover->setContentViewController(new FeedbackViewController);
    // Above the button: it stands on the window's lower edge.
    m_feedbackPopover->show(view->rect(), view, Qt::TopEdge);
}

// Reads the value that updateTodayButton set, 0.15 or 1.0. Before the first reload there is no
// effect yet and the button counts as fully opaque.
double ReportsWindowController::todayButtonAlpha() const
{
    const auto *effect = _todayButton
            ? qobject_cast<QGraphicsOpacityEffect *>(_todayButton->graphicsEffect())
            : nullptr;
    return effect ? effect->opacity() : 1.0;
}

// Maps the segment to its type; an index outside the table is ignored. A type other than custom is
// also stored under customTypeKey, so that key keeps the last ordinary type while a custom range
// is shown. gotoScopeType changes the type without touching that key.
void ReportsWindowController::scopeTypeSegmentChanged(int index)
{
    if (index < 0 || std::size_t(index) >= _scopeTypesMaps.size())
        return;
    const ReportScopeType type = _scopeTypesMaps[std::size_t(index)];
    if (type != ReportScopeType::custom) {
        UserDefaults::standard().setValue(customTypeKey, rawValue(type));
        UserDefaults::standard().synchronize();
    }
    applyScope(scope()->withType(type));
}

void ReportsWindowController::gotoScopeType(ReportScopeType type)
{
    applyScope(scope()->withType(type));
}

void ReportsWindowController::gotoNextTimeRange()
{
    // The scope works out its neighbour; the window only applies it. Should it return null,
    // applyScope leaves the present period as it is.
    applyScope(scope()->next());
}

void ReportsWindowController::gotoPreviousTimeRange()
{
    applyScope(scope()->previous());
}

void ReportsWindowController::gotoToday()
{
    applyScope(scope()->today());
}

// The filter's fetched rows are discarded before the scope changes, because applyScope reloads the
// filter at once. The switch needs no write here: reloadReport sets it from the new scope.
void ReportsWindowController::toggleArchived()
{
    if (_taskFilterListViewController)
        _taskFilterListViewController->discardFetchedResultController();
    applyScope(scope()->withIncludingArchived(!scope()->includingArchived()));
}

void ReportsWindowController::selectBillableFilter(int tag)
{
    // One table joins a menu tag to its title and its billing state, where 0 is the value for all
    // sessions. QT_TR_NOOP only marks the titles for translation; the table is built once, so tr()
    // is left for the moment the title is shown.
    static const std::map<int, std::pair<const char *, std::int16_t>> filters{
            {allSessionsTag, {QT_TR_NOOP("All Sessions"), 0}},
            {notBilledTag, {QT_TR_NOOP("Not Billed"), Session::billable}},
            {billedTag, {QT_TR_NOOP("Billed"), Session::billed}},
            {paidTag, {QT_TR_NOOP("Paid"), Session::paid}}};
    const auto found = filters.find(tag);
    if (found == filters.end())
        return;
    if (_billableFilterMenu) {
        // A click on a checkable item flips its mark by itself, so choosing the item that is
        // already checked would clear it. Setting each mark by its tag restores it and leaves one
        // item checked.
        for (QAction *item : _billableFilterMenu->actions())
            item->setChecked(item->data().toInt() == tag);
    }
    if (_billableFilter)
        _billableFilter->setTitle(tr(found->second.first));
    applyScope(scope()->withBillableState(found->second.second));
}

// Does not create a scope, since it is const; without one it answers for a week, the type scope()
// falls back to.
std::vector<RepresentationType> ReportsWindowController::offeredRepresentations() const
{
    return representationsFor(m_scope ? m_scope->type() : ReportScopeType::weekly);
}

bool ReportsWindowController::isRepresentationAvailable(RepresentationType type) const
{
    const std::vector<RepresentationType> offered = offeredRepresentations();
    return std::find(offered.begin(), offered.end(), type) != offered.end();
}

// Null when no representation of the current type has been made, as between discardRepresentations
// and the next showRepresentation, or when the kept pointer is empty. Callers have to check.
ReportRepresentationViewController *ReportsWindowController::currentRepresentation() const
{
    const auto found = _representationViewControllers.find(m_currentRepresentationType);
    return found == _representationViewControllers.end() ? nullptr : found->second.data();
}

// Makes the given type the visible one; a type the scope does not offer is ignored. The current
// type changes only after the install, because installRepresentation hides the former
// representation by it. The selection totals and the custom controls come after the change, since
// they read the new current representation.
void ReportsWindowController::showRepresentation(RepresentationType type)
{
    if (!isRepresentationAvailable(type))
        return;
    installRepresentation(type);
    const std::vector<RepresentationType> offered = offeredRepresentations();
    const auto index = std::find(offered.begin(), offered.end(), type);
    if (index != offered.end() && _representationTypeSegmentedControl)
        _representationTypeSegmentedControl->setSelectedSegment(int(index - offered.begin()));
    m_currentRepresentationType = type;
    followListSelection();
    updateRepresentationCustomView();
    UserDefaults::standard().setValue(representationTypeKey, int(type));
    UserDefaults::standard().synchronize();
}

// Representations are kept by type, so switching between chart and list reuses them, with the
// scope handed over again in case it has changed. When the type is already current, the same
// widget is hidden here and shown again by embedRepresentation.
void ReportsWindowController::installRepresentation(RepresentationType type)
{
    if (ReportRepresentationViewController *shown = currentRepresentation())
        shown->hide();
    const auto found = _representationViewControllers.find(type);
    if (found != _representationViewControllers.end() && found->second) {
        found->second->setScope(scope());
        embedRepresentation(found->second);
        return;
    }
    // The list and the chart are drawn by their own representations; until one is there for a
    // type, the base shows the period as having no entries.
    ReportRepresentationViewController *representation
            = type == RepresentationType::timeline ? new ReportTimelineViewController(scope())
            : type == RepresentationType::chart    ? new ReportChartViewController(scope())
            : type == RepresentationType::list     ? new SessionListViewController(scope())
                                                   : new ReportRepresentationViewController(scope());
    representation->setObjectName(type == RepresentationType::chart ? QStringLiteral("Chart")
                                          : type == RepresentationType::list
                                          ? QStringLiteral("List")
                                          : QStringLiteral("Timeline"));
    _representationViewControllers[type] = representation;
    embedRepresentation(representation);
}

void ReportsWindowController::embedRepresentation(
        ReportRepresentationViewController *representation)
{
    if (!_representationViewContainer)
        return;
    representation->setParent(_representationViewContainer);
    _representationViewContainer->layout()->addWidget(representation);
    // Needed on both paths: a new widget is hidden when it gets its parent, and a kept one was
    // hidden by installRepresentation.
    representation->show();
}

// Deleting a representation also takes it out of the container's layout and ends its connections
// to the selection totals. The map is cleared so that the next install makes new ones instead of
// meeting empty pointers.
void ReportsWindowController::discardRepresentations()
{
    for (auto &[type, representation] : _representationViewControllers)
        delete representation.data();
    _representationViewControllers.clear();
}

// With a single representation there is nothing to choose, so the control is hidden and its width
// set to 0. The branch for two or more therefore has to give the 89 back, not just show the
// control.
void ReportsWindowController::updateRepresentationSegments()
{
    if (!_representationTypeSegmentedControl)
        return;
    const std::vector<RepresentationType> offered = offeredRepresentations();
    if (offered.size() >= 2) {
        _representationTypeSegmentedControl->show();
        _representationTypeSegmentedControl->setFixedWidth(89);
        std::vector<QImage> images;
        for (RepresentationType type : offered)
            images.push_back(representationImage(type));
        _representationTypeSegmentedControl->setImages(images, {tr("Chart"), tr("List")});
        const auto index = std::find(offered.begin(), offered.end(), m_currentRepresentationType);
        _representationTypeSegmentedControl->setSelectedSegment(
                index == offered.end() ? 0 : int(index - offered.begin()));
    } else {
        _representationTypeSegmentedControl->hide();
        _representationTypeSegmentedControl->setFixedWidth(0);
    }
}

// Lends the current representation's own controls a place in the filter row. The former ones are
// only detached, not deleted, because a kept representation can hand the same widget over again
// when it is next shown.
void ReportsWindowController::updateRepresentationCustomView()
{
    if (!_representationCustomViewContainer)
        return;
    for (QWidget *child : _representationCustomViewContainer->findChildren<QWidget *>(
                 QString(), Qt::FindDirectChildrenOnly))
        child->setParent(nullptr);
    _representationCustomViewContainer->setFixedWidth(0);
    if (ReportRepresentationViewController *shown = currentRepresentation()) {
        if (QWidget *custom = shown->representationCustomView()) {
            // The container has no layout, so it takes its width from the widget it holds; the row
            // then makes that much room.
            _representationCustomViewContainer->setFixedWidth(custom->width());
            custom->setParent(_representationCustomViewContainer);
            // Changing the parent hides a widget, so it has to be shown again.
            custom->show();
        }
    }
}

// Opens the picker that suits the scope's type, set to the reference date, or to now when the
// scope has none. This controller is the picker's delegate, and the choice comes back through
// calendarDatePicker, monthPickerDidSelectMonth or dateRangePickerDidSelectRange.
void ReportsWindowController::showTimeRangePicker()
{
    const ReportScopePtr &current = scope();
    const Date reference = current->referenceDate().value_or(Date::now());
    switch (current->type()) {
    case ReportScopeType::daily:
    case ReportScopeType::weekly: {
        auto *picker = new CalendarDatePickerViewController(
                reference, current->type() == ReportScopeType::daily
                        ? CalendarDatePickerViewController::Mode::singleDate
                        : CalendarDatePickerViewController::Mode::week);
        picker->setDelegate(this);
        showPicker(picker);
        break;
    }
    case ReportScopeType::monthly: {
        auto *picker = new MonthPickerViewController(reference);
        picker->setDelegate(this);
        showPicker(picker);
        break;
    }
    case ReportScopeType::custom: {
        auto *picker = new DateRangePickerViewController(DateRange{current->from(), current->to()});
        picker->setDelegate(this);
        showPicker(picker);
        break;
    }
    case ReportScopeType::yearly:
        break;
    }
}

void ReportsWindowController::showPicker(QWidget *content)
{
    delete m_timeRangePopover;
    m_timeRangePopover = new Popover;
    m_timeRangePopover->setObjectName(QStringLiteral("TimeRangePopover"));
    m_timeRangePopover->setContentViewController(content);
    // A widget's geometry is in its parent's coordinates, so the parent goes with it. Passing the
    // button itself would shift the popover by the button's own position.
    m_timeRangePopover->show(_timeRangeButton->geometry(), _timeRangeButton->parentWidget(),
                             Qt::BottomEdge);
}

// Moves a period to the chosen date and keeps its type, tasks, archived choice and billing state;
// any filter added to the scope has to be carried over here and in the two methods below. A custom
// range has no single date, so a choice that arrives in that state is dropped.
void ReportsWindowController::calendarDatePicker(CalendarDatePickerViewController &,
                                                 Date didSelectDate)
{
    const ReportScopePtr &current = scope();
    if (current->type() == ReportScopeType::custom)
        return;
    applyScope(ReportScope::period(didSelectDate, current->type(), current->excludingTasks(),
                                   current->includingTasks(), current->includingArchived(),
                                   current->billableState()));
}

// Takes the month only while the scope is still monthly, so a choice from a picker left open
// across a change of type has no effect.
void ReportsWindowController::monthPickerDidSelectMonth(Date date)
{
    const ReportScopePtr &current = scope();
    if (current->type() != ReportScopeType::monthly)
        return;
    applyScope(ReportScope::period(date, ReportScopeType::monthly, current->excludingTasks(),
                                   current->includingTasks(), current->includingArchived(),
                                   current->billableState()));
}

// Uses the chosen ends as they are instead of deriving them from a date, and only for a custom
// scope.
void ReportsWindowController::dateRangePickerDidSelectRange(const DateRange &range)
{
    const ReportScopePtr &current = scope();
    if (current->type() != ReportScopeType::custom)
        return;
    applyScope(ReportScope::range(range.from, range.to, std::nullopt, current->excludingTasks(),
                                  current->includingTasks(), current->includingArchived(),
                                  current->billableState()));
}

// Brings the period up to date after midnight, a moved clock or a change of locale. A scope
// without a reference date follows the clock by itself and is just drawn again. One picked by a
// date that was yesterday moves on to today: with 4 March picked, the midnight into 5 March
// applies today(). An older pick stays where it is.
void ReportsWindowController::handleDayOrLocaleChange()
{
    const ReportScopePtr &current = scope();
    if (!current->referenceDate()) {
        if (isWindowLoaded())
            reloadReport();
        return;
    }
    const Date now = Date::now();
    const Date yesterday = DateHelper::dateForType(now, DateForType::yesterday);
    const Date reference = *current->referenceDate();
    if (DateHelper::dateForType(reference, DateForType::startOfDay)
        == DateHelper::dateForType(yesterday, DateForType::startOfDay)) {
        applyScope(current->today());
        // The return matters: current refers to m_scope, which applyScope has just replaced, so
        // the test below would judge the new scope and reload a second time.
        return;
    }
    // A week or month picked by its date that holds the new day stays, but its list and chart
    // are made again: a session that runs across midnight has a part on the new day from now on.
    if (isWindowLoaded() && current->from() <= now && now <= current->to())
        reloadReport();
}

// Only a new day changes the report. A clock set from 10:00 to 15:00 on the same day leaves the
// period alone, but the wait until midnight is five hours shorter, so the timer is aimed again in
// either case.
void ReportsWindowController::timeOfDayMoved()
{
    // The timer may still be aimed at a midnight that has passed (the machine slept through
    // it) or that now lies elsewhere (a set clock, a new zone).
    const Date today = DateHelper::dateForType(Date::now(), DateForType::startOfDay);
    if (today != m_dayOfTimer)
        handleDayOrLocaleChange();
    scheduleDayChange();
}

// Aims the timer at the next local midnight and notes the day it was aimed from, which
// timeOfDayMoved compares with the present one. The wait is worked out anew each time: from the
// start of the day it is 86400 seconds as a rule, but 82800 on a day of 23 hours.
void ReportsWindowController::scheduleDayChange()
{
    const Date now = Date::now();
    m_dayOfTimer = DateHelper::dateForType(now, DateForType::startOfDay);
    // The end of the day's last second is the next local midnight, also on days of 23 or 25
    // hours.
    const Date midnight = DateHelper::dateForType(now, DateForType::endOfDay).addingTimeInterval(1.0);
    // The wait is never below zero. When it is over, the period is brought up to date and the
    // timer is aimed at the following midnight, which keeps the chain going from day to day.
    m_dayTimer.start(std::max(midnight - now, 0.0), false, [this] {
        handleDayOrLocaleChange();
        scheduleDayChange();
    });
}

// Empty while the timer is not running. Otherwise the moment is worked out from the present day in
// the same way as in scheduleDayChange, not read from the timer.
std::optional<Date> ReportsWindowController::nextDayChange() const
{
    if (!m_dayTimer.isActive())
        return std::nullopt;
    return DateHelper::dateForType(Date::now(), DateForType::endOfDay).addingTimeInterval(1.0);
}

void ReportsWindowController::exportCurrentDataToCSV()
{
    CSVExporter exporter;
    // The exporter gets the scope and not the rows on screen, so a chart can be exported as well
    // as a list.
    exporter.exportSessions(scope().get(), window());
}

// Ties the totals under the list to the list's selection. It runs each time a representation is
// shown, because the list may be a new object after a reload; with the chart there is no
// selection, and the sums are emptied.
void ReportsWindowController::followListSelection()
{
    if (!m_selectionTotals)
        return;
    auto *list = qobject_cast<SessionListViewController *>(currentRepresentation());
    if (!list) {
        m_selectionTotals->setSelectedSessions({});
        return;
    }
    // A kept list passes here each time it is shown again. The unique connection stops it from
    // being connected twice, which would make the totals be worked out once more for every earlier
    // showing.
    connect(list, &SessionListViewController::selectedSessionsChanged, m_selectionTotals,
            &SelectionTotalsView::setSelectedSessions, Qt::UniqueConnection);
    // The signal tells only of later changes, so the selection the list already has is handed over
    // once by hand.
    m_selectionTotals->setSelectedSessions(list->selectedSessions());
}
