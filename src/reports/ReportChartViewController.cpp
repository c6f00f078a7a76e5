/*
 * Loads the scope's session buckets in the background and draws them as stacked bars with a
 * popover per segment. Showing the widget, a matching store change and a granularity switch all go
 * through reload(), whose worker posts its buckets back to the main thread. There applyResult()
 * keeps them in _sessionSets if the load is still current, and updateChart() rebuilds the
 * renderer, the data and both axes from them. A resize skips the load and at most redraws. Hover
 * and click callbacks end in showSessionGroupPopover().
 */
#include "reports/ReportChartViewController.h"

#include "engine/reports/ChartValueFormatters.h"
#include "engine/reports/ReportSnapshot.h"

#include "model/DateHelper.h"
#include "model/ManagedObjectContextChanges.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "sessions/SessionGroupViewController.h"
#include "ui/Fonts.h"
#include "ui/LumoDarkSegmentedControl.h"
#include "ui/LumoProgressIndicator.h"
#include "ui/Palette.h"
#include "ui/TransientPopover.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QShowEvent>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

using platform::Date;

Q_DECLARE_LOGGING_CATEGORY(lcReports)

namespace {

constexpr double hour = 3600.0;
constexpr double day = 86400.0;
constexpr double monthPeriod = 2635200.0; // 30.5 days

const QColor chartLineColor(0x33, 0x33, 0x33);

// Rounds up to whole hours: 5400 s becomes 7200, while an exact 3600 and 0 stay as they are.
double ceilHours(double seconds)
{
    return std::ceil(seconds / hour) * hour;
}

} // namespace

ReportChartViewController::ReportChartViewController(ReportScopePtr scope, QWidget *parent)
    : ReportRepresentationViewController(std::move(scope), parent)
{
    // The parameter has been moved from and hides the accessor of the same name, hence
    // this->scope().
    if (this->scope() && this->scope()->type() == ReportScopeType::yearly) {
        // Only 0 (daily) and 1 (monthly) are granularities; anything else reads as daily.
        const auto stored = platform::UserDefaults::standard().integerForKey(granularityKey);
        m_granularity
                = stored == 1 ? ReportChartGranularity::monthly : ReportChartGranularity::daily;
    }
    _chartView = new CustomBarChartView(this);
    _chartView->setObjectName(QStringLiteral("ChartView"));
    _chartView->setDelegate(this);
    // The no-entries view and the spinner lie above the chart.
    _noEntiesContainer()->raise();
    _progressIndicator()->raise();
}

ReportChartViewController::~ReportChartViewController()
{
    // Both are created without a parent, so nothing else is sure to delete them. If one has
    // already gone, its QPointer is null and the delete does nothing.
    delete m_popover;
    delete m_granularityControl;
}

void ReportChartViewController::showEvent(QShowEvent *event)
{
    ReportRepresentationViewController::showEvent(event);
    if (event->spontaneous())
        return;
    // Changes made while the chart was hidden went unobserved, so a real show loads afresh. A
    // spontaneous one, such as restoring a minimised window, has already returned above.
    reload();
    m_changeObserver = platform::NotificationCenter::defaultCenter().addObserver(
            ManagedObjectContextChanges::didChangeNotification, nullptr,
            [this](const platform::Notification &notification) {
                onManagedContextChanged(notification.userInfo);
            });
}

void ReportChartViewController::hideEvent(QHideEvent *event)
{
    if (!event->spontaneous()) {
        m_changeObserver.reset();
        if (m_popover)
            m_popover->close();
    }
    ReportRepresentationViewController::hideEvent(event);
}

void ReportChartViewController::resizeEvent(QResizeEvent *event)
{
    ReportRepresentationViewController::resizeEvent(event);
    // The condition below matches the last label branch of updateChart(), the one case whose font
    // size depends on the chart's width, so the geometry must be set before the redraw.
    _chartView->setGeometry(rect());
    // The day labels of a year follow the width.
    if (_sessionSets && scope() && scope()->type() != ReportScopeType::weekly
        && scope()->type() != ReportScopeType::monthly
        && m_granularity == ReportChartGranularity::daily)
        updateChart();
}

