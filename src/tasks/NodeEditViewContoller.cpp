/*
 * Runs a popover form that edits the name, folder, colour and billing of an existing folder or
 * task. Edits collect in a NodeEditValues object, except that choosing "Not billable" sets the
 * draft node's rate to 0 at once. On save the base calls validateValues() and then applyValues(),
 * where changedValues() compares the values with the node and may ask a modal question before the
 * differences go to updateNode(). Handlers for folder, billing and rate refresh the inheritance
 * banner, and layoutForm() computes the positions by hand from hidden flags and constraint
 * constants.
 */
#include "tasks/NodeEditViewContoller.h"

#include "engine/ColorSetManager.h"
#include "engine/tasks/NodeEditValues.h"
#include "model/CurrencySetting.h"
#include "model/DataProvider.h"
#include "model/Folder.h"
#include "model/HourlyRateChangeOption.h"
#include "model/Node.h"
#include "model/Task.h"
#include "platform/store/Context.h"
#include "tasks/HourlyRateChangeOptionsViewController.h"
#include "ui/Alert.h"
#include "ui/ElidingLabel.h"
#include "ui/KeyPanel.h"
#include "ui/LumoColorPicker.h"
#include "ui/LumoColorPickerItem.h"
#include "ui/LumoFlatButton.h"
#include "ui/NameComboBox.h"
#include "ui/Palette.h"
#include "ui/Popover.h"
#include "ui/SmallFolderIcon.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>

#include <cmath>

