#include "autotracking/RuleCellView.h"

#include "model/Rule.h"
#include "model/RuleCombination.h"
#include "platform/DesktopEntry.h"
#include "platform/Observation.h"
#include "ui/LumoDarkButton.h"
#include "ui/Palette.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

namespace {

constexpr int ruleRowHeight = 34;
constexpr int typePopupWidth = 120;
constexpr int relationPopupWidth = 104;
constexpr int removeButtonSize = 20;

RuleCellView::Chooser &installedChooser()
{
    static RuleCellView::Chooser chooser;
    return chooser;
}

QString chooseWithDialog(QWidget *parent, RuleCellView::Choice choice)
{
    switch (choice) {
    case RuleCellView::Choice::folder:
        return QFileDialog::getExistingDirectory(parent, RuleCellView::tr("Choose Folder"));
    case RuleCellView::Choice::file:
        return QFileDialog::getOpenFileName(parent, RuleCellView::tr("Choose File"));
    case RuleCellView::Choice::application:
        // Applications are their desktop entries; a program file will do as well.
        return QFileDialog::getOpenFileName(
                parent, RuleCellView::tr("Choose Application"),
                QStringLiteral("/usr/share/applications"),
                RuleCellView::tr("Applications (*.desktop);;All files (*)"));
    }
    return {};
}

QString choose(QWidget *parent, RuleCellView::Choice choice)
{
    if (installedChooser())
        return installedChooser()(parent, choice);
    return chooseWithDialog(parent, choice);
}

void fillRelations(QComboBox *popup)
{
    // In the order of the relation values.
    popup->addItem(RuleCellView::tr("equals"));
    popup->addItem(RuleCellView::tr("contains"));
    popup->addItem(RuleCellView::tr("begins with"));
    popup->addItem(RuleCellView::tr("ends with"));
}

QWidget *container(QWidget *parent, std::initializer_list<QWidget *> widgets)
{
    auto *box = new QWidget(parent);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    for (QWidget *widget : widgets) {
        widget->setParent(box);
        layout->addWidget(widget, qobject_cast<QLineEdit *>(widget) ? 1 : 0);
    }
    return box;
}

LumoDarkButton *smallButton(QWidget *parent, const QString &title, const QString &name)
{
    auto *button = new LumoDarkButton(parent);
    button->awakeFromNib();
    button->setTitle(title);
    button->setObjectName(name);
    button->setFixedSize(removeButtonSize, removeButtonSize);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

RuleCellView::Chooser RuleCellView::setChooser(Chooser chooser)
{
    return std::exchange(installedChooser(), std::move(chooser));
}

RuleCellView::RuleCellView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RuleCell"));
    setFixedHeight(ruleRowHeight);
    _activationCheckbox = new QCheckBox(this);
    _activationCheckbox->setToolTip(tr("The rule counts only while it is on"));
    _typePopupButton = new QComboBox(this);
    _typePopupButton->setFixedWidth(typePopupWidth);
    const QString typeTitles[]
            = {tr("Application"), tr("File"), tr("Folder"), tr("Window Title"), tr("Website")};
    for (int index = 0; index < 5; ++index)
        _typePopupButton->addItem(typeTitles[index], typeTags[index]);

    _applicationField = new QLineEdit;
    _applicationField->setPlaceholderText(tr("Choose application..."));
    _applicationChooseButton = new QPushButton(tr("Choose…"));
    _pathControl = new QLineEdit;
    _pathChooseButton = new QPushButton(tr("Choose…"));
    _textRelationPopup = new QComboBox;
    _textRelationPopup->setFixedWidth(relationPopupWidth);
    fillRelations(_textRelationPopup);
    _textField = new QLineEdit;
    _textField->setPlaceholderText(tr("Window title"));
    _urlRelationPopup = new QComboBox;
    _urlRelationPopup->setFixedWidth(relationPopupWidth);
    fillRelations(_urlRelationPopup);
    _urlField = new QLineEdit;
    _urlField->setPlaceholderText(tr("example.com"));
    _applicationSelectionContainer = container(this, {_applicationField, _applicationChooseButton});
    _pathSelectionContainer = container(this, {_pathControl, _pathChooseButton});
    _textSelectionContainer = container(this, {_textRelationPopup, _textField});
    _urlSelectionContainer = container(this, {_urlRelationPopup, _urlField});

    _windowFocusCheckBox = new QCheckBox(tr("Window in focus"), this);
    _windowFocusCheckBox->setFixedWidth(int(windowInFocusWidth));
    _removeButton = smallButton(this, QStringLiteral("−"), QStringLiteral("RemoveRuleButton"));
    _removeButton->setToolTip(tr("Remove the rule"));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(8);
    layout->addWidget(_activationCheckbox);
    layout->addWidget(_typePopupButton);
    for (QWidget *box : {_applicationSelectionContainer, _pathSelectionContainer,
                         _textSelectionContainer, _urlSelectionContainer})
        layout->addWidget(box, 1);
    layout->addWidget(_windowFocusCheckBox);
    layout->addWidget(_removeButton);
    setUpContainers();

    connect(_typePopupButton, &QComboBox::activated, this,
            [this](int index) { onTypeChanged(index); });
    connect(_removeButton, &QAbstractButton::clicked, this, [this] { removeRule(); });
    connect(_pathChooseButton, &QAbstractButton::clicked, this, [this] { choosePath(); });
    connect(_applicationChooseButton, &QAbstractButton::clicked, this,
            [this] { chooseApplication(); });
    // The values go to the rule as they are typed and picked.
    connect(_activationCheckbox, &QCheckBox::toggled, this, [this](bool on) {
        if (Rule *r = rule(); r && !m_updating)
            r->setActive(on);
    });
    connect(_windowFocusCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        if (Rule *r = rule(); r && !m_updating)
            r->setWindowInFocus(on);
    });
    connect(_applicationField, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (Rule *r = rule())
            r->setApplicationPath(text);
    });
    connect(_pathControl, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (Rule *r = rule())
            r->setFilePath(text);
    });
    connect(_textField, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (Rule *r = rule())
            r->setText(text);
    });
    connect(_urlField, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (Rule *r = rule())
            r->setWebsiteUrl(text);
    });
    for (QComboBox *relation : {_textRelationPopup, _urlRelationPopup}) {
        connect(relation, &QComboBox::activated, this, [this](int index) {
            if (Rule *r = rule())
                r->setRelationValue(std::int16_t(index));
            updateValues();
        });
    }
}