void ReportChartViewController::onManagedContextChanged(const QVariantMap &userInfo)
{
    const QVariant value = userInfo.value(ManagedObjectContextChanges::changesKey);
    if (!value.canConvert<ManagedObjectContextChanges>())
        return;
    const auto changes = value.value<ManagedObjectContextChanges>();
    // A session that only started changes no bar until it ends.
    if (!changes.updates.isEmpty() || !changes.deletes.isEmpty()
        || changes.inserts.contains(ManagedObjectContextChangeEntities::finishedSession))
        reload();
}

void ReportChartViewController::reload()
{
    const ReportScopePtr current = scope();
    if (!current)
        return;
    const std::uint64_t generation = beginLoad();
    // The store is read here, on the main thread; the buckets are cut from plain values.
    auto snapshot
            = std::make_shared<const ReportSnapshot>(ReportSnapshot::take(*current, m_granularity));
    QThreadPool::globalInstance()->start(
            [snapshot, generation, self = QPointer(this)] {
                std::vector<SessionSet> sets = snapshot->sessionSets(true);
                // The call is posted to qApp, not to the chart, because the chart may be destroyed
                // while the worker runs. `self` is then null, and it is tested only on the main
                // thread, where widgets are deleted.
                QMetaObject::invokeMethod(
                        qApp,
                        [self, generation, sets = std::move(sets)]() mutable {
                            if (ReportChartViewController *chart = self)
                                chart->applyResult(generation, std::move(sets));
                        },
                        Qt::QueuedConnection);
            },
            QThread::LowPriority);
}

void ReportChartViewController::applyResult(std::uint64_t generation, std::vector<SessionSet> sets)
{
    // A newer load or a new scope has overtaken this one: its result is already stale.
    if (!isLoading())
        return;
    std::vector<SessionSet> previous;
    if (_sessionSets)
        previous = std::move(*_sessionSets);
    // The new buckets go in before finishLoad(), so anything that reads numberOfEntries() during
    // that call already counts them. A refused generation puts the old ones back.
    _sessionSets = std::move(sets);
    if (!finishLoad(generation)) {
        // Keep what was shown; the newer load brings its own.
        _sessionSets = std::move(previous);
        return;
    }
    updateChart();
    qCInfo(lcReports).noquote() << "chart shown:" << _sessionSets->size() << "bars,"
                                << numberOfEntries() << "sessions";
}

// Counts sessions, not bars: three bars with 2, 0 and 5 sessions give 7. The sum runs in 64 bits
// and is capped to fit an int.
int ReportChartViewController::numberOfEntries() const
{
    if (!_sessionSets)
        return 0;
    std::int64_t count = 0;
    for (const SessionSet &set : *_sessionSets)
        count += set.sessionCount;
    return int(std::min<std::int64_t>(count, std::numeric_limits<int>::max()));
}

void ReportChartViewController::updateLoadingState()
{
    LumoProgressIndicator *progress = _progressIndicator();
    if (isLoading()) {
        progress->show();
        progress->startAnimation();
    } else {
        progress->stopAnimation();
        progress->hide();
    }
    _chartView->setHidden(isLoading());
}

QWidget *ReportChartViewController::representationCustomView()
{
    if (!scope() || scope()->type() != ReportScopeType::yearly)
        return nullptr;
    return granularityControl();
}

LumoDarkSegmentedControl *ReportChartViewController::granularityControl()
{
    if (m_granularityControl)
        return m_granularityControl;
    auto *control = new LumoDarkSegmentedControl;
    control->setObjectName(QStringLiteral("GranularityControl"));
    control->setGeometry(0, 0, 140, 22);
    control->setFixedSize(140, 22);
    // The segment order must follow the enum's values: the index is cast from m_granularity below,
    // and setGranularity() reads 1 as monthly.
    control->setTitles({tr("Daily"), tr("Monthly")},
                       {QStringLiteral("DailyTab"), QStringLiteral("MonthlyTab")});
    // Selected before onChange is set, so this first selection cannot store a choice or start a
    // load.
    control->setSelectedSegment(int(m_granularity));
    control->onChange = [self = QPointer(this)](int index) {
        if (self)
            self->setGranularity(index);
    };
    m_granularityControl = control;
    return control;
}

void ReportChartViewController::setGranularity(int index)
{
    m_granularity = index == 1 ? ReportChartGranularity::monthly : ReportChartGranularity::daily;
    if (m_granularityControl)
        m_granularityControl->setSelectedSegment(int(m_granularity));
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.setValue(granularityKey, int(m_granularity));
    defaults.synchronize();
    // The buckets themselves are cut per granularity, so redrawing the old ones would not do.
    reload();
}

