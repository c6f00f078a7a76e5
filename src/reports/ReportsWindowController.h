#pragma once

#include "engine/reports/ReportScope.h"
#include "engine/reports/ReportSummary.h"
#include "reports/RepresentationType.h"
#include "reports/TaskFilterListViewControllerDelegate.h"

#include "platform/Clock.h"
#include "platform/ObservationToken.h"
#include "ui/BaseWindowController.h"
#include "ui/CalendarDatePickerViewControllerDelegate.h"
#include "ui/DateRangePickerViewControllerDelegate.h"
#include "ui/MonthPickerViewController.h"
#include "ui/ShorteningLabel.h"

#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class BilledPopupButtonController;
class DraggableSplitView;
class FeedbackButton;
class LumoContainerButton;
class LumoDarkButtonInPopover;
class LumoFlatButton;
class LumoSegmentedControl;
class LumoSwitch;
class Popover;
class QLabel;
class QMenu;
class ReportRepresentationViewController;
class SelectionTotalsView;
class TaskFilterListViewController;

// The reports window: a sidebar for the task filter and the details: the Day / Week / Month /
// Year / Custom segments, the period with its navigation (previous, next, today and a picker
// fitting the period), the billing filter, the archived switch, the total time and money of the
// period (the running session included) and one representation of the period below.
//
// The controller keeps one current scope. Every change of period or filter builds a new scope
// and applies it, which stores it, keeps its type and archived flag in the user defaults
// ("WDReportScopeType", "WDReportShowArchived") and rebuilds what the window shows. Closing the
// window tells `onClose`, and the application forgets the controller: the next opening builds a
// new one from the stored choices.
class ReportsWindowController : public BaseWindowController,
                                public CalendarDatePickerViewControllerDelegate,
                                public DateRangePickerViewControllerDelegate,
                                public MonthPickerViewControllerDelegate,
                                public TaskFilterListViewControllerDelegate
{
    Q_OBJECT
public:
    static inline const QString scopeTypeKey = QStringLiteral("WDReportScopeType");
    static inline const QString showArchivedKey = QStringLiteral("WDReportShowArchived");
    static inline const QString customTypeKey = QStringLiteral("customType");
    static inline const QString representationTypeKey = QStringLiteral("WDReportRepresentationType");
    // The tags of the billing filter's menu items: all sessions, not billed, billed, paid.
    enum BillableFilterTag { allSessionsTag = 1001, notBilledTag, billedTag, paidTag };

    explicit ReportsWindowController(QObject *parent = nullptr);
    ~ReportsWindowController() override;

    // The current scope; the first read builds it from the user defaults: no reference date (it
    // follows the clock), the stored type (weekly when none), the stored archived flag, no task
    // or billing filter.
    const ReportScopePtr &scope();
    // Makes `scope` current and stores its type and archived flag; a loaded window shows it.
    void applyScope(ReportScopePtr scope);
    // Shows the window, shows the current scope and follows the store and the timer from then on.
    void showWindow();
    // Called when the window closes.
    std::function<void()> onClose;

    // Actions of the controls, the menu and the keys.
    void gotoScopeType(ReportScopeType type);
    void gotoNextTimeRange();
    void gotoPreviousTimeRange();
    void gotoToday();
    void toggleArchived();
    // The billing filter by its menu tag; other tags change nothing.
    void selectBillableFilter(int tag);
    void showRepresentation(RepresentationType type);
    void showTimeRangePicker();
    // CSV export of the current scope: the file's name is asked for, or there is nothing to
    // export.
    void exportCurrentDataToCSV();
    // After midnight and after a change of the locale.
    void handleDayOrLocaleChange();
    // The feedback view in a popover above the yellow button at the window's lower edge; a
    // sender that is not a view opens nothing.
    void onFeedbackButtonClicked(QObject *sender);

    // The picker popovers' answers.
    void calendarDatePicker(CalendarDatePickerViewController &datePicker,
                            platform::Date didSelectDate) override;
    void monthPickerDidSelectMonth(platform::Date date) override;
    void dateRangePickerDidSelectRange(const DateRange &range) override;

    // The sidebar's task filter: a node's tasks on or off, only one node's tasks, all tasks.
    void taskFilterChanged(Node *node, bool activated, bool exclusively) override;
    void taskFilterActivatedOne(Node *node) override;
    void taskFilterActivatedAll() override;
    void taskFilterToggleArchived() override { toggleArchived(); }
    TaskFilterListViewController *taskFilterList() const { return _taskFilterListViewController; }
    BilledPopupButtonController *billedPopup() const { return m_billedPopup; }
    SelectionTotalsView *selectionTotals() const { return m_selectionTotals; }

    // What the window shows, for the tests and the gallery.
    RepresentationType currentRepresentationType() const { return m_currentRepresentationType; }
    std::vector<RepresentationType> offeredRepresentations() const;
    ReportRepresentationViewController *currentRepresentation() const;
    const std::optional<ReportSummary> &summary() const { return m_summary; }
    // How the period's text writes the months' names: in full, or abbreviated where the first
    // row is short of room.
    enum class MonthNames { full, abbreviated };
    // The period's text as tagged text ("<regular>…</regular><light>…</light>").
    QString timeRangeText(MonthNames months = MonthNames::full) const;
    // Shows the period's text in full where the first row has room for it, else with the months
    // abbreviated ("13 Dec 2026  –  19 Dec 2026").
    ShorteningLabel *timeRangeLabel() const { return _timeRangeLabel; }
    LumoContainerButton *timeRangeButton() const { return _timeRangeButton; }
    LumoFlatButton *todayButton() const { return _todayButton; }
    LumoFlatButton *exportButton() const { return _exportButton; }
    FeedbackButton *feedbackButton() const { return _feedbackButton; }
    Popover *feedbackPopover() const;
    // The today button's opacity: 0.15 while the period holds now, else 1.
    double todayButtonAlpha() const;
    LumoSegmentedControl *scopeTypeSegmentedControl() const { return _scopeTypeSegmentedControl; }
    LumoSegmentedControl *representationTypeSegmentedControl() const
    {
        return _representationTypeSegmentedControl;
    }
    LumoDarkButtonInPopover *billableFilter() const { return _billableFilter; }
    QMenu *billableFilterMenu() const { return _billableFilterMenu; }
    LumoSwitch *archivedSwitch() const { return _archivedSwitch; }
    QLabel *summaryTotalValueLabel() const { return _summaryTotalValueLabel; }
    QLabel *summaryTotalRateLabel() const { return _summaryTotalRateLabel; }
    Popover *timeRangePopover() const;
    std::optional<platform::Date> nextDayChange() const;
    // Where the controls of the two top rows and the feedback button stand: "window W H MINW
    // MINH", then "control NAME X Y W H TEXT" for each shown one, in the window's coordinates,
    // TEXT the width its title takes in the font it is drawn with (0 without one). Logged under
    // "tikora.reports.layout" (debug) after every change of the window's size or layout.
    QStringList layoutFacts() const;

protected:
    std::unique_ptr<QWidget> loadWindow() override;
    void windowDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void logLayoutSoon();
    void reloadReport();
    void reloadTaskFilter();
    void refreshTaskFilterDurations();
    // The timer's tick while the window is shown.
    void timerTicked();
    void updateSummaryLabels();
    // The totals and the running rows as shown, under "tikora.reports.figures" (debug).
    void logFigures() const;
    void updateTimeRangeLabel();
    void updateTodayButton();
    void updateRepresentationSegments();
    void discardRepresentations();
    // Feeds the selection bar from the list while the list is shown.
    void followListSelection();
    void installRepresentation(RepresentationType type);
    void embedRepresentation(ReportRepresentationViewController *representation);
    void updateRepresentationCustomView();
    bool isRepresentationAvailable(RepresentationType type) const;
    void scopeTypeSegmentChanged(int index);
    // Home, End and Control or Alt with the arrows move the period, wherever the focus is.
    void installPeriodKeys();
    void scheduleDayChange();
    // After a wake from sleep, a set clock or a new time zone.
    void timeOfDayMoved();
    void observeWhileShown();
    void tearDown();
    void showPicker(QWidget *content);

    ReportScopePtr m_scope;
    RepresentationType m_currentRepresentationType = RepresentationType::list;
    std::optional<ReportSummary> m_summary;
    const std::vector<ReportScopeType> _scopeTypesMaps{ReportScopeType::daily,
                                                       ReportScopeType::weekly,
                                                       ReportScopeType::monthly,
                                                       ReportScopeType::yearly,
                                                       ReportScopeType::custom};
    std::map<RepresentationType, QPointer<ReportRepresentationViewController>>
            _representationViewControllers;

    DraggableSplitView *_splitView = nullptr;
    QWidget *_sidebar = nullptr;
    TaskFilterListViewController *_taskFilterListViewController = nullptr;
    BilledPopupButtonController *m_billedPopup = nullptr;
    SelectionTotalsView *m_selectionTotals = nullptr;
    QWidget *_detailsContainer = nullptr;
    LumoSegmentedControl *_scopeTypeSegmentedControl = nullptr;
    ShorteningLabel *_timeRangeLabel = nullptr;
    LumoContainerButton *_timeRangeButton = nullptr;
    LumoFlatButton *_previousButton = nullptr;
    LumoFlatButton *_nextButton = nullptr;
    LumoFlatButton *_todayButton = nullptr;
    LumoFlatButton *_exportButton = nullptr;
    FeedbackButton *_feedbackButton = nullptr;
    LumoSegmentedControl *_representationTypeSegmentedControl = nullptr;
    QWidget *_representationViewContainer = nullptr;
    QWidget *_representationCustomViewContainer = nullptr;
    LumoDarkButtonInPopover *_billableFilter = nullptr;
    QMenu *_billableFilterMenu = nullptr;
    LumoSwitch *_archivedSwitch = nullptr;
    QLabel *_summaryTotalValueLabel = nullptr;
    QLabel *_summaryTotalRateLabel = nullptr;
    QPointer<Popover> m_timeRangePopover;
    QPointer<Popover> m_feedbackPopover;

    platform::Timer m_dayTimer;
    // The day on which the timer was aimed at the next midnight.
    platform::Date m_dayOfTimer;
    platform::ObservationToken m_timeChangeObservation;
    std::vector<platform::ObservationToken> m_shownObservers;
    bool m_tornDown = false;
    bool m_layoutLogPending = false;
};