RuleCellView::~RuleCellView()
{
    removeRuleObservers();
}

Rule *RuleCellView::rule() const
{
    return m_rule && !m_rule->isDeleted() ? m_rule : nullptr;
}

void RuleCellView::setUpContainers()
{
    m_containers = {_applicationSelectionContainer, _pathSelectionContainer,
                    _textSelectionContainer, _urlSelectionContainer};
    m_typeToContainerMap
            = {{0, _applicationSelectionContainer}, {1, _applicationSelectionContainer},
               {2, _pathSelectionContainer},        {3, _pathSelectionContainer},
               {4, _textSelectionContainer},        {5, _urlSelectionContainer}};
}

void RuleCellView::setRule(Rule *newRule)
{
    removeRuleObservers();
    m_rule = newRule;
    addRuleObservers();
    updateTypePopup();
}

void RuleCellView::addRuleObservers()
{
    if (m_addedObservers || !rule())
        return;
    m_addedObservers = true;
    m_typeObservation
            = platform::observe(*m_rule, "typeValue", [this](const platform::ObservedChange &) {
                  selectTypeItem();
                  updateControls();
              });
    // The row shows the rule's values also when they change elsewhere (a drop, a chooser).
    for (const char *key : {"active", "windowInFocus", "applicationPath", "filePath", "text",
                            "websiteUrl", "relationValue"}) {
        m_valueObservations.push_back(platform::observe(
                *m_rule, key, [this](const platform::ObservedChange &) { updateValues(); }));
    }
}