// Picks up to three labels from the maximum rounded up to whole hours. From 16 hours on they are
// the top, two thirds and one third of it, each rounded up: 61200 s (17 h) gives 21600, 43200 and
// 61200. Below that, fixed steps go under the top: 30000 s becomes 32400 and gives 14400, 28800
// and 32400.
std::vector<double> ReportChartViewController::yAxisValues(double maximum)
{
    const double top = ceilHours(maximum);
    std::vector<double> values;
    if (top >= 57600.0)
        values = {top, ceilHours(2.0 * top / 3.0), ceilHours(top / 3.0)};
    else if (top >= 28800.0)
        values = {top, 28800.0, 14400.0};
    else if (top >= 14400.0)
        values = {top, 14400.0, 7200.0};
    else if (top >= 7200.0)
        values = {top, 7200.0, 3600.0};
    else
        values = {top};
    // The set sorts the labels in ascending order and merges equal ones: a top of exactly 28800
    // leaves just 14400 and 28800.
    const std::set<double> unique(values.begin(), values.end());
    return {unique.begin(), unique.end()};
}

// Keeps the first value met in each calendar month, in input order: 30 January, 31 January, 1
// February and 2 February yield 30 January and 1 February. Comparing month starts works even when
// the 1st is not among the values.
std::vector<double> ReportChartViewController::specialValues(const std::vector<double> &values)
{
    std::vector<double> firsts;
    std::set<double> months;
    for (double value : values) {
        const double month = DateHelper::dateForType(Date(value), DateForType::startOfMonth)
                                     .secondsSince1970();
        if (months.insert(month).second)
            firsts.push_back(value);
    }
    return firsts;
}

void ReportChartViewController::updateChart()
{
    if (!_sessionSets || !scope())
        return;
    const ReportScope &current = *scope();
    const bool yearlyDaily = current.type() == ReportScopeType::yearly
            && m_granularity == ReportChartGranularity::daily;

    auto renderer = std::make_unique<CustomBarChartRenderer>();
    renderer->antialiaseBars = yearlyDaily;
    _chartView->setRenderer(std::move(renderer));

    BarChartData data;
    std::vector<double> xs;
    double largest = 0.0;
    for (const SessionSet &set : *_sessionSets) {
        BarChartEntry entry;
        entry.x = set.date.secondsSince1970();
        entry.total = set.duration;
        for (const std::shared_ptr<SessionGroup> &group : set.groups) {
            // Values and groups are filled in step, so a segment's stack index also finds its
            // group in showSessionGroupPopover().
            entry.values.push_back(group->duration);
            entry.groups.push_back(group);
        }
        largest = std::max(largest, entry.positiveSum());
        xs.push_back(entry.x);
        data.entries.push_back(std::move(entry));
    }
    // Without tracked time the axis still needs a height: one hour keeps its maximum above its
    // minimum of 0.
    if (largest == 0.0)
        largest = hour;

    // In the monthly view a bar is 0.75 of 30.5 days wide, about 22.9 days, so bars at
    // neighbouring month starts stay apart even across February's 28 days.
    const double period = m_granularity == ReportChartGranularity::monthly ? monthPeriod : day;
    data.barWidth = 0.75 * period;
    data.valueFormatter = std::make_shared<StackedTimeIntervalValueFormatter>();
    data.valueTextColor = Palette::paletteSecondaryLabel();
    data.valueFont = Fonts::systemFont(13.0, QFont::Bold);

    ChartAxis &xAxis = _chartView->xAxis();
    xAxis = ChartAxis{};
    auto xRenderer = std::make_unique<CustomXAxisRenderer>(xAxis, xs);
    // The axis starts half a period before `from`, leaving room for the left half of a bar centred
    // there. If `to` is the last second of seven days, the extra second makes the axis end half a
    // day past the seventh day's start.
    xAxis.minimum = current.from().secondsSince1970() - period / 2.0;
    xAxis.maximum = current.to().secondsSince1970() + 1.0 - period / 2.0;
    xAxis.drawGridLines = false;
    double labelSize = 10.0;
    _chartView->setExtraBottomOffset(0.0);
    if (current.type() == ReportScopeType::monthly) {
        xAxis.valueFormatter
                = std::make_shared<TimestampAxisValueFormatter>(TimestampAxisValueFormat::days);
    } else if (current.type() == ReportScopeType::weekly) {
        xAxis.valueFormatter
                = std::make_shared<TimestampAxisValueFormatter>(TimestampAxisValueFormat::weekdays);
    } else if (m_granularity == ReportChartGranularity::monthly) {
        xAxis.valueFormatter
                = std::make_shared<TimestampAxisValueFormatter>(TimestampAxisValueFormat::months);
    } else {
        xAxis.valueFormatter
                = std::make_shared<TimestampAxisValueFormatter>(TimestampAxisValueFormat::days);
        xRenderer->specialValuesFormatter = std::make_shared<TimestampAxisValueFormatter>(
                TimestampAxisValueFormat::specialDaysWithMonths);
        xRenderer->labelsAlignment = Qt::AlignLeft;
        xRenderer->labelAnchor = QPointF(0.0, 0.0);
        xRenderer->delegate = this;
        _chartView->setExtraBottomOffset(10.0);
        // Labels shrink as days crowd together: 800 px over 40 bars gives 8, while 365 bars give
        // about 0.9, raised to 7. Having no bars keeps 10 and avoids a division by zero.
        labelSize = xs.empty()
                ? 10.0
                : std::clamp(double(_chartView->width()) / double(xs.size()) / 2.5, 7.0, 10.0);
    }
    xAxis.labelColor = Palette::paletteSecondaryLabel();
    xAxis.labelFont = Fonts::systemFont(labelSize, QFont::Bold);
    xAxis.axisLineWidth = 2.0;
    xAxis.axisLineColor = chartLineColor;
    _chartView->setXAxisRenderer(std::move(xRenderer));

    ChartAxis &leftAxis = _chartView->leftAxis();
    leftAxis = ChartAxis{};
    _chartView->setLeftAxisRenderer(
            std::make_unique<CustomYAxisRenderer>(leftAxis, yAxisValues(largest)));
    leftAxis.minimum = 0.0;
    leftAxis.drawGridLines = true;
    leftAxis.drawAxisLine = false;
    leftAxis.valueFormatter = std::make_shared<TimeIntervalAxisValueFormatter>();
    leftAxis.labelColor = Palette::paletteTertiaryLabel();
    leftAxis.labelFont = Fonts::systemFont(13.0, QFont::Medium);
    leftAxis.gridDashLengths = {3.0, 3.0};
    leftAxis.gridColor = chartLineColor;
    // The rounded hour keeps the top label from yAxisValues() on the axis, and the 6 % margin
    // takes over when a bar nearly fills it: 7000 s gives the larger of 7200 and 7420.
    leftAxis.maximum = std::max(ceilHours(largest), largest * 1.06);

    // An equal highlight may now stand for other data, so it is forgotten; otherwise didHoverBar()
    // would ignore that segment.
    _lastHoveredHighlight.reset();
    _chartView->setData(std::move(data));
}

