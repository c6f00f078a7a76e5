#pragma once

#include "autotracking/RuleCellViewDelegate.h"
#include "platform/ObservationToken.h"
#include "platform/WeakRef.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class LumoFlatButton;
class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class Rule;
class RuleCombination;

// One rule of the rule editor: its on/off box, its kind (application, file, folder, window
// title, web site), the value that kind needs, whether it holds only while its window is in
// focus, and its remove button. Every change goes straight to the rule, an object of the
// editor's own context.
//
// Changing the kind starts the value afresh: the application, path, address and text are
// cleared and the relation goes back to "equals". A stored rule of the kind "application is
// key" shows as an application rule with its window-in-focus box ticked, and becomes one.
class RuleCellView : public QWidget
{
    Q_OBJECT
public:
    // The kinds of the type popup, by their tags; index = tag - 1.
    static constexpr int typeTags[] = {1, 2, 3, 4, 5};
    static constexpr double windowInFocusWidth = 120.0;

    explicit RuleCellView(QWidget *parent = nullptr);
    ~RuleCellView() override;

    Rule *rule() const;
    virtual void setRule(Rule *rule);
    RuleCellViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(RuleCellViewDelegate *delegate) { m_delegate = delegate; }

    // Who picks an application or a path for the row; a file dialog unless a test sets its own.
    // Answers an empty text when the user gave up. setChooser() returns the one it replaces.
    enum class Choice { application, file, folder };
    using Chooser = std::function<QString(QWidget *parent, Choice choice)>;
    static Chooser setChooser(Chooser chooser);

    // --- The controls (made with the row) ---
    QCheckBox *_activationCheckbox = nullptr;
    QComboBox *_typePopupButton = nullptr;
    QWidget *_applicationSelectionContainer = nullptr;
    QWidget *_pathSelectionContainer = nullptr;
    QWidget *_textSelectionContainer = nullptr;
    QWidget *_urlSelectionContainer = nullptr;
    LumoFlatButton *_removeButton = nullptr;
    // The path container's field and chooser (in place of a path control).
    QLineEdit *_pathControl = nullptr;
    QPushButton *_pathChooseButton = nullptr;
    // An application's name and icon, from its desktop entry; a path that is no entry as it is.
    QLineEdit *_applicationField = nullptr;
    QPushButton *_applicationChooseButton = nullptr;
    // The icon in front of the application's name; none where the path is no entry.
    QAction *applicationIconAction() const { return m_applicationIcon; }
    QComboBox *_textRelationPopup = nullptr;
    QLineEdit *_textField = nullptr;
    QComboBox *_urlRelationPopup = nullptr;
    QLineEdit *_urlField = nullptr;
    QCheckBox *_windowFocusCheckBox = nullptr;
    // What the window-in-focus box may take: 0 for web sites, windowInFocusWidth otherwise.
    double windowInFocusConstraintWidth() const { return m_windowInFocusWidth; }

    // The containers in the order application, path, text, URL.
    const std::vector<QWidget *> &containers() const { return m_containers; }

    // The type popup's choice, by index (as the user picks it).
    virtual void onTypeChanged(int popupIndex);
    void removeRule();
    // The path chooser, as its button runs it.
    void choosePath();
    void chooseApplication();

protected:
    virtual void setUpContainers();
    virtual void addRuleObservers();
    virtual void updateTypePopup();
    virtual void updateControls();

private:
    void removeRuleObservers();
    void selectTypeItem();
    void updateValues();
    void showApplication(const QString &path);

    platform::WeakRef<RuleCellViewDelegate> m_delegate;
    Rule *m_rule = nullptr;
    platform::ObservationToken m_typeObservation;
    std::vector<platform::ObservationToken> m_valueObservations;
    bool m_addedObservers = false;
    bool m_updating = false;
    std::vector<QWidget *> m_containers;
    std::map<int, QWidget *> m_typeToContainerMap;
    double m_windowInFocusWidth = windowInFocusWidth;
    QAction *m_applicationIcon = nullptr;
    std::optional<QString> m_shownApplicationPath;
};

// A combination of the rule editor: its on/off box, its title and its add and remove buttons;
// its rules are the rows below it.
class RuleCombinationCellView : public QWidget
{
    Q_OBJECT
public:
    explicit RuleCombinationCellView(QWidget *parent = nullptr);

    RuleCombination *ruleCombination() const { return m_ruleCombination; }
    void setRuleCombination(RuleCombination *combination);
    RuleCombinationCellViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(RuleCombinationCellViewDelegate *delegate) { m_delegate = delegate; }

    QCheckBox *_activationCheckbox = nullptr;
    QWidget *_titleLabel = nullptr;
    LumoFlatButton *_addButton = nullptr;
    LumoFlatButton *_removeButton = nullptr;

    void addRule();
    void removeRule();

private:
    platform::WeakRef<RuleCombinationCellViewDelegate> m_delegate;
    RuleCombination *m_ruleCombination = nullptr;
};