namespace {

constexpr int nodeEditMargin = 16;
// How far each level of the folder list is indented.
constexpr int nodePopupIndent = 10;
// Serves both as the stored colour id and as an index into the picker's items, so it depends on
// the order of the base colours.
constexpr int jiraColorId = 18;

// Formats with the default locale, the one rateFieldValue() tries first, so a rate shown in the
// field reads back: 12.5 becomes "12,50" in a German locale.
QString formattedRate(float rate)
{
    return QLocale().toString(double(rate), 'f', 2);
}

// The icon of a folder in the popup: the folder's dot, indented by its level (none at level 0 of
// a list whose deepest level is 0: the dot alone, as the closed button shows it).
QIcon folderIcon(const Folder &folder, bool opened, int level, int maxLevel)
{
    SmallFolderIcon icon;
    icon.resize(13, 12);
    icon.setOpened(opened);
    icon.setColor(folder.color());
    const QImage dot = icon.toImage(2.0);
    // Every icon of one list gets the same width, whatever its own level, so the names line up.
    // With maxLevel 2 it is 33 by 12 points, stored as 66 by 24 pixels, and a level 1 dot starts
    // at x 10.
    QImage image(QSize(maxLevel * nodePopupIndent + 13, 12) * 2,
                 QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so that the drawing below works in points and not in pixels.
    image.setDevicePixelRatio(2.0);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.drawImage(QPointF(level * nodePopupIndent, 0), dot);
    painter.end();
    return QIcon(QPixmap::fromImage(image));
}

} // namespace

NodeEditViewContoller::NodeEditViewContoller(platform::store::ObjectID managedObjectId,
                                             const QString &entityName, Popover *popover,
                                             QWidget *parent)
    : PopoverEditViewController(managedObjectId, entityName, popover, parent),
      m_titleLabel(new QLabel(this)), m_nameField(new QLineEdit(this)),
      m_folderLabel(new QLabel(tr("Folder"), this)), m_folderPopup(new NameComboBox(this)),
      m_colorPicker(new LumoColorPicker(this)), m_colorLabel(new QLabel(tr("Colour"), this)),
      m_notBillableRadio(new QRadioButton(tr("Not billable"), this)),
      m_billableRadio(new QRadioButton(tr("Billable"), this)),
      m_billingInheritedButton(new LumoFlatButton(this)),
      m_rateLabel(new QLabel(tr("Hourly rate"), this)), m_rateField(new QLineEdit(this)),
      m_currencyLabel(new QLabel(this)), m_invalidLabel(new QLabel(this)),
      m_doneButton(new QPushButton(tr("Done"), this))
{
    QFont title = m_titleLabel->font();
    title.setBold(true);
    m_titleLabel->setFont(title);
    // billingRadioSelected() reads this tag back to learn which button was clicked.
    m_notBillableRadio->setProperty("tag", notBillableTag);
    m_billableRadio->setProperty("tag", billableTag);
    m_billingInheritedButton->setMomentary(true);
    m_billingInheritedButton->setState(LumoFlatButton::StateValue::on);
    m_billingInheritedButton->setCornerRadius(4.0);
    m_billingInheritedButton->setBorderWidth(1.0);
    m_invalidLabel->setStyleSheet(QStringLiteral("color: #ff6b61;"));
    m_invalidLabel->setWordWrap(true);
    m_invalidLabel->hide();
    m_doneButton->setDefault(false);
    m_doneButton->setAutoDefault(false);

    // textEdited comes from typing only, so filling the field with setText() in viewDidLoad() does
    // not write to the values.
    connect(m_nameField, &QLineEdit::textEdited, this,
            [this](const QString &text) { values()->setName(text); });
    watchReturn(m_nameField);
    watchReturn(m_rateField);
    // activated is sent for a user's choice only; the setCurrentIndex() calls in
    // populateFolderPopup() therefore leave the parent in the values alone.
    connect(m_folderPopup, &QComboBox::activated, this, [this] { onFolderPopupSelected(); });
    for (QRadioButton *radio : {m_notBillableRadio, m_billableRadio}) {
        // clicked, not toggled: setBillableRadios() calls setChecked() from within this handler's
        // own path, and toggled would bring it back in here.
        connect(radio, &QRadioButton::clicked, this,
                [this, radio] { billingRadioSelected(radio); });
    }
    m_billingInheritedButton->setTargetAction(this, [this](QObject *) { resetInheritedBilling(); });
    connect(m_rateField, &QLineEdit::textEdited, this, [this] { onRateEdited(); });
    connect(m_doneButton, &QPushButton::clicked, this, [this] {
        if (Popover *p = this->popover())
            p->performClose();
    });
    // layoutForm() reads these constraints as plain numbers and flags, so a change to one has to
    // run it again.
    for (LayoutConstraint *c :
         {&m_billableBottom, &m_billableBottomExpanded, &m_billingInheritedTopC})
        c->setOnChange([this] { layoutForm(); });
    setFixedWidth(formWidth);
}

NodeEditViewContoller::~NodeEditViewContoller() = default;

// Unchecked cast: the form must be opened on a Node entity. The result is null once the base has
// released its draft.
Node *NodeEditViewContoller::node() const
{
    return static_cast<Node *>(managedObject());
}

// The first call creates the values through makeValuesObject(); the cast holds only while that
// installs a NodeEditValues.
NodeEditValues *NodeEditViewContoller::values()
{
    return static_cast<NodeEditValues *>(valuesObject());
}

QRadioButton *NodeEditViewContoller::billingRadio(int tag) const
{
    return tag == billableTag       ? m_billableRadio
            : tag == notBillableTag ? m_notBillableRadio
                                    : nullptr;
}

void NodeEditViewContoller::makeValuesObject()
{
    setValuesObject(std::make_unique<NodeEditValues>(*node()));
}

void NodeEditViewContoller::viewDidLoad()
{
    PopoverEditViewController::viewDidLoad();
    m_nameField->setText(values()->name());

    m_colorPicker->setColors(ColorSetManager::shared().baseColors());
    m_colorPicker->reloadItems();
    m_colorPicker->setDelegate(this);

    m_rateField->setToolTip(tr("Change the value to overwrite it"));
    auto *validator = new QDoubleValidator(0.0, 1.0e9, 2, m_rateField);
    validator->setNotation(QDoubleValidator::StandardNotation);
    m_rateField->setValidator(validator);

    populateFolderPopup();
    updateBillingInheritance();

    m_colorPicker->setSelectedIndex(node()->colorId());
    const auto &items = m_colorPicker->itemViews();
    // A colour id below zero or past the last item selects no item, rather than indexing out of
    // range.
    if (node()->colorId() >= 0 && std::size_t(node()->colorId()) < items.size())
        m_colorPicker->selectItem(items[std::size_t(node()->colorId())]);

    // Only a rate set on the node itself becomes text. Otherwise the field stays empty and the
    // parent's rate shows as its placeholder.
    if (node()->hourlyRateIsSet())
        m_rateField->setText(formattedRate(node()->hourlyRate()));

    // This repeats the inheritance check now that the rate field has its text: on the pass above
    // the field was still empty, which counts as not overwritten.
    updateBilling(false);
    showRate(values()->isBillable());

    m_currencyLabel->setText(CurrencySetting::current().symbol);
    m_currencyLabel->adjustSize();
    layoutForm();
}

void NodeEditViewContoller::viewDidAppear()
{
    PopoverEditViewController::viewDidAppear();
    m_nameField->setReadOnly(false);
    m_nameField->setFocus(Qt::OtherFocusReason);
}

// Fetched once and kept, because selectedFolder() turns a popup index back into a position in this
// same list. A fresh list in another order would pick the wrong folder.
const std::vector<FlatNodeStuctureItem> &NodeEditViewContoller::flatNodeStructure()
{
    if (!m_flatNodeStructure)
        m_flatNodeStructure
                = dataProvider().flatNodeStructure(nullptr, 0, false, node()->archived());
    return *m_flatNodeStructure;
}

QString NodeEditViewContoller::popupTitle(const QString &name)
{
    return ElidingLabel::listTitle(name, 30);
}

// Row 0 stands for no parent, so the folder at list position 2 is row 3. This matches
// selectedFolder() only while every item of the list is a folder, since other items get no row.
void NodeEditViewContoller::populateFolderPopup()
{
    m_folderPopup->clear();
    m_folderPopup->addItem(tr("All tasks"));
    const std::vector<FlatNodeStuctureItem> &items = flatNodeStructure();
    if (items.empty()) {
        m_folderPopup->setCurrentIndex(0);
        return;
    }
    // The deepest level has to be known before the first row is added, as it sets the width of all
    // icons.
    int maxLevel = 0;
    for (const FlatNodeStuctureItem &item : items)
        maxLevel = std::max(maxLevel, item.level);
    m_folderPopup->setIconSize(QSize(maxLevel * nodePopupIndent + 13, 12));

    // Single rows can be disabled only through the items of the standard model, which a QComboBox
    // uses by default.
    auto *model = qobject_cast<QStandardItemModel *>(m_folderPopup->model());
    const Folder *currentParent = node()->parent();
    int selected = 0;
    for (const FlatNodeStuctureItem &item : items) {
        if (!item.node || !item.node->isFolder())
            continue;
        const auto *folder = static_cast<const Folder *>(item.node);
        m_folderPopup->addName(folderIcon(*folder, item.hasChildren, item.level, maxLevel),
                               popupTitle(folder->name()), folder->name(),
                               folderIcon(*folder, item.hasChildren, 0, 0));
        const int index = m_folderPopup->count() - 1;
        // Compared by object ID, so the match does not rest on both pointers being the same
        // object. Without a match, row 0 stays selected.
        if (currentParent && folder->objectID() == currentParent->objectID())
            selected = index;
        // A folder can never go into itself or a folder inside it.
        if (folder == node() || folder->isDescendant(node()))
            model->item(index)->setEnabled(false);
    }
    m_folderPopup->setCurrentIndex(selected);
}

// Null means the top level: for row 0, for no selection (-1), and for an index past the list.
Folder *NodeEditViewContoller::selectedFolder()
{
    const int index = m_folderPopup->currentIndex();
    if (index <= 0)
        return nullptr;
    const std::vector<FlatNodeStuctureItem> &items = flatNodeStructure();
    if (std::size_t(index - 1) >= items.size() || !items[std::size_t(index - 1)].node)
        return nullptr;
    // Looked up through the draft's context, so that the parent put into the values belongs to the
    // same context as the edited node.
    platform::store::ManagedObject *object
            = moc().existingObject(items[std::size_t(index - 1)].node->objectID());
    auto *found = static_cast<Node *>(object);
    return found && found->isFolder() ? static_cast<Folder *>(found) : nullptr;
}

// The walk starts with the given node itself, so pass its parent to ask about the folders above
// only. Null gives false.
bool NodeEditViewContoller::folderChainIsBillable(const Node *node) const
{
    for (; node; node = node->parent()) {
        if (node->isBillable())
            return true;
    }
    return false;
}

// One differing folder anywhere up the chain is enough: with 50 typed, a parent at 50 and a
// grandparent at 40 give true. An empty field inherits and so never differs.
bool NodeEditViewContoller::rateDiffersFromChain(const Node *folder) const
{
    if (m_rateField->text().isEmpty())
        return false;
    const float rate = rateFieldValue();
    for (; folder; folder = folder->parent()) {
        if (folder->hourlyRate() != rate)
            return true;
    }
    return false;
}

// Searches depth first and stops at the first task that has a session. The answer decides whether
// confirmBillingChange() has to ask anything.
bool NodeEditViewContoller::nodeHasSessions(const Node *node) const
{
    if (!node)
        return false;
    if (node->isTask())
        return !static_cast<const Task *>(node)->sessions().empty();
    for (const Node *child : node->children()) {
        if (nodeHasSessions(child))
            return true;
    }
    return false;
}

// Hides the banner first, so that it stays hidden for a node without a parent folder or one that
// is not billable. Reads the rate field, so the field must be filled before the overwritten state
// can be right.
void NodeEditViewContoller::updateBillingInheritance()
{
    showInheritedBilling(false, false);
    setBillableRadios(values()->isBillable());
    if (Folder *parent = values()->parentFolder()) {
        showInheritedBilling(folderChainIsBillable(parent), rateDiffersFromChain(parent));
        if (!values()->isBillable())
            showInheritedBilling(false, false);
    }
}

void NodeEditViewContoller::showInheritedBilling(bool visible, bool overwritten)
{
    LumoFlatButton *banner = m_billingInheritedButton;
    banner->setBorderSelectedColor(Palette::paletteSeparator());
    banner->setBackgroundSelectedColor(QColor(Qt::transparent));
    banner->updateBackgroundColors();
    banner->setHidden(!visible);
    // The banner is 19 high, so -19 moves it up by its own height and it takes no room in
    // layoutForm(); when visible it adds 16 + 19 = 35.
    m_billingInheritedTopC.setConstant(visible ? 16.0 : -19.0);
    // The button can be clicked only in this state, because a click resets the rate and there is
    // nothing to reset otherwise.
    if (visible && overwritten) {
        banner->setTitle(QStringLiteral("Billing conditions overwritten \u00b7 Reset"));
        banner->setEnabled(true);
        banner->setTitleSelectedColor(Palette::labelColor());
    } else {
        banner->setTitle(visible ? tr("Billing conditions inherited") : QString());
        banner->setEnabled(false);
        banner->setTitleSelectedColor(Palette::paletteDisabledLabel());
    }
}

// Both calls are needed. Radio buttons with the same parent exclude each other, and Qt ignores
// unchecking the checked one; it goes off when the other is checked.
void NodeEditViewContoller::setBillableRadios(bool billable)
{
    m_billableRadio->setChecked(billable);
    m_notBillableRadio->setChecked(!billable);
}

void NodeEditViewContoller::billingRadioSelected(QAbstractButton *sender)
{
    values()->setIsBillable(sender && sender->property("tag").toInt() == billableTag);
    if (!values()->isBillable()) {
        // Not billable means no rate: the stored rate goes at once, and comes back should the
        // user discard the change.
        if (!m_rateBeforeNotBillable)
            m_rateBeforeNotBillable = node()->hourlyRate();
        // Only the first switch keeps the old rate: from 40, going to not billable, back and again
        // still remembers 40 and not the 0 written here.
        node()->setHourlyRate(0.0f);
    }
    // The banner follows the billable flag as well.
    updateBillingInheritance();
    showRate(values()->isBillable());
}

// Exactly one of the two bottom constraints is active afterwards. The closing layoutForm() is
// needed because hiding the rate row does not trigger a layout by itself.
void NodeEditViewContoller::showRate(bool billable)
{
    m_billableBottomExpanded.setActive(billable);
    m_billableBottom.setActive(!billable);
    m_rateLabel->setHidden(!billable);
    m_rateField->setHidden(!billable);
    m_currencyLabel->setHidden(!billable);
    layoutForm();
}

void NodeEditViewContoller::resetInheritedBilling()
{
    // The banner is changed by hand because clear() sends no textEdited, so onRateEdited() does
    // not run.
    m_billingInheritedButton->setTitle(tr("Billing conditions inherited"));
    m_billingInheritedButton->setEnabled(false);
    m_rateField->clear();
    m_billableRadio->setChecked(true);
    showRate(values()->isBillable());
}

void NodeEditViewContoller::updateBilling(bool /*animated*/)
{
    updateBillingInheritance();
    const Folder *parent = values()->parentFolder();
    // The placeholder shows the rate that comes from the chosen parent, or a formatted 0 at the
    // top level.
    m_rateField->setPlaceholderText(formattedRate(parent ? parent->effectiveHourlyRate() : 0.0f));
}

// Changes the values only; the node itself moves when the form is saved.
void NodeEditViewContoller::onFolderPopupSelected()
{
    values()->setParentFolder(selectedFolder());
    updateBilling(true);
    showRate(values()->isBillable());
}

void NodeEditViewContoller::onRateEdited()
{
    updateBillingInheritance();
    // The warning goes only when name and rate both pass. isHidden() tests the label's own flag
    // and so also works while the window is not on screen.
    if (!m_invalidLabel->isHidden() && validateValues()) {
        m_invalidLabel->hide();
        m_rateField->setStyleSheet(QString());
        m_nameField->setStyleSheet(QString());
        layoutForm();
    }
}

void NodeEditViewContoller::colorPickerDidSelect(std::optional<int> index)
{
    if (!node()->issueId().isEmpty()) {
        // An issue tracker's node keeps its colour, whatever was clicked.
        values()->setColorId(jiraColorId);
        // The picker already shows the user's click, so its selection has to be put back as well
        // as the value.
        m_colorPicker->setSelectedIndex(jiraColorId);
        const auto &items = m_colorPicker->itemViews();
        if (std::size_t(jiraColorId) < items.size())
            m_colorPicker->selectItem(items[jiraColorId]);
        return;
    }
    // Without an index the colour in the values stays as it was.
    if (index)
        values()->setColorId(std::int16_t(*index));
}

// The user's locale has precedence over the C locale: in German "1.234" is 1234, while "12.5",
// badly grouped there, falls through and reads as 12.5. Empty and unreadable text both give 0;
// rateFieldIsReadable() tells them apart.
float NodeEditViewContoller::rateFieldValue() const
{
    const QString text = m_rateField->text().trimmed();
    if (text.isEmpty())
        return 0.0f;
    bool ok = false;
    double value = QLocale().toDouble(text, &ok);
    if (!ok)
        value = QLocale::c().toDouble(text, &ok);
    // QLocale can read "nan" and "inf" as numbers, and NaN would pass both range comparisons,
    // hence the separate test.
    if (!ok || !std::isfinite(value) || value < 0.0 || value > 1.0e9)
        return 0.0f;
    return float(value);
}

// Must accept the same texts as rateFieldValue(), with the same locales and limits; otherwise a
// rate could pass validation and be stored as 0. Empty is accepted, as it can mean an inherited
// rate.
bool NodeEditViewContoller::rateFieldIsReadable() const
{
    const QString text = m_rateField->text().trimmed();
    if (text.isEmpty())
        return true;
    bool ok = false;
    double value = QLocale().toDouble(text, &ok);
    if (!ok)
        value = QLocale::c().toDouble(text, &ok);
    return ok && std::isfinite(value) && value >= 0.0 && value <= 1.0e9;
}

// The rate counts only for a billable node, since its field is hidden otherwise and the user could
// not correct it.
bool NodeEditViewContoller::validateValues()
{
    if (values()->name().trimmed().isEmpty())
        return false;
    return !values()->isBillable() || rateFieldIsReadable();
}

// Shows one problem at a time, the name first: with both wrong, only the name field is marked.
void NodeEditViewContoller::showInvalidValues()
{
    const QString marked = QStringLiteral("border: 1px solid #ff6b61;");
    const bool nameMissing = values()->name().trimmed().isEmpty();
    m_nameField->setStyleSheet(nameMissing ? marked : QString());
    m_rateField->setStyleSheet(nameMissing || rateFieldIsReadable() ? QString() : marked);
    m_invalidLabel->setText(nameMissing ? tr("A name is needed.")
                                        : tr("The hourly rate is not a number."));
    m_invalidLabel->show();
    layoutForm();
}

// More than a getter: it can open the modal question of confirmBillingChange() and write the
// remembered rate back to the node, so call it once per save.
QVariantMap NodeEditViewContoller::changedValues()
{
    m_billingChangeDiscarded = false;
    NodeEditValues *v = values();
    Node *edited = node();
    std::optional<float> rate;
    if (v->isBillable()) {
        // An empty field leaves the rate unset only if the node or a folder above it is billable
        // in the draft; otherwise it becomes an explicit rate of 0.
        if (!(folderChainIsBillable(edited) && m_rateField->text().trimmed().isEmpty()))
            rate = rateFieldValue();
    }
    const bool rateIsSet = rate.has_value();

    QVariantMap result;
    if (v->name() != edited->name())
        result.insert(QStringLiteral("name"), v->name());
    if (v->parentFolder() != edited->parent()) {
        // A move to the top level is recorded as an invalid QVariant under the key, so the key's
        // presence marks the change and not its value.
        result.insert(QStringLiteral("parent"),
                      v->parentFolder() ? QVariant::fromValue(v->parentFolder()) : QVariant());
    }
    if (v->colorId() != edited->colorId())
        result.insert(QStringLiteral("colorId"), QVariant::fromValue<short>(v->colorId()));

    // The set flag is compared too, because the amount alone can hide a change: an unset rate and
    // a typed 0 both give 0.
    const bool billingChanged = edited->hourlyRate() != rate.value_or(0.0f)
            || rateIsSet != edited->hourlyRateIsSet() || v->isBillable() != edited->isBillable();
    if (billingChanged)
        return confirmBillingChange(result, rate, rateIsSet);
    return result;
}

QVariantMap NodeEditViewContoller::confirmBillingChange(QVariantMap values,
                                                        std::optional<float> rate, bool rateIsSet)
{
    Node *edited = node();
    const auto addBilling = [&](const HourlyRateChangeOption &option) {
        // The billable flag goes in even when unchanged, while the rate and its set flag go in
        // only when they differ from the node.
        values.insert(QStringLiteral("isBillable"), this->values()->isBillable());
        if (rateIsSet != edited->hourlyRateIsSet())
            values.insert(QStringLiteral("hourlyRateIsSet"), rateIsSet);
        if (rate.value_or(0.0f) != edited->hourlyRate())
            values.insert(QStringLiteral("hourlyRate"), rate.value_or(0.0f));
        values.insert(QStringLiteral("hourlyRateChangeOption"), QVariant::fromValue(option));
    };
    // Without sessions there is nothing to recalculate, so the change is accepted without a
    // question.
    if (!nodeHasSessions(edited)) {
        addBilling(HourlyRateChangeOption::doNotApply());
        return values;
    }

    // The timer window must stay while the question is up, although it is no longer active.
    KeyPanel *panel = nullptr;
    if (Popover *p = popover(); p && p->positioningView())
        panel = qobject_cast<KeyPanel *>(p->positioningView()->window());
    const bool closed = panel && panel->closesOnKeyResign();
    if (panel)
        panel->setClosesOnKeyResign(false);

    // Declared before the alert, which gets its address as accessory view, so that it is destroyed
    // after the alert.
    HourlyRateChangeOptionsViewController options;
    Alert alert;
    prepareRateQuestion(alert, options, edited->isFolder());
    const int response = alert.runModal(window());
    // Puts the old setting back, but also keeps it on if something switched it on while the
    // question was up.
    if (panel)
        panel->setClosesOnKeyResign(closed || panel->closesOnKeyResign());

    if (response == Alert::firstButtonReturn) {
        addBilling(options.selectedOption());
        return values;
    }
    // The empty map below drops the whole edit: a new name, folder or colour from the same save
    // does not reach updateNode() either.
    m_billingChangeDiscarded = true;
    if (m_rateBeforeNotBillable) {
        edited->setHourlyRate(*m_rateBeforeNotBillable);
        m_rateBeforeNotBillable.reset();
    }
    return {};
}

void NodeEditViewContoller::prepareRateQuestion(Alert &alert,
                                                HourlyRateChangeOptionsViewController &options,
                                                bool isFolder)
{
    options.setIsFolder(isFolder);
    alert.alertStyle = Alert::Style::informational;
    alert.messageText = isFolder ? tr("Update the existing sessions in this folder?")
                                 : tr("Update the existing sessions on this task?");
    alert.accessoryView = &options;
    // OK has to be added first, because the caller takes firstButtonReturn as consent.
    alert.addButton(tr("OK"));
    alert.addButton(tr("Discard changes"));
}

// The comparison, and with it any question to the user, is finished before updateNode() starts. An
// error returned here stops the base's save().
std::optional<platform::ErrorReport> NodeEditViewContoller::applyValues()
{
    return dataProvider().updateNode(node(), changedValues());
}

void NodeEditViewContoller::placeColorRow(int top)
{
    m_colorLabel->setGeometry(nodeEditMargin, top, formWidth - 2 * nodeEditMargin, 14);
    // The picker ends 18 + 42 = 60 below the top, the height layoutMiddleSection() counts for this
    // row.
    m_colorPicker->setGeometry(nodeEditMargin, top + 18, formWidth - 2 * nodeEditMargin, 42);
}

// Returns where the next section starts, 14 below the colour row: a top of 110 gives 184.
int NodeEditViewContoller::layoutMiddleSection(int top)
{
    placeColorRow(top);
    return top + 60 + 14;
}

void NodeEditViewContoller::layoutForm()
{
    const int inner = formWidth - 2 * nodeEditMargin;
    int y = 14;
    m_titleLabel->setGeometry(nodeEditMargin, y, inner, 18);
    y += 26;
    m_nameField->setGeometry(nodeEditMargin, y, inner, 24);
    y += 24 + 10;
    m_folderLabel->setGeometry(nodeEditMargin, y, 60, 24);
    m_folderPopup->setGeometry(nodeEditMargin + 64, y, inner - 64, 24);
    y += 24 + 12;
    y = layoutMiddleSection(y);

    m_notBillableRadio->setGeometry(nodeEditMargin, y, inner / 2, 20);
    m_billableRadio->setGeometry(nodeEditMargin + inner / 2, y, inner / 2, 20);
    y += 20;
    // With the radios at 184, y is 204 here. A hidden banner lands at 185 and y returns to 204; a
    // visible one lands at 220 and y becomes 239.
    const int bannerTop = y + int(std::lround(m_billingInheritedTopC.constant()));
    m_billingInheritedButton->setGeometry(nodeEditMargin, bannerTop, inner, 19);
    y = bannerTop + 19;
    if (m_billableBottomExpanded.isActive()) {
        y += int(std::lround(m_billableBottomExpanded.constant()));
        m_rateLabel->setGeometry(nodeEditMargin, y, 90, 24);
        m_rateField->setGeometry(nodeEditMargin + 94, y, inner - 94 - 26, 24);
        m_currencyLabel->setGeometry(formWidth - nodeEditMargin - 20, y, 20, 24);
        y += 24;
    }
    // The expanded constraint has already added its gap above the rate row, so only the collapsed
    // one counts here.
    y += int(std::lround(m_billableBottom.isActive() ? m_billableBottom.constant() : 0.0)) + 10;
    if (!m_invalidLabel->isHidden()) {
        m_invalidLabel->setGeometry(nodeEditMargin, y, inner, 16);
        y += 20;
    }
    // Sized first, since its width sets the right alignment and its height the end of the form.
    m_doneButton->adjustSize();
    m_doneButton->move(formWidth - nodeEditMargin - m_doneButton->width(), y);
    y += m_doneButton->height() + 14;
    setFixedHeight(y);
    // An open popover has to follow the new height; one not yet visible is left alone.
    if (Popover *p = popover(); p && p->isVisible())
        p->adjustSize();
}
