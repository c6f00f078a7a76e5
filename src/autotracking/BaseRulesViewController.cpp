/*
 * Builds the editor for one task's tracking rules and keeps its widgets in step with the task's
 * rule set. User input goes straight into the managed objects: popups and the switch set fields,
 * while add, remove and drop create or delete rules. After such a change of the tree the outline
 * is rebuilt from the model rather than patched, so the model is the one source of what is shown.
 * The edits stay in the editing context until saveRuleSet() saves them or discardChanges() cancels
 * them. Row views point at model objects, so the rows are cleared before objects are deleted or
 * the context is cancelled.
 */
#include "autotracking/BaseRulesViewController.h"

#include "autotracking/RuleCellView.h"
#include "autotracking/RuleOutlineView.h"
#include "model/Rule.h"
#include "model/RuleCombination.h"
#include "model/RuleSet.h"
#include "model/Task.h"
#include "platform/Observation.h"
#include "platform/store/Context.h"
#include "ui/ElidingLabel.h"
#include "ui/LumoDarkButton.h"
#include "ui/LumoSwitch.h"
#include "ui/Palette.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeDatabase>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Plain text is forced because QLabel otherwise guesses the format and would render text that
// looks like markup.
QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// An application: a desktop entry, or a program file the user may run.
bool isApplicationFile(const QString &path)
{
    const QFileInfo info(path);
    // False for a folder and for a path that does not exist, so both leave here before their
    // contents are examined.
    if (!info.isFile())
        return false;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    // A desktop entry counts by its type alone; the execute permission is asked only of program
    // files below.
    if (type.inherits(QStringLiteral("application/x-desktop")))
        return true;
    // Position-independent programs are often detected as shared libraries, so that type has to be
    // accepted too. The execute permission checked below then keeps out libraries that do not
    // carry it.
    const bool program = type.inherits(QStringLiteral("application/x-executable"))
            || type.inherits(QStringLiteral("application/x-sharedlib"))
            || type.inherits(QStringLiteral("application/x-pie-executable"));
    return program && info.isExecutable();
}

} // namespace

QStringList BaseRulesViewController::delayTitles()
{
    // The position in this list is the number stored as the start or pause delay index, and 0 is
    // tested elsewhere as "no delay". Inserting or reordering entries would change the meaning of
    // the indices that rule sets already hold.
    return {tr("no delay"), tr("30 seconds"), tr("1 minute"), tr("3 minutes"), tr("5 minutes")};
}

// A null task reaches the base as "no object", and the constructor then returns before it looks
// for a rule set. The other methods therefore test m_ruleSet or uiIsBlocked() before they use the
// model.
BaseRulesViewController::BaseRulesViewController(Task *task, QWidget *parent)
    : ManagedObjectEditViewController(task ? std::optional(task->objectID()) : std::nullopt,
                                      QStringLiteral("Task"), parent)
{
    // The task edited is the one the base hands out for the ID, not the pointer passed in;
    // discardChanges() fetches it again the same way.
    m_task = static_cast<Task *>(managedObject());
    if (!m_task)
        return;
    m_ruleSet = m_task->ruleSet();
    // A task opened for the first time has no rule set, so one is made in the editing context and
    // attached at once. Starting and pausing are both set to automatic; the delays keep whatever
    // the new object holds.
    if (!m_ruleSet) {
        m_ruleSet = moc().insert<RuleSet>();
        m_task->setRuleSet(m_ruleSet);
        m_ruleSet->setStartTypeIndex(std::int16_t(RuleStartType::startAutomatically));
        m_ruleSet->setPauseTypeIndex(std::int16_t(RulePauseType::pauseAutomatically));
    }
}

BaseRulesViewController::~BaseRulesViewController()
{
    // The rows and observations refer to objects of the context, which goes with the base.
    m_activeObservation.reset();
    // Does nothing when the view was never built, because clearOutline() checks for the outline
    // first.
    clearOutline();
}

// Editing is blocked without a task or rule set, for an archived task, and while the rule set is
// switched off. Only the last can be undone in this editor, so updateBlockedControls() treats the
// switch apart from the other controls.
bool BaseRulesViewController::uiIsBlocked() const
{
    return !m_task || !m_ruleSet || m_task->archived() || !m_ruleSet->active();
}

