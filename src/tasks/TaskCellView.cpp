/*
 * Shows one task as a list row and keeps it in step with the task. setTask() moves the observers
 * to the new task and refreshes everything at once through update(); later changes arrive through
 * the observers, which refresh single parts, some of them animated. Subviews are placed by hand in
 * positionSubviews(), which reads constants and active flags from constraint objects, and a change
 * in one of these triggers a new placement. Button clicks go to the delegate, while a finished
 * name edit is first stored in the task and then reported.
 */
#include "tasks/TaskCellView.h"

#include "engine/ColorSetManager.h"
#include "engine/SharedInstance.h"
#include "engine/timer/WDTimer.h"
#include "model/CurrentSessionSource.h"
#include "model/Folder.h"
#include "model/RuleSet.h"
#include "model/Session.h"
#include "model/Task.h"
#include "platform/NotificationCenter.h"
#include "platform/Observation.h"
#include "tasks/CircledStartPauseButton.h"
#include "tasks/RulesEditButton.h"
#include "tasks/TaskListImages.h"
#include "ui/AnimationContext.h"
#include "ui/Fonts.h"
#include "ui/LumoInlineEditingLabel.h"
#include "ui/Palette.h"
#include "ui/TrackingArea.h"
#include "ui/WDDurationView.h"

#include <QCoreApplication>
#include <QLabel>

#include <cmath>

namespace {

constexpr int taskCellMargin = 12;
constexpr int taskButtonSize = 28;
constexpr int buttonToName = 10;
constexpr int rulesButtonHeight = 18;

} // namespace

TaskCellView::TaskCellView(QWidget *parent) : TaskListOutlineCellView(parent)
{
    setIdentifier(identifierName);

    auto *button = new CircledStartPauseButton(this);
    button->resize(taskButtonSize, taskButtonSize);
    button->awakeFromNib();
    m_startPauseButton = button;

    auto *name = new LumoInlineEditingLabel(this);
    name->setObjectName(QStringLiteral("name"));
    // nameField() casts the text field back to LumoInlineEditingLabel, so it has to be of that
    // type.
    setTextField(name);

    // The folder's name ends in "…" where the row is narrower than it, as the task's does.
    m_folderNameField = new ElidingLabel(this);
    m_folderNameField->setObjectName(QStringLiteral("folderName"));
    m_folderNameField->hide();

    m_durationView = new WDDurationView(this);
    m_durationView->setFontSize(13.0);
    m_durationView->awakeFromNib();

    m_rulesEditButton = new RulesEditButton(this);
    m_rulesEditButton->resize(int(rulesButtonWidth), rulesButtonHeight);
    m_rulesEditButton->setImage(TaskListImages::image(QStringLiteral("AutoTrackingRules")));
    m_rulesEditButton->setImagePosition(LumoFlatButton::ImagePosition::imageOnly);
    m_rulesEditButton->setInnerSpacing(2);
    m_rulesEditButton->awakeFromNib();
    m_rulesEditButton->setToolTip(
            QCoreApplication::translate("Localizable", "Auto-tracking rules"));
    m_rulesEditButton->setTargetAction(
            this, [this](QObject *sender) { _onAutoTrackingButtonClickedWithSender(sender); });

    // Connected only once the subviews exist, since positionSubviews() uses them without checking
    // for null.
    for (LayoutConstraint *constraint :
         {&m_taskNameFieldVertAlign, &m_rulesButtonRightToDurationView,
          &m_rulesButtonRightToCellView, &m_rulesButtonWidth, &m_taskNameLabelToDurationLabel,
          &m_taskNameLabelToRulesButton})
        constraint->setOnChange([this] { positionSubviews(); });

    name->setRespondableDelegate(this);
    connect(name, &NSTextFieldRespondable::editingDidEnd, this, [this] { nameEditingEnded(); });
    connect(name, &NSTextFieldRespondable::editingWasCancelled, this,
            [this] { nameEditingCancelled(); });

    m_trackingArea = new TrackingArea(this, [this](bool inside) {
        if (inside)
            mouseEntered();
        else
            mouseExited();
    });

    resize(320, rowHeight);
    // Called from the constructor, so this class's version runs here even when a subclass is being
    // built.
    awakeFromNib();
    update();
}