void ReportChartViewController::showSessionGroupPopover(const BarChartEntry &entry,
                                                        const ChartHighlight &highlight)
{
    if (entry.groups.empty())
        return;
    const std::size_t index = std::size_t(std::max(0, highlight.stackIndex));
    if (index >= entry.groups.size() || !_chartView->renderer() || !_chartView->data())
        return;
    const QRectF anchor = _chartView->renderer()->highlightRect(highlight, *_chartView->data(),
                                                                _chartView->transformer());
    if (m_popover)
        m_popover->close();
    else
        m_popover = new TransientPopover;
    m_popover->setContentViewController(
            new SessionGroupViewController(entry.groups[index], m_popover));
    m_popover->show(anchor.toAlignedRect(), _chartView, Qt::RightEdge);
}

void ReportChartViewController::didHoverBar(CustomBarChartView &, const BarChartEntry &entry,
                                            const ChartHighlight &highlight)
{
    // Repeated hover calls over one segment stop here, so the popover is not rebuilt with each of
    // them.
    if (entry.groups.empty() || _lastHoveredHighlight == highlight)
        return;
    _lastHoveredHighlight = highlight;
    showSessionGroupPopover(entry, highlight);
}

void ReportChartViewController::didHoverNothing(CustomBarChartView &)
{
    // An open popover stays until it closes itself.
    _lastHoveredHighlight.reset();
}

void ReportChartViewController::chartValueSelected(CustomBarChartView &, const BarChartEntry &entry,
                                                   const ChartHighlight &highlight)
{
    // There is no repeat check here: a click opens the popover even for the segment last hovered.
    showSessionGroupPopover(entry, highlight);
}