// Creates the widgets and connects them, without reading the rule set for their values;
// viewDidLoad() fills them in afterwards. It has to run first there, since the update methods work
// on the widgets made here.
void BaseRulesViewController::buildView()
{
    setObjectName(QStringLiteral("RulesEditor"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);

    // The title, and the rule set's switch.
    auto *header = new QHBoxLayout;
    // The title names the task: cut short with "…" where the window is narrower than the name,
    // never widening it (the whole name in its tooltip and in the window's title).
    _titleLabel = new ElidingLabel(this);
    _titleLabel->setObjectName(QStringLiteral("RulesTitle"));
    QFont titleFont = _titleLabel->font();
    titleFont.setPixelSize(15);
    titleFont.setWeight(QFont::DemiBold);
    _titleLabel->setFont(titleFont);
    Palette::setTextColor(_titleLabel, Palette::paletteLabel());
    header->addWidget(_titleLabel, 1);
    auto *switchLabel = plainLabel(tr("Auto-tracking for this task"), this);
    Palette::setTextColor(switchLabel, Palette::paletteSecondaryLabel());
    header->addWidget(switchLabel);
    _activeSwitch = new LumoSwitch(this);
    _activeSwitch->setObjectName(QStringLiteral("RuleSetSwitch"));
    header->addWidget(_activeSwitch);
    column->addLayout(header);

    // How tracking starts and pauses.
    const auto timerRow
            = [this](QComboBox *&type, const QStringList &types, QLabel *&text, QComboBox *&delay) {
                  auto *row = new QHBoxLayout;
                  row->setSpacing(8);
                  // The combo boxes and the label are references to members, so each call of this
                  // lambda fills in three of the editor's fields as well as returning the row.
                  type = new QComboBox(this);
                  type->addItems(types);
                  type->setMinimumWidth(190);
                  text = plainLabel(QString(), this);
                  delay = new QComboBox(this);
                  delay->addItems(delayTitles());
                  delay->setMinimumWidth(110);
                  row->addWidget(type);
                  row->addWidget(text);
                  row->addWidget(delay);
                  row->addStretch(1);
                  return row;
              };
    // The order of the titles matters: the position chosen is written unchanged into the rule set
    // as its start type, so 0 is asking and 1 is starting automatically.
    column->addLayout(timerRow(_startTypePopup,
                               {tr("Ask to start timer"), tr("Start timer automatically")},
                               startTimerDescText, _startDelayPopup));
    // As with the start types, the position is the stored value. Position 0, "Don't pause timer",
    // is the one updatePauseTypeIsNone() looks for.
    column->addLayout(timerRow(
            _pauseTypePopup,
            {tr("Don't pause timer"), tr("Ask to pause timer"), tr("Pause timer automatically")},
            pauseTimerDescText, _pauseDelayPopup));
    // The names can be given only now, because the calls above are what create these four popups.
    _startTypePopup->setObjectName(QStringLiteral("StartTypePopup"));
    _startDelayPopup->setObjectName(QStringLiteral("StartDelayPopup"));
    _pauseTypePopup->setObjectName(QStringLiteral("PauseTypePopup"));
    _pauseDelayPopup->setObjectName(QStringLiteral("PauseDelayPopup"));

    // The rules, with their add buttons.
    auto *rulesHeader = new QHBoxLayout;
    auto *rulesTitle = plainLabel(tr("Rules"), this);
    QFont sectionFont = rulesTitle->font();
    sectionFont.setWeight(QFont::DemiBold);
    rulesTitle->setFont(sectionFont);
    Palette::setTextColor(rulesTitle, Palette::paletteLabel());
    rulesHeader->addWidget(rulesTitle, 1);
    const auto addButton = [this](const QString &title, const QString &name) {
        auto *button = new LumoDarkButton(this);
        button->awakeFromNib();
        button->setTitle(title);
        button->setObjectName(name);
        button->setFixedHeight(24);
        button->setMinimumWidth(110);
        return button;
    };
    _addRuleButton = addButton(tr("+ Rule"), QStringLiteral("AddRuleButton"));
    _addCombinationButton = addButton(tr("+ Combination"), QStringLiteral("AddCombinationButton"));
    rulesHeader->addWidget(_addRuleButton);
    rulesHeader->addWidget(_addCombinationButton);
    column->addLayout(rulesHeader);

    // The drop area lies behind the outline and the empty view.
    _draggingView = new DraggingDestinationView(this);
    _draggingView->setObjectName(QStringLiteral("RuleDropArea"));
    _draggingView->setDelegate(this);
    // updateEmptyState() casts this view's layout back to QStackedLayout without a check, so
    // another kind of layout here would break it.
    auto *stack = new QStackedLayout(_draggingView);
    stack->setContentsMargins(8, 8, 8, 8);
    _outlineScrollArea = new QScrollArea(_draggingView);
    _outlineScrollArea->setFrameShape(QFrame::NoFrame);
    _outlineScrollArea->setWidgetResizable(true);
    _outlineScrollArea->viewport()->setAutoFillBackground(false);
    // Made without a parent because setWidget() below passes its ownership to the scroll area.
    _outlineView = new RuleOutlineView;
    _outlineView->setAutoFillBackground(false);
    _outlineView->setLinkDropArea(_draggingView);
    _outlineScrollArea->setWidget(_outlineView);
    stack->addWidget(_outlineScrollArea);
    _emptyView = new QWidget(_draggingView);
    _emptyView->setObjectName(QStringLiteral("RulesEmptyView"));
    auto *emptyColumn = new QVBoxLayout(_emptyView);
    emptyColumn->addStretch(1);
    auto *emptyTitle = plainLabel(tr("No rules yet"), _emptyView);
    emptyTitle->setFont(sectionFont);
    Palette::setTextColor(emptyTitle, Palette::paletteSecondaryLabel());
    emptyTitle->setAlignment(Qt::AlignCenter);
    auto *emptyText = plainLabel(tr("Add a rule, or drop applications, files, folders or web "
                                    "links here."),
                                 _emptyView);
    emptyText->setWordWrap(true);
    emptyText->setAlignment(Qt::AlignCenter);
    Palette::setTextColor(emptyText, Palette::paletteSecondaryLabel());
    emptyColumn->addWidget(emptyTitle);
    emptyColumn->addWidget(emptyText);
    emptyColumn->addStretch(1);
    stack->addWidget(_emptyView);
    column->addWidget(_draggingView, 1);

    // Cancel and Save.
    auto *footer = new QHBoxLayout;
    footer->addStretch(1);
    _cancelButton = new LumoDarkButton(this);
    _saveButton = new LumoDarkButton(this);
    for (LumoDarkButton *button : {_cancelButton, _saveButton}) {
        button->awakeFromNib();
        button->setFixedSize(96, 28);
        footer->addWidget(button);
    }
    _cancelButton->setTitle(tr("Cancel"));
    _cancelButton->setObjectName(QStringLiteral("CancelButton"));
    _saveButton->setTitle(tr("Save"));
    _saveButton->setObjectName(QStringLiteral("SaveButton"));
    column->addLayout(footer);

    connect(_addRuleButton, &QAbstractButton::clicked, this, [this] { newRule(); });
    connect(_addCombinationButton, &QAbstractButton::clicked, this, [this] { newCombination(); });
    connect(_saveButton, &QAbstractButton::clicked, this, [this] { saveRuleSet(); });
    connect(_cancelButton, &QAbstractButton::clicked, this, [this] { cancelEditing(); });
    // QComboBox emits activated only when the user chooses an item. Setting the popups from the
    // model in selectPopups() therefore does not write back to the rule set.
    connect(_startTypePopup, &QComboBox::activated, this, [this](int index) {
        if (m_ruleSet)
            m_ruleSet->setStartTypeIndex(std::int16_t(index));
    });
    connect(_startDelayPopup, &QComboBox::activated, this, [this](int index) {
        if (m_ruleSet)
            m_ruleSet->setStartDelayIndex(std::int16_t(index));
        // The wording beside the popup depends on whether the delay is 0, so it is chosen again
        // after the new index is stored.
        onChangeDelayType();
    });
    connect(_pauseTypePopup, &QComboBox::activated, this, [this](int index) {
        if (m_ruleSet)
            m_ruleSet->setPauseTypeIndex(std::int16_t(index));
        // Runs after the index is stored, since it reads the pause type from the rule set and not
        // from the popup.
        onPauseTypeUpdated();
    });
    connect(_pauseDelayPopup, &QComboBox::activated, this, [this](int index) {
        if (m_ruleSet)
            m_ruleSet->setPauseDelayIndex(std::int16_t(index));
        onChangeDelayType();
    });
}

void BaseRulesViewController::viewDidLoad()
{
    buildView();
    _addCombinationButton->setPadding({0, 2, 2, 0});
    _addCombinationButton->layoutTitle();
    _addCombinationButton->layoutImage();
    if (m_ruleSet) {
        _activeSwitch->setOn(m_ruleSet->active(), false);
        // Switching the set on or off reaches the controls through this observation:
        // switchDidChange() only sets the field, and the change reported here blocks or frees the
        // rest of the editor.
        m_activeObservation
                = platform::observe(*m_ruleSet, "active", [this](const platform::ObservedChange &) {
                      updateBlockedControls();
                  });
    }
    // Attached after the initial setOn(), so that showing the stored value cannot come back
    // through switchDidChange() as an edit.
    _activeSwitch->setDelegate(this);
    selectPopups();
    reloadOutline();
    // Must come before updateBlockedControls(), which reads the m_pauseTypeIsNone flag set here to
    // decide on the pause delay popup.
    updatePauseTypeIsNone();
    updateEmptyState();
    updateDelayTexts();
    updateBlockedControls();
}

void BaseRulesViewController::selectPopups()
{
    if (!m_ruleSet)
        return;
    // An index outside the list leaves the popup without a selection and the stored value
    // untouched. With the five delay titles, 4 selects "5 minutes" while 5 or -1 selects nothing.
    const auto select = [](QComboBox *popup, int index) {
        popup->setCurrentIndex(index >= 0 && index < popup->count() ? index : -1);
    };
    select(_startTypePopup, m_ruleSet->startTypeIndex());
    select(_startDelayPopup, m_ruleSet->startDelayIndex());
    select(_pauseTypePopup, m_ruleSet->pauseTypeIndex());
    select(_pauseDelayPopup, m_ruleSet->pauseDelayIndex());
}

// --- The tree ---------------------------------------------------------------------------------

std::vector<RuleBase *> BaseRulesViewController::topLevelElements() const
{
    std::vector<RuleBase *> elements;
    if (!m_ruleSet)
        return elements;
    for (RuleBase *element : m_ruleSet->rules())
        elements.push_back(element);
    // Sorting a copy leaves the rule set itself as it is. The sort is stable, so elements with
    // equal order values stay in the sequence rules() gave them.
    std::stable_sort(elements.begin(), elements.end(),
                     [](RuleBase *a, RuleBase *b) { return a->order() < b->order(); });
    return elements;
}

// Puts a combination's children in the same kind of order as topLevelElements(). A null
// combination gives an empty list.
std::vector<RuleBase *> BaseRulesViewController::sortedChildren(const RuleCombination *combination)
{
    std::vector<RuleBase *> children;
    if (!combination)
        return children;
    for (RuleBase *child : combination->children())
        children.push_back(child);
    std::stable_sort(children.begin(), children.end(),
                     [](RuleBase *a, RuleBase *b) { return a->order() < b->order(); });
    return children;
}

// Called before anything that may remove model objects, since the row views hold pointers to them.
// The check covers an editor whose view was never built.
void BaseRulesViewController::clearOutline()
{
    if (_outlineView)
        _outlineView->clearRows();
}

// Replaces all rows with new ones made from the model. Changes to the tree end here, so callers
// must have finished setting order, set and parent before they call it.
void BaseRulesViewController::reloadOutline()
{
    if (!_outlineView)
        return;
    std::vector<RuleOutlineView::Row> rows;
    int position = 0;
    // The cast is unchecked, so the element must be a Rule. Top-level elements are tested before
    // they get here; children are taken on trust, and addRuleToCombination() adds only Rules to a
    // combination.
    const auto ruleRow = [this](RuleBase *element) {
        auto *view = new RuleCellView;
        view->setRule(static_cast<Rule *>(element));
        view->setDelegate(this);
        return view;
    };
    for (RuleBase *element : topLevelElements()) {
        if (element->isKindOf(RuleCombination::entity())) {
            auto *combination = static_cast<RuleCombination *>(element);
            auto *view = new RuleCombinationCellView;
            view->setRuleCombination(combination);
            view->setDelegate(this);
            // A row carries its element, its view, the parent element and its position among its
            // siblings. For a rule, a combination with two children and another rule, the
            // positions run 0, 1, 0, 1, 2: children follow their combination and count from 0, and
            // the outer count goes on after them.
            rows.push_back({element, view, nullptr, position++});
            int childPosition = 0;
            for (RuleBase *child : sortedChildren(combination))
                rows.push_back({child, ruleRow(child), element, childPosition++});
        } else if (element->isKindOf(Rule::entity())) {
            rows.push_back({element, ruleRow(element), nullptr, position++});
        }
    }
    _outlineView->setRows(std::move(rows));
    // The outline is enabled or disabled again with each rebuild, so a reload while editing is
    // blocked leaves it blocked.
    _outlineView->setEnabled(!uiIsBlocked());
}

// Inserts an object of the named entity as the last top-level element and refreshes the view.
// Returns null without a rule set or when the context makes no object.
RuleBase *BaseRulesViewController::insertTopLevelRule(const char *entityName)
{
    if (!m_ruleSet)
        return nullptr;
    auto *element = static_cast<RuleBase *>(moc().insertObject(std::string_view(entityName)));
    if (!element)
        return nullptr;
    // The size is read before the element joins the set, so it does not count itself: with three
    // elements numbered 0 to 2, the new one gets 3.
    element->setOrder(std::int16_t(m_ruleSet->rules().size()));
    element->setSet(m_ruleSet);
    reloadOutline();
    updateEmptyState();
    if (_outlineScrollArea) {
        // To the end, once the new row is laid out.
        QTimer::singleShot(0, _outlineScrollArea, [area = QPointer(_outlineScrollArea)] {
            if (area)
                area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        });
    }
    return element;
}

// The entity name decides which class is created, so the name and the cast must agree. A null
// result passes through the cast as null.
Rule *BaseRulesViewController::newRule()
{
    return static_cast<Rule *>(insertTopLevelRule("Rule"));
}

RuleCombination *BaseRulesViewController::newCombination()
{
    return static_cast<RuleCombination *>(insertTopLevelRule("RuleCombination"));
}

// Adds an empty rule at the end of a combination. The rule is linked to its parent and not to the
// rule set, so it is reached through the combination and not listed as a top-level element.
Rule *BaseRulesViewController::addRuleToCombination(RuleCombination *combination)
{
    if (!combination || combination->isDeleted())
        return nullptr;
    Rule *rule = moc().insert<Rule>();
    // Counted before the rule gets its parent, so the first child has order 0.
    rule->setOrder(std::int16_t(combination->children().size()));
    rule->setParent(combination);
    reloadOutline();
    updateEmptyState();
    return rule;
}

void BaseRulesViewController::removeRuleBase(RuleBase *element)
{
    if (!element || element->isDeleted() || !m_ruleSet)
        return;
    // The row goes before its object.
    clearOutline();
    // Only a top-level element is linked to the set directly. Unlinking it takes it out of
    // rules(), from which the outline and the empty state are worked out below.
    if (!element->parent())
        element->setSet(nullptr);
    moc().deleteObject(element);
    reloadOutline();
    updateEmptyState();
}

// Makes a top-level rule from a dropped address, or returns null when it cannot be one. It leaves
// the views alone, so that createRules() can refresh them once for a whole drop.
Rule *BaseRulesViewController::createRule(const QUrl &url)
{
    if (!m_ruleSet || !url.isValid())
        return nullptr;
    RuleType type;
    QString path;
    if (url.isLocalFile()) {
        path = QFileInfo(url.toLocalFile()).absoluteFilePath();
        // Applications are tested first because a desktop entry or program is also a file and
        // would otherwise become a file rule. A local path that is neither application nor folder,
        // even one that does not exist, falls through to fileOpened.
        if (isApplicationFile(path))
            type = RuleType::applicationLaunched;
        else if (QFileInfo(path).isDir())
            type = RuleType::folderOpened;
        else
            type = RuleType::fileOpened;
    } else {
        const QString scheme = url.scheme().toLower();
        // Other schemes, such as mailto, are refused here, before the insert below, so a refused
        // address leaves no half-made rule in the context.
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            return nullptr;
        type = RuleType::website;
    }
    Rule *rule = moc().insert<Rule>();
    // Like the other inserts, this reads the size before setSet() below adds the rule to the set.
    // In a drop of several items each rule thus gets a higher number than the one before it.
    rule->setOrder(std::int16_t(m_ruleSet->rules().size()));
    rule->setTypeValue(std::int16_t(type));
    switch (type) {
    case RuleType::website:
        rule->setWebsiteUrl(url.toString(QUrl::FullyEncoded));
        rule->setRelationValue(std::int16_t(RuleRelation::contains));
        break;
    case RuleType::applicationLaunched:
        rule->setApplicationPath(path);
        break;
    default:
        rule->setFilePath(path);
        break;
    }
    rule->setSet(m_ruleSet);
    return rule;
}

int BaseRulesViewController::createRules(const QList<QUrl> &urls)
{
    int made = 0;
    for (const QUrl &url : urls)
        made += createRule(url) ? 1 : 0;
    // One refresh serves the whole drop, and none happens when nothing was made. Three web links
    // and one mail address give 3 rules and a single reload. The same link given twice makes two
    // rules.
    if (made > 0) {
        reloadOutline();
        updateEmptyState();
    }
    return made;
}

// --- Saving -------------------------------------------------------------------------------------

QString BaseRulesViewController::normalizedWebsiteUrl(const QString &url)
{
    QString address = url;
    if (address.startsWith(QLatin1String("https://")))
        address.remove(0, 8);
    if (address.startsWith(QLatin1String("www.")))
        address.remove(0, 4);
    return address;
}

// Puts the addresses typed by the user into their stored form. It only adjusts values and never
// reports an error.
std::optional<platform::ErrorReport> BaseRulesViewController::applyValues()
{
    if (!m_ruleSet)
        return std::nullopt;
    // Top-level web-site rules only; the rules of combinations stay as typed.
    for (RuleBase *element : m_ruleSet->rules()) {
        if (!element->isKindOf(Rule::entity()))
            continue;
        auto *rule = static_cast<Rule *>(element);
        if (rule->typeValue() == std::int16_t(RuleType::website) && !rule->websiteUrl().isEmpty())
            rule->setWebsiteUrl(normalizedWebsiteUrl(rule->websiteUrl()));
    }
    return std::nullopt;
}

bool BaseRulesViewController::saveRuleSet()
{
    // When saving fails the editor stays open with its edits, and m_saved is not set.
    if (!save())
        return false;
    // Set before the signal, so that a slot called directly by closeRequested already finds the
    // editor marked as saved.
    m_saved = true;
    emit closeRequested();
    return true;
}

// The order matters: the observation and the rows refer to objects of the context, so both go
// before cancel() throws the edits away. Afterwards the task is fetched anew and the rule set is
// null, which makes uiIsBlocked() true and turns later popup and switch events into no-ops.
void BaseRulesViewController::discardChanges()
{
    m_activeObservation.reset();
    clearOutline();
    cancel();
    m_task = static_cast<Task *>(managedObject());
    m_ruleSet = nullptr;
}

void BaseRulesViewController::cancelEditing()
{
    discardChanges();
    emit closeRequested();
}

// --- Views ------------------------------------------------------------------------------------

void BaseRulesViewController::updateEmptyState()
{
    if (!_draggingView)
        return;
    // Counts top-level elements, so a combination without any rules in it is enough to show the
    // outline instead of the empty view.
    const bool hasRules = m_ruleSet && m_ruleSet->rules().size() > 0;
    _draggingView->setPlaceholderBorderIsVisible(!hasRules);
    auto *stack = static_cast<QStackedLayout *>(_draggingView->layout());
    stack->setCurrentWidget(hasRules ? static_cast<QWidget *>(_outlineScrollArea) : _emptyView);
    repaintRuleAreaLater();
}

void BaseRulesViewController::repaintRuleAreaLater()
{
    // Every change of the rules (an add, a removal, a drop) comes here, laid out and painted
    // whole in the frame after it; a frame GNOME Shell missed kept the empty editor's "No rules
    // yet" and dashed frame under new rows.
    m_ruleAreaRepaints.restart();
}

void BaseRulesViewController::repaintRuleArea()
{
    // The outline fills its background (the scroll area has it do so), which keeps the drop area
    // behind it from painting there: it is painted on its own.
    if (_draggingView)
        _draggingView->update();
    if (_outlineView)
        _outlineView->update();
}

bool BaseRulesViewController::ruleAreaRepaintsPending() const
{
    return m_ruleAreaRepaints.pending();
}

// Keeps in m_pauseTypeIsNone whether the timer is never paused, in which case a pause delay has no
// use and its popup is disabled. updateBlockedControls() uses the same flag, so both give the
// popup the same state.
void BaseRulesViewController::updatePauseTypeIsNone()
{
    m_pauseTypeIsNone = m_ruleSet && m_ruleSet->pauseTypeIndex() == 0;
    if (_pauseDelayPopup)
        _pauseDelayPopup->setEnabled(!m_pauseTypeIsNone && !uiIsBlocked());
}

void BaseRulesViewController::updateDelayTexts()
{
    if (!m_ruleSet || !startTimerDescText)
        return;
    // The label and the popup after it read as one sentence: with index 3 it is "if any of the
    // rules apply for" followed by "3 minutes". At index 0 no duration follows, so the "for" is
    // dropped.
    startTimerDescText->setText(m_ruleSet->startDelayIndex() == 0
                                        ? tr("if any of the rules apply")
                                        : tr("if any of the rules apply for"));
    pauseTimerDescText->setText(m_ruleSet->pauseDelayIndex() == 0
                                        ? tr("if none of the rules apply immediately")
                                        : tr("if none of the rules apply"));
}

// Brings the controls in line with uiIsBlocked(). It runs once on loading and again whenever the
// rule set's active field changes.
void BaseRulesViewController::updateBlockedControls()
{
    if (!_outlineView)
        return;
    const bool blocked = uiIsBlocked();
    for (QWidget *control :
         std::initializer_list<QWidget *>{_outlineView, _startTypePopup, _startDelayPopup,
                                          _pauseTypePopup, _addRuleButton, _addCombinationButton})
        control->setEnabled(!blocked);
    // The flat buttons draw no disabled look of their own: they fade while they wait.
    for (QWidget *button :
         {static_cast<QWidget *>(_addRuleButton), static_cast<QWidget *>(_addCombinationButton)}) {
        // The effect is created on the first call and found again on later ones, so after that
        // only its enabled state changes. The button owns it once it is set.
        auto *fade = qobject_cast<QGraphicsOpacityEffect *>(button->graphicsEffect());
        if (!fade) {
            fade = new QGraphicsOpacityEffect(button);
            fade->setOpacity(0.4);
            button->setGraphicsEffect(fade);
        }
        fade->setEnabled(blocked);
    }
    // Kept out of the loop above because this popup has a second condition: it stays disabled for
    // "Don't pause timer" even when editing is allowed.
    _pauseDelayPopup->setEnabled(!blocked && !m_pauseTypeIsNone);
    // An archived task's rule set cannot be switched on here.
    _activeSwitch->setEnabled(m_task && !m_task->archived());
}

void BaseRulesViewController::onPauseTypeUpdated()
{
    updatePauseTypeIsNone();
}

void BaseRulesViewController::onChangeDelayType()
{
    updateDelayTexts();
}

// --- Delegates ----------------------------------------------------------------------------------

void BaseRulesViewController::switchDidChange(LumoSwitch *, bool on)
{
    // Nothing else is updated here; the observation set up in viewDidLoad() sees the new value and
    // refreshes the controls.
    if (m_ruleSet)
        m_ruleSet->setActive(on);
}

void BaseRulesViewController::ruleCellViewDidClickRemove(RuleCellView *row)
{
    // A row without a rule is ignored. The rule is removed through the same path as a combination,
    // which also rebuilds the rows.
    if (row && row->rule())
        removeRuleBase(row->rule());
}

void BaseRulesViewController::ruleCombinationCellViewDidClickRemove(RuleCombinationCellView *row)
{
    if (row && row->ruleCombination())
        removeRuleBase(row->ruleCombination());
}

void BaseRulesViewController::ruleCombinationCellViewDidClickAdd(RuleCombinationCellView *row)
{
    // The row's combination may be null or already deleted; addRuleToCombination() checks for
    // both.
    if (row)
        addRuleToCombination(row->ruleCombination());
}

void BaseRulesViewController::draggingDestinationViewDidReceiveWithUrls(const QList<QUrl> &urls)
{
    // The count is not needed here: addresses that cannot become a rule are passed over without a
    // message, and createRules() refreshes the view for the others.
    createRules(urls);
}