// The order matters: ending the edit runs nameEditingEnded(), which needs the task, the signal
// connection and the delegate, so it comes before these are taken down.
TaskCellView::~TaskCellView()
{
    // A name being typed when the list lets the row go is kept, as if the user had left the
    // field.
    if (NSTextFieldRespondable *field = textField(); field && field->isEditing())
        field->endEditing();
    removeObservers();
    // The children outlive this part of the row: a name field that loses the focus while the
    // row goes away, or the pointer leaving it, must not call back into it.
    if (NSTextFieldRespondable *field = textField()) {
        field->disconnect(this);
        field->setRespondableDelegate(nullptr);
    }
    // Its callback captures this row, so it is deleted here and not left to go with the children.
    delete m_trackingArea;
    m_trackingArea = nullptr;
}

LumoInlineEditingLabel *TaskCellView::nameField() const
{
    return static_cast<LumoInlineEditingLabel *>(textField());
}

void TaskCellView::awakeFromNib()
{
    TaskListOutlineCellView::awakeFromNib();
    m_startPauseButton->setTargetAction(
            this, [this](QObject *sender) { _onButtonClickedWithSender(sender); });
    m_startPauseButton->setEnabled(true);
    updateRulesButton();
}

void TaskCellView::setTask(Task *task)
{
    // A name being typed belongs to the task shown so far.
    if (NSTextFieldRespondable *field = textField(); field && field->isEditing())
        field->endEditing();
    // Has to run before m_task changes: removeObservers() does nothing without a task, and
    // addObservers() does nothing while the old observers still count as added.
    removeObservers();
    m_task = task;
    addObservers();
    bindName();
    // The hover belongs to the row's previous content; the new task starts with its duration
    // showing until the pointer enters again.
    m_mouseIsOver = false;
    update();
}

void TaskCellView::setShowFolderName(bool show)
{
    m_showFolderName = show;
    updateFolderName();
}

// --- Observation ------------------------------------------------------------------------------

void TaskCellView::addObservers()
{
    if (m_addedObservers || !m_task)
        return;
    Task *task = m_task;
    // Registers a handler for one key of the task. The task is captured as well, so that a change
    // delivered after the row has moved on to another task is dropped.
    const auto on = [this, task](const char *key, std::function<void()> handle) {
        m_observations.push_back(platform::observe(
                *task, key, [this, task, handle](const platform::ObservedChange &change) {
                    // Only changes of the row's own task count.
                    if (change.object == static_cast<platform::Observable *>(m_task)
                        && m_task == task)
                        handle();
                }));
    };
    on("effectiveDuration", [this] { m_durationView->setDuration(m_task->effectiveDuration()); });
    // Two parts follow a start or stop: the seconds in the duration and the look of the button.
    on("hasRunningSession", [this] {
        animateSeconds(m_task->hasRunningSession());
        updateRunningState(true);
    });
    on("colorId", [this] { updateColor(); });
    on("parent", [this] { updateFolderName(); });
    on("hasBlacklistedMatch", [this] { updateBlacklistedIndicator(true); });
    // A start that waits (and its end) changes no session: the timer says so.
    m_observations.push_back(platform::NotificationCenter::defaultCenter().addObserver(
            WDTimer::NotificationName::stateChanged, nullptr,
            [this](const platform::Notification &) { updateRunningState(true); }));
    m_addedObservers = true;
}

void TaskCellView::removeObservers()
{
    if (!m_addedObservers || !m_task)
        return;
    m_observations.clear();
    m_addedObservers = false;
}

// --- Refresh ----------------------------------------------------------------------------------

void TaskCellView::update()
{
    if (m_task)
        m_durationView->setDuration(m_task->effectiveDuration());
    // Nothing in this refresh is animated: the row is being filled with a task, not showing a
    // change in one.
    showSeconds(m_task && m_task->hasRunningSession(), false);
    updateRunningState(false);
    updateColor();
    updateFolderName();
    updateRulesButtonState();
    updateRulesButton();
    updateBlacklistedIndicator(false);
    showName();
    // Needed even if no constraint has changed, because the duration and name set above alter
    // sizes that the constraints do not report.
    positionSubviews();
}