void RuleCellView::selectTypeItem()
{
    Rule *r = rule();
    if (!r)
        return;
    const int type = r->typeValue();
    if (type == 0 || type == 1)
        _typePopupButton->setCurrentIndex(0);
    else if (type >= 2 && type <= 5)
        _typePopupButton->setCurrentIndex(type - 1);
}

void RuleCellView::removeRuleObservers()
{
    if (!m_addedObservers)
        return;
    m_addedObservers = false;
    m_typeObservation.reset();
    m_valueObservations.clear();
}

void RuleCellView::onTypeChanged(int popupIndex)
{
    Rule *r = rule();
    if (!r || popupIndex < 0 || popupIndex >= 5)
        return;
    static constexpr std::int16_t typeForTag[] = {0, 0, 2, 3, 4, 5};
    const int tag = _typePopupButton->itemData(popupIndex).toInt();
    if (tag >= 1 && tag <= 5)
        r->setTypeValue(typeForTag[tag]);
    // A new kind starts with a fresh value, also when the same kind was picked again.
    r->setApplicationPath(QString());
    r->setFilePath(QString());
    r->setWebsiteUrl(QString());
    r->setText(QString());
    r->setRelationValue(0);
    updateControls();
}

void RuleCellView::updateTypePopup()
{
    Rule *r = rule();
    if (!r)
        return;
    switch (r->typeValue()) {
    case 1:
        // "Application is key" is an application rule tied to the window in focus.
        r->setTypeValue(0);
        r->setWindowInFocus(true);
        _typePopupButton->setCurrentIndex(0);
        break;
    case 0:
        _typePopupButton->setCurrentIndex(0);
        break;
    case 2:
    case 3:
    case 4:
    case 5:
        _typePopupButton->setCurrentIndex(r->typeValue() - 1);
        break;
    default:
        break;
    }
    updateControls();
}

void RuleCellView::updateControls()
{
    Rule *r = rule();
    if (!r)
        return;
    const int type = r->typeValue();
    if (type == 3)
        _pathControl->setPlaceholderText(tr("Choose folder..."));
    else if (type == 2)
        _pathControl->setPlaceholderText(tr("Choose file..."));
    _windowFocusCheckBox->setVisible(type != 5);
    m_windowInFocusWidth = type == 5 ? 0.0 : windowInFocusWidth;
    _windowFocusCheckBox->setFixedWidth(int(m_windowInFocusWidth));
    if (const auto it = m_typeToContainerMap.find(type); it != m_typeToContainerMap.end()) {
        for (QWidget *box : m_containers)
            box->setVisible(box == it->second);
    }
    updateValues();
}

void RuleCellView::updateValues()
{
    Rule *r = rule();
    if (!r)
        return;
    m_updating = true;
    _activationCheckbox->setChecked(r->active());
    _windowFocusCheckBox->setChecked(r->windowInFocus());
    // Plain fields: a title or an address is never read as markup.
    const auto show = [](QLineEdit *field, const QString &text) {
        if (field->text() != text) {
            field->setText(text);
            // The start of a long path or address, where it tells most.
            if (!field->hasFocus())
                field->setCursorPosition(0);
        }
    };
    showApplication(r->applicationPath());
    show(_pathControl, r->filePath());
    show(_textField, r->text());
    show(_urlField, r->websiteUrl());
    const int relation
            = r->relationValue() >= 0 && r->relationValue() <= 3 ? r->relationValue() : 0;
    _textRelationPopup->setCurrentIndex(relation);
    _urlRelationPopup->setCurrentIndex(relation);
    m_updating = false;
}

