#pragma once

#include "autotracking/DraggingDestinationView.h"
#include "autotracking/RuleCellViewDelegate.h"
#include "platform/ObservationToken.h"
#include "tasks/ManagedObjectEditViewController.h"
#include "ui/ElidingLabel.h"
#include "ui/LumoSwitchDelegate.h"
#include "ui/RepaintsAfterChange.h"

#include <QList>
#include <QPointer>
#include <QUrl>

#include <optional>
#include <vector>

class LumoDarkButton;
class LumoFlatButton;
class LumoSwitch;
class QComboBox;
class QLabel;
class QScrollArea;
class Rule;
class RuleBase;
class RuleCombination;
class RuleOutlineView;
class RuleSet;
class Task;

// The editor of one task's auto-tracking: its rule set (on or off, how and after which delay
// tracking starts and pauses) and the tree of its rules: single rules and combinations whose
// rules must all hold. It works in a child context of the main context: nothing reaches the
// store until Save, and Cancel throws every edit away. A save the store refuses is shown, and
// the editor stays open with its edits; the window closes only after a save that succeeded.
//
// The tree: every element is either top level (in the rule set's rules, without parent) or a
// rule inside exactly one top-level combination. Orders are positions among siblings from 0;
// the outline shows them sorted by order.
class BaseRulesViewController : public ManagedObjectEditViewController,
                                public LumoSwitchDelegate,
                                public RuleCellViewDelegate,
                                public RuleCombinationCellViewDelegate,
                                public DraggingDestinationViewDelegate
{
    Q_OBJECT
public:
    // Delay choices: the index into the delay table.
    static QStringList delayTitles();

    // The task is looked up in the editor's own context; without a rule set it gets a new one
    // there (start automatically, pause automatically), stored only by a save.
    explicit BaseRulesViewController(Task *task, QWidget *parent = nullptr);
    ~BaseRulesViewController() override;

    Task *task() const { return m_task; }
    RuleSet *ruleSet() const { return m_ruleSet; }
    bool pauseTypeIsNone() const { return m_pauseTypeIsNone; }
    // True when the task is archived or its rule set is off; the rule controls then wait.
    bool uiIsBlocked() const;

    // --- The controls (made with the view) ---
    ElidingLabel *_titleLabel = nullptr;
    RuleOutlineView *_outlineView = nullptr;
    QScrollArea *_outlineScrollArea = nullptr;
    QComboBox *_startTypePopup = nullptr;
    QComboBox *_startDelayPopup = nullptr;
    QComboBox *_pauseTypePopup = nullptr;
    QComboBox *_pauseDelayPopup = nullptr;
    LumoFlatButton *_addRuleButton = nullptr;
    LumoFlatButton *_addCombinationButton = nullptr;
    LumoSwitch *_activeSwitch = nullptr;
    DraggingDestinationView *_draggingView = nullptr;
    QWidget *_emptyView = nullptr;
    QLabel *startTimerDescText = nullptr;
    QLabel *pauseTimerDescText = nullptr;
    LumoDarkButton *_saveButton = nullptr;
    LumoDarkButton *_cancelButton = nullptr;

    // --- Actions ---
    Rule *newRule();
    RuleCombination *newCombination();
    // Saves; the window closes when the store took the rules. False (window and edits kept)
    // when the save was refused.
    bool saveRuleSet();
    // True once a save reached the store: the window's closing then keeps what was saved.
    bool isSaved() const { return m_saved; }
    // Throws the edits away and closes the window.
    void cancelEditing();
    void onPauseTypeUpdated();
    void onChangeDelayType();

    // --- Editing the tree ---
    Rule *addRuleToCombination(RuleCombination *combination);
    void removeRuleBase(RuleBase *element);
    // A rule for a dropped link, added at the top level; none for a link that names nothing a
    // rule can follow (a mail link, a scheme other than http and https).
    Rule *createRule(const QUrl &url);
    // createRule for each link in order; the number of rules made.
    int createRules(const QList<QUrl> &urls);
    void discardChanges();

    // Whether the rule area is still to be painted again after its last change (see
    // updateEmptyState()).
    bool ruleAreaRepaintsPending() const;

    // The top-level elements in the order shown, and a combination's rules in the order shown.
    std::vector<RuleBase *> topLevelElements() const;
    static std::vector<RuleBase *> sortedChildren(const RuleCombination *combination);
    // The address a web-site rule keeps: without a leading "https://" and then a leading "www."
    // (as typed, case and all; "http://" stays). Matching takes addresses either way.
    static QString normalizedWebsiteUrl(const QString &url);

    // --- Delegates ---
    void switchDidChange(LumoSwitch *control, bool on) override;
    void ruleCellViewDidClickRemove(RuleCellView *row) override;
    void ruleCombinationCellViewDidClickRemove(RuleCombinationCellView *row) override;
    void ruleCombinationCellViewDidClickAdd(RuleCombinationCellView *row) override;
    void draggingDestinationViewDidReceiveWithUrls(const QList<QUrl> &urls) override;

signals:
    // The editor is done (saved or cancelled): its window closes.
    void closeRequested();

protected:
    void viewDidLoad() override;
    std::optional<platform::ErrorReport> applyValues() override;
    virtual void updateEmptyState();
    virtual void updatePauseTypeIsNone();
    virtual void updateDelayTexts();
    virtual void updateBlockedControls();
    // Rebuilds the rows from the tree (after a structural change).
    virtual void reloadOutline();
    void clearOutline();
    RuleBase *insertTopLevelRule(const char *entityName);

private:
    void buildView();
    void selectPopups();
    void repaintRuleAreaLater();
    void repaintRuleArea();

    Task *m_task = nullptr;
    RuleSet *m_ruleSet = nullptr;
    bool m_pauseTypeIsNone = false;
    bool m_saved = false;
    platform::ObservationToken m_activeObservation;
    // ms after the rule area's last change
    RepaintsAfterChange m_ruleAreaRepaints{this, {100, 600}, [this] { repaintRuleArea(); }};
};