void TaskCellView::showSeconds(bool running, bool animated)
{
    if (running)
        m_durationView->showSeconds(animated, runningDurationAlpha, runningTrailingConstant,
                                    runningSecondsAlpha);
    else
        m_durationView->hideSeconds(animated, idleDurationAlpha, idleTrailingConstant);
}

void TaskCellView::animateSeconds(bool running)
{
    AnimationContext::runAnimationGroup([this, running](AnimationContext &context) {
        // The helper gets both end looks as callbacks, each taking a flag for whether to animate,
        // so that the look itself stays defined in showSeconds() alone.
        WDDurationView::runSecondsAnimation(
                context, running, [this](bool animated) { showSeconds(true, animated); },
                [this](bool animated) { showSeconds(false, animated); });
    });
}

void TaskCellView::updateRunningState(bool animated)
{
    StartPauseButtonState state = StartPauseButtonState::paused;
    const Session *current = CurrentSessionSource::currentSession();
    // A start that waits for an import's rows shows as the start it will be: Pause on its
    // task's row, and Start on the row of the task that runs meanwhile, which it would stop.
    const auto &timer = sharedInstanceSlot<WDTimer>();
    // A waiting start overrides the sessions for every row. If task A runs while a start for B
    // waits, B shows running and A shows paused; the timer's stateChanged notification brings this
    // method back when that ends.
    if (timer && timer->startWaits()) {
        if (timer->startWaitsFor(m_task))
            state = StartPauseButtonState::running;
    } else if (m_task && m_task->hasRunningSession() && current) {
        // Whether it is auto-tracked is read from the current session, not from the task. Without
        // a current session the row stays paused.
        state = current->autotracked() ? StartPauseButtonState::autoTracking
                                       : StartPauseButtonState::running;
    }
    // The state goes first because the colours and icons are both worked out from it.
    m_startPauseButton->setState(state);
    m_startPauseButton->updateColors(animated);
    m_startPauseButton->updateIcons(animated);
}

void TaskCellView::updateColor()
{
    if (!m_startPauseButton || !m_task)
        return;
    // Setting the colour set only stores it; updateColors() makes it visible. The icons' scales
    // and opacities do not depend on it.
    m_startPauseButton->setColorSet(ColorSetManager::shared().colorSet(m_task->colorId()));
    m_startPauseButton->updateColors(false);
}

void TaskCellView::updateFolderName()
{
    const Folder *folder = m_task ? m_task->parent() : nullptr;
    if (m_showFolderName && folder) {
        m_folderNameField->setText(folder->name().toUpper());
        m_folderNameField->show();
        m_taskNameFieldVertAlign.setConstant(folderNameOffset);
    } else {
        m_folderNameField->hide();
        // Set in this branch too, so that a row which showed a folder before has its name centred
        // again.
        m_taskNameFieldVertAlign.setConstant(0.0);
    }
}

bool TaskCellView::hasRules() const
{
    const RuleSet *ruleSet = m_task ? m_task->ruleSet() : nullptr;
    // A rule set without rules counts as none, just like a missing task or rule set.
    return ruleSet && !ruleSet->rules().empty();
}

void TaskCellView::updateRulesButton()
{
    // With rules there is room for both, so the hover plays no part.
    if (hasRules()) {
        m_rulesEditButton->show();
        m_durationView->show();
        return;
    }
    // Without rules the button takes the duration's place while the pointer is over the row's
    // right half.
    m_rulesEditButton->setVisible(m_mouseIsOver);
    m_durationView->setVisible(!m_mouseIsOver);
}

