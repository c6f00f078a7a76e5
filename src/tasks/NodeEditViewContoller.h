#pragma once

#include "model/FlatNodeStuctureItem.h"
#include "tasks/PopoverEditViewController.h"
#include "ui/LayoutConstraint.h"
#include "ui/LumoColorPickerDelegate.h"
#include "ui/NameComboBox.h"

#include <QVariantMap>

#include <optional>
#include <vector>

class Folder;
class LumoColorPicker;
class LumoFlatButton;
class Node;
class NodeEditValues;
class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The popover form of a task or folder: its name, the folder it lives in, its colour and its
// billing (billable or not, and an hourly rate of its own or inherited from its folders). The
// form changes its values only; when the popover closes the base saves, which hands what changed
// to DataProvider::updateNode in the form's child context. A changed billing of a node that
// already has sessions is first confirmed in an alert that asks which sessions take it.
//
// Folders listed for the parent never include the node itself or a folder inside it. A node
// linked to a Jira issue keeps colour 18. The form needs a name; an unreadable rate is refused
// as well: either keeps the popover open with the field marked.
class NodeEditViewContoller : public PopoverEditViewController, public LumoColorPickerDelegate
{
    Q_OBJECT
public:
    static constexpr int notBillableTag = 10;
    static constexpr int billableTag = 11;
    static constexpr int formWidth = 300;

    NodeEditViewContoller(platform::store::ObjectID managedObjectId, const QString &entityName,
                          Popover *popover, QWidget *parent = nullptr);
    ~NodeEditViewContoller() override;

    Node *node() const;
    NodeEditValues *values();

    QLabel *titleLabel() const { return m_titleLabel; }
    QLineEdit *nameField() const { return m_nameField; }
    QComboBox *folderPopup() const { return m_folderPopup; }
    LumoColorPicker *colorPicker() const { return m_colorPicker; }
    QLabel *colorLabel() const { return m_colorLabel; }
    QLabel *rateLabel() const { return m_rateLabel; }
    QLineEdit *rateField() const { return m_rateField; }
    LumoFlatButton *billingInheritedButton() const { return m_billingInheritedButton; }
    QLabel *currencyLabel() const { return m_currencyLabel; }
    QLabel *invalidValuesLabel() const { return m_invalidLabel; }
    QRadioButton *billingRadio(int tag) const;
    QPushButton *doneButton() const { return m_doneButton; }
    LayoutConstraint &billableBottom() { return m_billableBottom; }
    LayoutConstraint &billableBottomExpanded() { return m_billableBottomExpanded; }
    LayoutConstraint &billingInheritedTopC() { return m_billingInheritedTopC; }

    // The folders the popup lists, computed once.
    const std::vector<FlatNodeStuctureItem> &flatNodeStructure();

    virtual void populateFolderPopup();
    virtual Folder *selectedFolder();
    virtual void updateBillingInheritance();
    virtual void showInheritedBilling(bool visible, bool overwritten);
    virtual void setBillableRadios(bool billable);
    virtual void billingRadioSelected(QAbstractButton *sender);
    virtual void showRate(bool billable);
    virtual bool folderChainIsBillable(const Node *node) const;
    virtual bool rateDiffersFromChain(const Node *folder) const;
    virtual void resetInheritedBilling();
    virtual void updateBilling(bool animated);
    // The values that differ from the node, for DataProvider::updateNode; may ask about
    // existing sessions first.
    virtual QVariantMap changedValues();
    virtual bool nodeHasSessions(const Node *node) const;
    // Whether the last changedValues() was answered "Discard changes".
    bool billingChangeDiscarded() const { return m_billingChangeDiscarded; }
    void colorPickerDidSelect(std::optional<int> index) override;

    bool validateValues() override;
    void showInvalidValues() override;

    // The question a changed billing asks of a node with sessions, with `options` as its form.
    static void prepareRateQuestion(class Alert &alert,
                                    class HourlyRateChangeOptionsViewController &options,
                                    bool isFolder);
    // The popup title of a folder name: 31 characters or more are cut to 30 and "…" (see
    // ElidingLabel::listTitle).
    static QString popupTitle(const QString &name);
    // The rate field's number (0 when empty or unreadable), and whether its text reads as one.
    float rateFieldValue() const;
    bool rateFieldIsReadable() const;

protected:
    void makeValuesObject() override;
    std::optional<platform::ErrorReport> applyValues() override;
    void viewDidLoad() override;
    void viewDidAppear() override;
    QVariantMap confirmBillingChange(QVariantMap values, std::optional<float> rate, bool rateIsSet);
    // Places the form's parts from top to bottom and sizes the form.
    void layoutForm();
    // The part between the folder row and the billing, from `top`; returns where the billing
    // starts. The node editor shows the colour row there.
    virtual int layoutMiddleSection(int top);
    void placeColorRow(int top);

private:
    void onFolderPopupSelected();
    void onRateEdited();

    QLabel *m_titleLabel;
    QLineEdit *m_nameField;
    QLabel *m_folderLabel;
    NameComboBox *m_folderPopup;
    LumoColorPicker *m_colorPicker;
    QLabel *m_colorLabel;
    QRadioButton *m_notBillableRadio;
    QRadioButton *m_billableRadio;
    LumoFlatButton *m_billingInheritedButton;
    QLabel *m_rateLabel;
    QLineEdit *m_rateField;
    QLabel *m_currencyLabel;
    QLabel *m_invalidLabel;
    QPushButton *m_doneButton;
    LayoutConstraint m_billableBottom{2.0, false};
    LayoutConstraint m_billableBottomExpanded{12.0, true};
    LayoutConstraint m_billingInheritedTopC{-19.0};
    std::optional<std::vector<FlatNodeStuctureItem>> m_flatNodeStructure;
    // The stored rate before "not billable" set it to 0, for "Discard changes".
    std::optional<float> m_rateBeforeNotBillable;
    bool m_billingChangeDiscarded = false;
};