void RuleCellView::showApplication(const QString &path)
{
    // The entry is read once per path, not at every change of the rule's other values.
    if (m_shownApplicationPath == path)
        return;
    m_shownApplicationPath = path;
    std::optional<platform::DesktopEntry> entry;
    if (path.endsWith(QStringLiteral(".desktop")))
        entry = platform::DesktopEntry::read(path);
    if (entry && entry->name().isEmpty())
        entry.reset();
    delete m_applicationIcon;
    m_applicationIcon = nullptr;
    if (entry && !entry->icon().isEmpty()) {
        const QIcon icon = QDir::isAbsolutePath(entry->icon()) ? QIcon(entry->icon())
                                                               : QIcon::fromTheme(entry->icon());
        if (!icon.isNull())
            m_applicationIcon = _applicationField->addAction(icon, QLineEdit::LeadingPosition);
    }
    // A named application is changed through Choose…; a typed path stays typed.
    _applicationField->setReadOnly(entry.has_value());
    _applicationField->setToolTip(entry ? path : QString());
    const QString shown = entry ? entry->name() : path;
    if (_applicationField->text() != shown) {
        _applicationField->setText(shown);
        if (!_applicationField->hasFocus())
            _applicationField->setCursorPosition(0);
    }
}

void RuleCellView::removeRule()
{
    if (RuleCellViewDelegate *d = delegate())
        d->ruleCellViewDidClickRemove(this);
}

void RuleCellView::choosePath()
{
    Rule *r = rule();
    if (!r)
        return;
    const QString path = choose(window(), r->typeValue() == 3 ? Choice::folder : Choice::file);
    if (path.isEmpty() || !rule())
        return;
    r->setFilePath(QDir::cleanPath(path));
    updateValues();
}

void RuleCellView::chooseApplication()
{
    Rule *r = rule();
    if (!r)
        return;
    const QString path = choose(window(), Choice::application);
    if (path.isEmpty() || !rule())
        return;
    r->setApplicationPath(QDir::cleanPath(path));
    updateValues();
}

// --- Combination row --------------------------------------------------------------------------

RuleCombinationCellView::RuleCombinationCellView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RuleCombination"));
    setFixedHeight(ruleRowHeight);
    _activationCheckbox = new QCheckBox(this);
    _activationCheckbox->setToolTip(tr("The combination counts only while it is on"));
    auto *title = new QLabel(tr("All of these rules apply"), this);
    title->setTextFormat(Qt::PlainText);
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, Palette::paletteSecondaryLabel());
    title->setPalette(palette);
    _titleLabel = title;
    _addButton = smallButton(this, QStringLiteral("+"), QStringLiteral("AddToCombinationButton"));
    _addButton->setToolTip(tr("Add a rule to the combination"));
    _removeButton
            = smallButton(this, QStringLiteral("−"), QStringLiteral("RemoveCombinationButton"));
    _removeButton->setToolTip(tr("Remove the combination and its rules"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(8);
    layout->addWidget(_activationCheckbox);
    layout->addWidget(title, 1);
    layout->addWidget(_addButton);
    layout->addWidget(_removeButton);
    connect(_addButton, &QAbstractButton::clicked, this, [this] { addRule(); });
    connect(_removeButton, &QAbstractButton::clicked, this, [this] { removeRule(); });
    connect(_activationCheckbox, &QCheckBox::toggled, this, [this](bool on) {
        if (m_ruleCombination && !m_ruleCombination->isDeleted())
            m_ruleCombination->setActive(on);
    });
}

void RuleCombinationCellView::setRuleCombination(RuleCombination *combination)
{
    m_ruleCombination = combination;
    const QSignalBlocker blocker(_activationCheckbox);
    _activationCheckbox->setChecked(combination && combination->active());
}

void RuleCombinationCellView::addRule()
{
    if (RuleCombinationCellViewDelegate *d = delegate())
        d->ruleCombinationCellViewDidClickAdd(this);
}

void RuleCombinationCellView::removeRule()
{
    if (RuleCombinationCellViewDelegate *d = delegate())
        d->ruleCombinationCellViewDidClickRemove(this);
}