void TaskCellView::updateRulesButtonState()
{
    const bool rules = hasRules();
    // The four switch in two opposite pairs. Without rules the button sits at the row's right edge
    // and the name ends at the duration; with rules the button sits left of the duration and the
    // name ends at the button. positionSubviews() asks only the second pair, so the pairs must
    // stay opposite.
    m_rulesButtonRightToCellView.setActive(!rules);
    m_taskNameLabelToDurationLabel.setActive(!rules);
    m_rulesButtonRightToDurationView.setActive(rules);
    m_taskNameLabelToRulesButton.setActive(rules);
}

void TaskCellView::updateBlacklistedIndicator(bool animated)
{
    if (!m_task)
        return;
    const bool blacklisted = m_task->hasBlacklistedMatch();
    m_rulesEditButton->setOff(blacklisted, animated);
    const double width = blacklisted ? blacklistedRulesButtonWidth : rulesButtonWidth;
    if (!animated) {
        m_rulesButtonWidth.setConstant(width);
        return;
    }
    AnimationContext::runAnimationGroup([this, width](AnimationContext &context) {
        context.duration = 0.3;
        context.timingFunction = MediaTimingFunction::easeInEaseOut();
        // The button's width lives in this constraint, and its change callback moves the button
        // and the name limit along with it.
        m_rulesButtonWidth.animateConstant(width);
    });
}

// --- Actions ----------------------------------------------------------------------------------

void TaskCellView::_onButtonClickedWithSender(QObject *)
{
    // The row starts nothing itself: its new look comes back through the observers. Without a
    // delegate the click has no effect.
    if (TaskCellViewDelegate *delegate = m_delegate.get())
        delegate->taskCellViewDidClickStartPlayButtonWithCell(this);
}

void TaskCellView::_onAutoTrackingButtonClickedWithSender(QObject *)
{
    if (TaskCellViewDelegate *delegate = m_delegate.get())
        delegate->taskCellViewDidClickAutoTrackingButtonWithCell(this);
}

// --- Name -------------------------------------------------------------------------------------

void TaskCellView::bindName()
{
    // The name field shows the task's name and follows its renames from anywhere.
    m_nameBinding.reset();
    if (m_task) {
        Task *task = m_task;
        // Kept apart from m_observations, so removeObservers() does not end it; the reset above
        // and the destruction of the row do.
        m_nameBinding = platform::observe(*task, "name", [this, task](const auto &) {
            if (m_task == task)
                showName();
        });
    }
    showName();
}

void TaskCellView::showName()
{
    LumoInlineEditingLabel *field = nameField();
    // A rename from elsewhere must not overwrite what the user is typing.
    if (!field || field->isEditing())
        return;
    field->setText(m_task ? m_task->name() : QString());
}

void TaskCellView::textFieldBecomeFirstResponderWithTextField(NSTextFieldRespondable *) { }

void TaskCellView::nameEditingEnded()
{
    LumoInlineEditingLabel *field = nameField();
    if (!m_task || !field)
        return;
    const QString typed = field->text();
    // Trimming serves only this test: a name of blanks is refused, but one with blanks around it
    // is stored just as typed.
    if (typed.trimmed().isEmpty()) {
        // A task without a name could not be told from the others: the stored name stays.
        showName();
        return;
    }
    m_task->setName(typed);
    // Comes after setName(), so the delegate finds the task already renamed. It is told even when
    // the text is the same as before.
    commitNameEdit();
}

void TaskCellView::nameEditingCancelled()
{
    // Puts the stored name back; the task is not written and the delegate not told.
    showName();
}

void TaskCellView::commitNameEdit()
{
    LumoInlineEditingLabel *field = nameField();
    if (!field)
        return;
    if (TaskCellViewDelegate *delegate = m_delegate.get())
        delegate->taskCellViewDidChangeNameWithCell(this, field->text());
}

// --- Layout and hover -------------------------------------------------------------------------

void TaskCellView::layout()
{
    TaskListOutlineCellView::layout();
    if (LumoInlineEditingLabel *field = nameField()) {
        field->setTextColor(Palette::paletteLabel());
        // Fonts are set before positionSubviews() runs below, since the heights it asks for depend
        // on them.
        field->setFont(Fonts::systemFont(13.0, QFont::Medium));
        // A Jira-linked task is named by its issue.
        field->setEditable(!m_task || m_task->issueId().isEmpty());
    }
    QPalette palette = m_folderNameField->palette();
    palette.setColor(QPalette::WindowText, Palette::withAlpha(Palette::paletteLabel(), 1.0));
    m_folderNameField->setPalette(palette);
    m_folderNameField->setFont(Fonts::systemFont(10.0, QFont::DemiBold));
    positionSubviews();
    updateTrackingAreas();
}

void TaskCellView::positionSubviews()
{
    const int w = width();
    // The row's last pixel line is left out of the centring. At a height of 41 the middle is 20,
    // and the 28 high button starts at 20 - 14 = 6.
    const double middle = (height() - 1) / 2.0;
    const auto top = [middle](int h, double offset = 0.0) {
        return static_cast<int>(std::lround(middle - h / 2.0 + offset));
    };

    m_startPauseButton->move(taskCellMargin, top(taskButtonSize));

    const QSize durationSize = m_durationView->sizeHint();
    // Placement runs from the right edge inwards: in a 320 wide row a 60 wide duration starts at
    // 320 - 12 - 60 = 248, and the rules button and name limit follow from that.
    const int durationLeft = w - taskCellMargin - durationSize.width();
    m_durationView->setGeometry(durationLeft, top(durationSize.height()), durationSize.width(),
                                durationSize.height());

    // Rounded because the constant can hold a fraction while the width is animated.
    const int rulesWidth = static_cast<int>(std::lround(m_rulesButtonWidth.constant()));
    const int rulesRight = m_rulesButtonRightToDurationView.isActive()
            ? durationLeft - static_cast<int>(m_rulesButtonRightToDurationView.constant())
            : w - static_cast<int>(m_rulesButtonRightToCellView.constant());
    m_rulesEditButton->setGeometry(rulesRight - rulesWidth, top(rulesButtonHeight), rulesWidth,
                                   rulesButtonHeight);

    LumoInlineEditingLabel *field = nameField();
    // 12 + 28 + 10 puts the name field at 50.
    const int nameLeft = taskCellMargin + taskButtonSize + buttonToName;
    const int nameLimit = m_taskNameLabelToRulesButton.isActive()
            ? rulesRight - rulesWidth - static_cast<int>(m_taskNameLabelToRulesButton.constant())
            : durationLeft - static_cast<int>(m_taskNameLabelToDurationLabel.constant());
    const int nameHeight = field->fittingHeight();
    const int nameTop = top(nameHeight, m_taskNameFieldVertAlign.constant());
    field->move(nameLeft, nameTop);
    field->resize(field->width(), nameHeight);
    // In a very narrow row the limit can fall left of the name's start; 40 against 50 gives 0 here
    // and not -10.
    field->setMaxWidth(std::max(0, nameLimit - nameLeft));
    field->sizeToFit();

    // The folder's name stands right above the task's, aligned with its text.
    const int folderHeight = m_folderNameField->sizeHint().height();
    const int folderLeft = nameLeft + LumoInlineEditingLabel::horizontalPadding;
    // Its lower edge lies at the top of the name's text, so it overlaps the upper padding of the
    // name field.
    m_folderNameField->setGeometry(folderLeft,
                                   nameTop + LumoInlineEditingLabel::verticalPadding - folderHeight,
                                   std::max(0, nameLimit - folderLeft), folderHeight);
}

QRect TaskCellView::trackingRect() const
{
    // Covers the row's right half; with an odd width the extra pixel belongs to it, so 321 gives a
    // start of 160 and a width of 161.
    return QRect(width() / 2, 0, width() - width() / 2, height());
}

void TaskCellView::updateTrackingAreas()
{
    if (m_trackingArea)
        m_trackingArea->setRect(trackingRect());
}

void TaskCellView::mouseEntered()
{
    // The flag is kept even for a task with rules, where it changes nothing visible, so that
    // updateRulesButton() can use it whenever it runs next.
    m_mouseIsOver = true;
    updateRulesButton();
}

void TaskCellView::mouseExited()
{
    m_mouseIsOver = false;
    updateRulesButton();
}
