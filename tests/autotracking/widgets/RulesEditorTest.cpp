// The rule editor on a real store: its tree edits, drops and save, and the rules window around
// it, with the auto-tracking monitor (on a fake activity source) following what is saved.
#include "autotracking/MonitorFixture.h"

#include "autotracking/ATRulesViewController.h"
#include "autotracking/ATRulesWindowController.h"
#include "autotracking/DraggingDestinationView.h"
#include "autotracking/RuleCellView.h"
#include "autotracking/RuleOutlineView.h"
#include "autotracking/RuleSetBlockingViewController.h"
#include "engine/autotracking/AutoTrackingSwitch.h"
#include "model/RuleCombination.h"
#include "platform/ErrorPresentation.h"
#include "platform/store/FailingVfs.h"
#include "support/ScopedHook.h"
#include "ui/LumoDarkButton.h"
#include "ui/LumoSwitch.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPaintEvent>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace autotracking::test;
using namespace Qt::StringLiterals;
using tikora::test::ScopedHook;

namespace {

struct Closes : ATRulesWindowControllerDelegate
{
    std::vector<ATRulesWindowController *> closed;
    void rulesWindowControllerWillClose(ATRulesWindowController *controller) override
    {
        closed.push_back(controller);
    }
};

class RulesEditor : public MonitorFixture
{
protected:
    void SetUp() override
    {
        MonitorFixture::SetUp();
        AutoTrackingSwitch::installTrustCheck([] { return true; });
        AutoTrackingSwitch::installDocumentsCheck([] { return true; });
    }

    void TearDown() override
    {
        // Editors work in child contexts of the store's main context: they go first.
        editor.reset();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AutoTrackingSwitch::installTrustCheck({});
        AutoTrackingSwitch::installDocumentsCheck({});
        storetest::FailingVfs::failWrites = false;
        storetest::FailingVfs::setDefault(false);
        MonitorFixture::TearDown();
    }

    ATRulesViewController &open(Task *task)
    {
        editor = std::make_unique<ATRulesViewController>(task);
        editor->loadView();
        return *editor;
    }

    // The editor's rule with `text`, as a window-title rule.
    static Rule *titleRule(Rule *rule, const char *text)
    {
        rule->setTypeValue(std::int16_t(RuleType::windowTitle));
        rule->setText(QString::fromUtf8(text));
        return rule;
    }

    static std::vector<int> orders(const std::vector<RuleBase *> &elements)
    {
        std::vector<int> result;
        for (RuleBase *element : elements)
            result.push_back(element->order());
        return result;
    }

    std::unique_ptr<ATRulesViewController> editor;
    std::unique_ptr<ATRulesWindowController> window;
    QStringList presented;
    const ScopedHook<platform::ErrorPresenter> presenter{
            &platform::setErrorPresenter,
            [this](const platform::ErrorReport &e) { presented << e.localizedDescription; }};
};

} // namespace

TEST_F(RulesEditor, EditsTheTreeInItsOwnContextUntilSaved)
{
    Task *task = makeTask("Report");
    save();
    ATRulesViewController &e = open(task);
    ASSERT_TRUE(e.ruleSet());
    EXPECT_EQ(e.ruleSet()->startTypeIndex(), std::int16_t(RuleStartType::startAutomatically));
    EXPECT_EQ(e.ruleSet()->pauseTypeIndex(), std::int16_t(RulePauseType::pauseAutomatically));
    EXPECT_EQ(task->ruleSet(), nullptr) << "made in the editor's context only";
    EXPECT_EQ(e.title(), u"Auto-tracking Rules for “Report”"_s);
    // The label's name isolated (first strong isolate … pop), so that an Arabic or Hebrew one
    // keeps its direction inside the sentence.
    EXPECT_EQ(e._titleLabel->text(), u"Auto-tracking Rules for “\u2068Report\u2069”"_s);

    // Empty: the drop area's dashed border and the empty view.
    EXPECT_TRUE(e._draggingView->placeholderBorderIsVisible());
    EXPECT_TRUE(e._emptyView->isVisibleTo(&e));
    EXPECT_FALSE(e._outlineScrollArea->isVisibleTo(&e));

    Rule *first = e.newRule();
    EXPECT_FALSE(e._draggingView->placeholderBorderIsVisible());
    EXPECT_TRUE(e._outlineScrollArea->isVisibleTo(&e));
    Rule *second = e.newRule();
    e.newRule();
    EXPECT_EQ(orders(e.topLevelElements()), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(e.newRule()->order(), 3);
    e.removeRuleBase(second);
    // The count, not the largest order: equal orders can come of it.
    EXPECT_EQ(e.newRule()->order(), 3);

    RuleCombination *combination = e.newCombination();
    Rule *inside = e.addRuleToCombination(combination);
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->order(), 0);
    EXPECT_EQ(inside->parent(), combination);
    EXPECT_EQ(inside->set(), nullptr) << "a combination's rule is not in the set's rules";
    EXPECT_EQ(e.addRuleToCombination(combination)->order(), 1);
    EXPECT_EQ(e.ruleSet()->rules().size(), 5u);
    ASSERT_TRUE(e._outlineView->viewFor(inside));
    EXPECT_EQ(e._outlineView->rows().size(), 7u) << "five top-level rows and two rules inside";

    // A combination goes with its rules.
    e.removeRuleBase(combination);
    EXPECT_TRUE(inside->isDeleted());
    EXPECT_EQ(e.ruleSet()->rules().size(), 4u);

    // Nothing of it reached the main context; cancel leaves the store as it was.
    EXPECT_EQ(task->ruleSet(), nullptr);
    e.discardChanges();
    EXPECT_EQ(task->ruleSet(), nullptr);
    EXPECT_FALSE(context().hasChanges());
    (void)first;
}

TEST_F(RulesEditor, RowsConvertAndClearTheirRules)
{
    Task *task = makeTask("Report");
    auto *set = context().insert<RuleSet>();
    set->setTask(task);
    auto *stored = context().insert<Rule>();
    stored->setTypeValue(std::int16_t(RuleType::applicationIsKey));
    stored->setApplicationPath(u"/usr/share/applications/org.example.Editor.desktop"_s);
    stored->setSet(set);
    save();

    ATRulesViewController &e = open(task);
    auto *row = qobject_cast<RuleCellView *>(e._outlineView->rows().at(0).view);
    ASSERT_TRUE(row);
    Rule *rule = row->rule();
    // "Application is key" shows, and becomes, an application rule tied to the window in focus.
    EXPECT_EQ(rule->typeValue(), 0);
    EXPECT_TRUE(rule->windowInFocus());
    EXPECT_EQ(row->_typePopupButton->currentIndex(), 0);
    EXPECT_TRUE(row->_windowFocusCheckBox->isChecked());
    EXPECT_EQ(stored->typeValue(), std::int16_t(RuleType::applicationIsKey)) << "not saved";

    struct Case
    {
        int popupIndex;
        int type;
        QWidget *RuleCellView::*container;
        double focusWidth;
    };
    const Case cases[] = {
            {4, 5, &RuleCellView::_urlSelectionContainer, 0.0},
            {3, 4, &RuleCellView::_textSelectionContainer, 120.0},
            {2, 3, &RuleCellView::_pathSelectionContainer, 120.0},
            {1, 2, &RuleCellView::_pathSelectionContainer, 120.0},
            {0, 0, &RuleCellView::_applicationSelectionContainer, 120.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.popupIndex);
        rule->setText(u"typed"_s);
        rule->setWebsiteUrl(u"example.com"_s);
        rule->setFilePath(u"/tmp/a"_s);
        rule->setRelationValue(2);
        row->onTypeChanged(c.popupIndex);
        EXPECT_EQ(rule->typeValue(), c.type);
        EXPECT_TRUE(rule->text().isEmpty() && rule->websiteUrl().isEmpty()
                    && rule->filePath().isEmpty() && rule->applicationPath().isEmpty());
        EXPECT_EQ(rule->relationValue(), 0);
        EXPECT_TRUE(rule->windowInFocus()) << "kept";
        for (QWidget *box : row->containers())
            EXPECT_EQ(box->isVisibleTo(row), box == row->*c.container);
        EXPECT_EQ(row->windowInFocusConstraintWidth(), c.focusWidth);
        EXPECT_EQ(row->_windowFocusCheckBox->isVisibleTo(row), c.focusWidth > 0);
    }
    row->onTypeChanged(1);
    EXPECT_EQ(row->_pathControl->placeholderText(), u"Choose file..."_s);
    row->onTypeChanged(2);
    EXPECT_EQ(row->_pathControl->placeholderText(), u"Choose folder..."_s);

    // Titles and addresses are shown as they are, never as markup.
    row->onTypeChanged(3);
    row->_textField->setText(u"<b>Report</b>"_s);
    emit row->_textField->textEdited(row->_textField->text());
    EXPECT_EQ(rule->text(), u"<b>Report</b>"_s);
}

// An application rule names its application with the entry's icon, not the entry's file; a
// path that is no desktop entry stays as it was typed.
TEST_F(RulesEditor, AnApplicationRuleShowsTheApplicationsNameAndIcon)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString iconPath = folder.filePath(u"editor.png"_s);
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(iconPath));
    const QString entryPath = folder.filePath(u"org.example.Editor.desktop"_s);
    QFile entry(entryPath);
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Text Editor\n"
                               "Exec=/usr/bin/editor %F\nIcon=%1\n")
                        .arg(iconPath)
                        .toUtf8());
    entry.close();

    Task *task = makeTask("Report");
    auto *set = context().insert<RuleSet>();
    set->setTask(task);
    auto *stored = context().insert<Rule>();
    stored->setTypeValue(std::int16_t(RuleType::applicationLaunched));
    stored->setApplicationPath(u"/usr/local/bin/typed-program"_s);
    stored->setSet(set);
    save();

    ATRulesViewController &e = open(task);
    auto *row = qobject_cast<RuleCellView *>(e._outlineView->rows().at(0).view);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->_applicationField->text(), u"/usr/local/bin/typed-program"_s);
    EXPECT_FALSE(row->_applicationField->isReadOnly());
    EXPECT_EQ(row->applicationIconAction(), nullptr);

    {
        const ScopedHook chooser(&RuleCellView::setChooser,
                                 [&](QWidget *, RuleCellView::Choice) { return entryPath; });
        row->chooseApplication();
    }
    EXPECT_EQ(row->rule()->applicationPath(), entryPath) << "the rule keeps the entry's path";
    EXPECT_EQ(row->_applicationField->text(), u"Text Editor"_s);
    EXPECT_EQ(row->_applicationField->toolTip(), entryPath);
    ASSERT_NE(row->applicationIconAction(), nullptr);
    EXPECT_FALSE(row->applicationIconAction()->icon().isNull());
}

TEST_F(RulesEditor, DropsRenumberTheListTheyChange)
{
    Task *task = makeTask("Report");
    save();
    struct Case
    {
        const char *what;
        int dragged; // index into the top-level rules a, b, c, d (orders 0..3), or 10 + the
                     // index into the combination's rules x, y, z (orders 0..2)
        int target;  // -1: top level, else onto or into the combination
        int childIndex;
        std::vector<int> topOrders;         // a, b, c, d, then the combination
        std::vector<int> combinationOrders; // x, y, z
        bool accepted = true;
    };
    const Case cases[] = {
            {"first to index 3 among four", 0, -1, 3, {2, 0, 1, 3, 4}, {0, 1, 2}},
            {"last to index 1", 3, -1, 1, {0, 2, 3, 1, 4}, {0, 1, 2}},
            {"onto the combination", 1, 0, -1, {0, 1, 2, 3}, {0, 1, 2, 3}},
            {"into the combination at 1", 1, 0, 1, {0, 1, 2, 3}, {0, 1, 2, 3}},
            {"out of the combination to 2", 10, -1, 2, {0, 1, 3, 4, 5}, {0, 1}},
            {"within the combination", 12, 0, 0, {0, 1, 2, 3, 4}, {1, 2, 0}},
            {"onto a rule", 0, 1, -1, {0, 1, 2, 3, 4}, {0, 1, 2}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ATRulesViewController &e = open(task);
        std::vector<RuleBase *> top;
        for (int i = 0; i < 4; ++i)
            top.push_back(e.newRule());
        RuleCombination *combination = e.newCombination();
        std::vector<RuleBase *> inside;
        for (int i = 0; i < 3; ++i)
            inside.push_back(e.addRuleToCombination(combination));
        RuleBase *dragged = c.dragged >= 10 ? inside[std::size_t(c.dragged - 10)]
                                            : top[std::size_t(c.dragged)];
        RuleBase *target = c.target < 0 ? nullptr
                : c.target == 0         ? static_cast<RuleBase *>(combination)
                                        : top[1];
        ASSERT_TRUE(e.beginRuleDrag({dragged}));
        EXPECT_EQ(e.validateRuleDrop(target, c.childIndex), c.accepted);
        EXPECT_EQ(e.acceptRuleDrop(target, c.childIndex), c.accepted);
        e.endRuleDrag();

        std::vector<RuleBase *> expectedTop = top;
        expectedTop.push_back(combination);
        std::vector<RuleBase *> expectedInside = inside;
        if (c.target == 0 && c.dragged < 10) {
            expectedTop.erase(expectedTop.begin() + c.dragged);
            expectedInside.push_back(dragged);
        } else if (c.target < 0 && c.dragged >= 10) {
            expectedInside.erase(expectedInside.begin() + (c.dragged - 10));
            expectedTop.push_back(dragged);
        }
        // The moved rule and the rest compared by the orders given: a-d, the combination, then
        // the rule that joined the list last.
        std::vector<int> top_ = orders(expectedTop);
        std::vector<int> in_ = orders(expectedInside);
        if (c.target < 0 && c.dragged >= 10) {
            // a, b, c, d, combination, moved
            EXPECT_EQ(top_, (std::vector<int>{0, 1, 3, 4, 5, 2}));
            EXPECT_EQ(in_, c.combinationOrders);
        } else if (c.target == 0 && c.dragged < 10) {
            EXPECT_EQ(top_, c.topOrders);
            const int joined = c.childIndex < 0 ? 0 : c.childIndex;
            std::vector<int> expected = {0, 1, 2};
            for (int &order : expected)
                order += order >= joined ? 1 : 0;
            expected.push_back(joined);
            EXPECT_EQ(in_, expected);
            EXPECT_EQ(dragged->parent(), combination);
            EXPECT_EQ(dragged->set(), nullptr);
        } else {
            EXPECT_EQ(top_, c.topOrders);
            EXPECT_EQ(in_, c.combinationOrders);
        }
        e.discardChanges();
        editor.reset();
    }
}

TEST_F(RulesEditor, RefusesDragsThatDoNotFitTheTree)
{
    Task *task = makeTask("Report");
    save();
    ATRulesViewController &e = open(task);
    Rule *a = e.newRule();
    RuleCombination *first = e.newCombination();
    RuleCombination *second = e.newCombination();
    Rule *x = e.addRuleToCombination(first);
    Rule *y = e.addRuleToCombination(second);
    EXPECT_FALSE(e.validateRuleDrop(nullptr, 0)) << "no drag";
    e.beginRuleDrag({first});
    EXPECT_FALSE(e.validateRuleDrop(nullptr, 0)) << "a drag starting with a combination";
    e.beginRuleDrag({a, first});
    EXPECT_FALSE(e.validateRuleDrop(second, -1)) << "a combination into a combination";
    e.beginRuleDrag({x, y});
    EXPECT_FALSE(e.validateRuleDrop(nullptr, 0)) << "rules of two combinations";
    EXPECT_FALSE(e.acceptRuleDrop(nullptr, 0));
    e.beginRuleDrag({a});
    EXPECT_FALSE(e.validateRuleDrop(x, -1)) << "onto a rule";
    EXPECT_TRUE(e.validateRuleDrop(second, 0));
}

TEST_F(RulesEditor, DroppedLinksBecomeRules)
{
    QTemporaryDir dir;
    const QString entry = dir.filePath(u"org.example.Editor.desktop"_s);
    {
        QFile file(entry);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nName=Editor\nExec=editor\n");
    }
    const QString text = dir.filePath(u"notes.txt"_s);
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("notes\n");
    }
    const QString program = QCoreApplication::applicationFilePath();
    const QString folder = dir.filePath(u"Clients"_s);
    ASSERT_TRUE(QDir().mkdir(folder));

    Task *task = makeTask("Report");
    save();
    struct Case
    {
        const char *what;
        QUrl url;
        std::optional<RuleType> type;
        QString value;
        int relation = 0;
    };
    const Case cases[] = {
            {"desktop entry", QUrl::fromLocalFile(entry), RuleType::applicationLaunched, entry},
            {"program", QUrl::fromLocalFile(program), RuleType::applicationLaunched, program},
            {"folder", QUrl::fromLocalFile(folder), RuleType::folderOpened, folder},
            {"text file", QUrl::fromLocalFile(text), RuleType::fileOpened, text},
            {"web link", QUrl(u"https://www.example.com/board?id=1"_s), RuleType::website,
             u"https://www.example.com/board?id=1"_s, 1},
            {"mail link", QUrl(u"mailto:someone@example.com"_s), std::nullopt, {}},
    };
    ATRulesViewController &e = open(task);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto data = std::make_unique<QMimeData>();
        data->setUrls({c.url});
        const std::size_t before = e.ruleSet()->rules().size();
        EXPECT_TRUE(e._draggingView->draggingEntered(data.get()));
        EXPECT_TRUE(e._draggingView->isReceivingDrag());
        EXPECT_TRUE(e._draggingView->performDragOperation(data.get()));
        EXPECT_FALSE(e._draggingView->isReceivingDrag());
        if (!c.type) {
            EXPECT_EQ(e.ruleSet()->rules().size(), before) << "no rule";
            continue;
        }
        ASSERT_EQ(e.ruleSet()->rules().size(), before + 1);
        auto *rule = static_cast<Rule *>(e.topLevelElements().back());
        EXPECT_EQ(rule->order(), int(before));
        EXPECT_EQ(rule->typeValue(), std::int16_t(*c.type));
        const QString value = *c.type == RuleType::website ? rule->websiteUrl()
                : *c.type == RuleType::applicationLaunched ? rule->applicationPath()
                                                           : rule->filePath();
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(rule->relationValue(), c.relation);
    }
    // Plain text is no link: the area takes nothing.
    QMimeData plain;
    plain.setText(u"example.com"_s);
    EXPECT_FALSE(e._draggingView->draggingEntered(&plain));
    EXPECT_FALSE(e._draggingView->performDragOperation(&plain));
}

TEST_F(RulesEditor, SaveNormalisesTopLevelAddressesAndReachesTheRunningMonitor)
{
    Task *task = makeTask("Report");
    save();
    monitor->start();
    ATRulesViewController &e = open(task);
    const struct
    {
        QString typed;
        QString stored;
    } addresses[] = {
            {u"https://www.example.com/board"_s, u"example.com/board"_s},
            {u"https://docs.example.com"_s, u"docs.example.com"_s},
            {u"www.example.org"_s, u"example.org"_s},
            {u"http://www.example.net"_s, u"http://www.example.net"_s},
            {u"HTTPS://www.example.io"_s, u"HTTPS://www.example.io"_s},
    };
    std::vector<Rule *> sites;
    for (const auto &address : addresses) {
        Rule *rule = e.newRule();
        rule->setTypeValue(std::int16_t(RuleType::website));
        rule->setWebsiteUrl(address.typed);
        sites.push_back(rule);
    }
    RuleCombination *combination = e.newCombination();
    Rule *inside = e.addRuleToCombination(combination);
    inside->setTypeValue(std::int16_t(RuleType::website));
    inside->setWebsiteUrl(u"https://www.example.com"_s);
    Rule *title = titleRule(e.newRule(), "Quarterly report");
    title->setRelationValue(std::int16_t(RuleRelation::contains));
    title->setActive(true);
    e._activeSwitch->setOn(true, false);
    EXPECT_TRUE(e.ruleSet()->active());

    // Not saved yet: the monitor knows nothing of it.
    show("Quarterly report - Editor");
    EXPECT_EQ(matchOf(task), nullptr);

    bool closed = false;
    QObject::connect(&e, &BaseRulesViewController::closeRequested, [&] { closed = true; });
    ASSERT_TRUE(e.saveRuleSet());
    EXPECT_TRUE(closed);
    ASSERT_TRUE(task->ruleSet());
    for (std::size_t i = 0; i < sites.size(); ++i) {
        auto *stored = static_cast<Rule *>(context().existingObject(sites[i]->objectID()));
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->websiteUrl(), addresses[i].stored) << addresses[i].typed.toStdString();
    }
    auto *storedInside = static_cast<Rule *>(context().existingObject(inside->objectID()));
    EXPECT_EQ(storedInside->websiteUrl(), u"https://www.example.com"_s) << "as typed";
    EXPECT_FALSE(context().hasChanges()) << "in the store";

    // The monitor follows the saved rules at once.
    show("Quarterly report (2) - Editor");
    EXPECT_NE(matchOf(task), nullptr);
}

TEST_F(RulesEditor, ARefusedSaveKeepsTheWindowAndItsEdits)
{
    Task *task = makeTask("Report");
    save();
    const QString uri = task->uriRepresentation();
    storetest::FailingVfs::setDefault(true);
    closeStore();
    openStore();
    task = static_cast<Task *>(context().objectForURI(uri));
    ASSERT_TRUE(task);
    prefs().setAutoTrackingEnabled(true);

    Closes closes;
    window = std::make_unique<ATRulesWindowController>();
    window->setTask(task);
    window->setDelegate(&closes);
    window->showWindow();
    ATRulesViewController *e = window->ruleSetViewController();
    ASSERT_TRUE(e);
    titleRule(e->newRule(), "Quarterly report");

    storetest::FailingVfs::failWrites = true;
    e->_saveButton->click();
    EXPECT_TRUE(window->window()->isVisible()) << "still open";
    EXPECT_TRUE(closes.closed.empty());
    ASSERT_EQ(presented.size(), 1);
    EXPECT_EQ(e->ruleSet()->rules().size(), 1u) << "the edits are still there";

    storetest::FailingVfs::failWrites = false;
    e->_saveButton->click();
    EXPECT_FALSE(window->window()->isVisible());
    EXPECT_EQ(closes.closed, std::vector<ATRulesWindowController *>{window.get()});
    ASSERT_TRUE(task->ruleSet());
    EXPECT_EQ(task->ruleSet()->rules().size(), 1u);
}

// A rule deleted in the editor, the save refused, the editor cancelled: the rule is still there,
// in memory and after the next save, and so is every other edit's old value.
TEST_F(RulesEditor, ACancelAfterARefusedSaveBringsDeletedRulesBack)
{
    storetest::FailingVfs::setDefault(true);
    closeStore();
    openStore();
    Task *task = trackedTask("Report", "Quarterly report");
    RuleSet *set = task->ruleSet();
    ASSERT_TRUE(set);
    auto *other = context().insert<Rule>();
    titleRule(other, "Invoice");
    other->setOrder(1);
    other->setSet(set);
    save();
    prefs().setAutoTrackingEnabled(true);

    window = std::make_unique<ATRulesWindowController>();
    window->setTask(task);
    window->showWindow();
    ATRulesViewController *e = window->ruleSetViewController();
    ASSERT_TRUE(e);
    ASSERT_EQ(e->topLevelElements().size(), 2u);
    for (RuleBase *element : e->topLevelElements()) {
        auto *rule = static_cast<Rule *>(element);
        if (rule->text() == u"Quarterly report"_s)
            e->removeRuleBase(rule);
        else
            rule->setText(u"Changed"_s);
    }
    e->newRule();

    storetest::FailingVfs::failWrites = true;
    e->_saveButton->click();
    storetest::FailingVfs::failWrites = false;
    ASSERT_EQ(presented.size(), 1);
    e->_cancelButton->click();

    const auto texts = [](RuleSet *ruleSet) {
        QStringList result;
        for (RuleBase *element : ruleSet->rules())
            result << static_cast<Rule *>(element)->text();
        result.sort();
        return result;
    };
    const QStringList before{u"Invoice"_s, u"Quarterly report"_s};
    EXPECT_EQ(task->ruleSet(), set);
    EXPECT_EQ(texts(set), before);
    EXPECT_FALSE(context().hasChanges());

    // The next save of something else leaves the rules alone.
    makeTask("Later");
    save();
    const QString uri = task->uriRepresentation();
    window.reset();
    relaunch();
    task = static_cast<Task *>(context().objectForURI(uri));
    ASSERT_TRUE(task && task->ruleSet());
    EXPECT_EQ(texts(task->ruleSet()), before);
}

TEST_F(RulesEditor, TheWindowSwapsEditorAndBlockingViewWithThePreference)
{
    Task *task = makeTask("Report");
    save();
    prefs().setAutoTrackingEnabled(false);
    Closes closes;
    window = std::make_unique<ATRulesWindowController>();
    window->setTask(task);
    window->setDelegate(&closes);
    window->showWindow();
    ASSERT_TRUE(window->blockingViewController());
    EXPECT_EQ(window->contentViewController(), window->blockingViewController());
    EXPECT_EQ(window->window()->height(), 290);
    EXPECT_EQ(window->window()->windowTitle(), u"Auto-tracking Rules"_s);
    RuleSetBlockingViewController *blocking = window->blockingViewController();
    EXPECT_TRUE(blocking->_switch->isVisibleTo(blocking)) << "trusted: the switch";
    EXPECT_FALSE(blocking->_activateButton->isVisibleTo(blocking));

    // The switch turns auto-tracking on for the application, and the editor comes.
    blocking->_switch->setOn(true, false);
    EXPECT_TRUE(prefs().autoTrackingEnabled());
    ATRulesViewController *e = window->ruleSetViewController();
    ASSERT_TRUE(e);
    EXPECT_EQ(window->contentViewController(), e);
    EXPECT_EQ(window->window()->height(), 565);
    EXPECT_EQ(window->window()->windowTitle(), u"Auto-tracking Rules for “Report”"_s);
    Rule *edited = titleRule(e->newRule(), "Draft");

    // Off in the preferences: the blocking view; on again: the same editor, edits and all.
    prefs().setAutoTrackingEnabled(false);
    EXPECT_EQ(window->contentViewController(), window->blockingViewController());
    prefs().setAutoTrackingEnabled(true);
    EXPECT_EQ(window->contentViewController(), e);
    EXPECT_EQ(e->ruleSet()->rules().size(), 1u);
    EXPECT_EQ(edited->text(), u"Draft"_s);

    // Without a session that can be watched: the activate button instead of the switch.
    prefs().setAutoTrackingEnabled(false);
    const ScopedHook distrust(&AutoTrackingSwitch::installTrustCheck, [] { return false; });
    {
        int activationShown = 0;
        const ScopedHook activation(&RuleSetBlockingViewController::setShowActivationWindow,
                                    [&] { ++activationShown; });
        blocking->updateActivationControls();
        EXPECT_FALSE(blocking->_switch->isVisibleTo(blocking));
        EXPECT_TRUE(blocking->_activateButton->isVisibleTo(blocking));
        blocking->_activateButton->click();
        EXPECT_EQ(activationShown, 1);
        EXPECT_FALSE(prefs().autoTrackingEnabled());
    }

    // Cancel throws the edits away and closes.
    prefs().setAutoTrackingEnabled(true);
    window->ruleSetViewController()->_cancelButton->click();
    EXPECT_FALSE(window->window()->isVisible());
    EXPECT_EQ(closes.closed.size(), 1u);
    EXPECT_EQ(task->ruleSet(), nullptr);
}

// A rename made elsewhere while the window is open (the task list's, in the main context): the
// title follows, the window's and the one inside it, ending in "…" with the whole in its tooltip
// where it does not fit and whole without a tooltip where it does; the editor's Save keeps the new
// name.
TEST_F(RulesEditor, TheTitleFollowsARenameWhileTheWindowIsOpen)
{
    Task *task = makeTask("Report");
    save();
    prefs().setAutoTrackingEnabled(true);
    window = std::make_unique<ATRulesWindowController>();
    window->setTask(task);
    window->showWindow();
    ATRulesViewController *e = window->ruleSetViewController();
    ASSERT_TRUE(e);
    ASSERT_EQ(window->contentViewController(), e);
    const QString longName = u"A very long task name that goes on and on to see how the rules "
                             u"window handles it without widening itself"_s;
    for (const QString &name : {longName, u"Report, renamed"_s}) {
        SCOPED_TRACE(name.toStdString());
        task->setName(name);
        save();
        const QString title = u"Auto-tracking Rules for “"_s + name + u"”"_s;
        const QString shown = u"Auto-tracking Rules for “\u2068"_s + name + u"\u2069”"_s;
        EXPECT_EQ(e->_titleLabel->text().toStdString(), shown.toStdString());
        EXPECT_EQ(window->window()->windowTitle().toStdString(), title.toStdString());
        EXPECT_EQ(e->_titleLabel->isElided(), name == longName);
        EXPECT_EQ(e->_titleLabel->toolTip().toStdString(),
                  (name == longName ? shown : QString()).toStdString());
    }
    e->_saveButton->click();
    EXPECT_EQ(task->name(), u"Report, renamed"_s);
}

TEST_F(RulesEditor, APointOfTheOutlineProposesItsDrop)
{
    Task *task = makeTask("Report");
    save();
    ATRulesViewController &e = open(task);
    e.resize(680, 565);
    e.show();
    RuleBase *a = e.newRule();
    RuleBase *b = e.newRule();
    RuleCombination *combination = e.newCombination();
    e.addRuleToCombination(combination);
    RuleBase *y = e.addRuleToCombination(combination);
    QCoreApplication::processEvents();
    RuleOutlineView *outline = e._outlineView;
    const auto rowBox
            = [&](const RuleBase *object) { return outline->viewFor(object)->geometry(); };
    using Target = RuleOutlineView::DropTarget;
    const struct
    {
        const char *what;
        QPoint point;
        Target target;
    } cases[] = {
            {"upper half of the first rule", rowBox(a).center() - QPoint(0, 4), {nullptr, 0}},
            {"lower half of the second rule", rowBox(b).center() + QPoint(0, 4), {nullptr, 2}},
            {"the middle of the combination", rowBox(combination).center(), {combination, -1}},
            {"upper half of a rule inside", rowBox(y).center() - QPoint(0, 4), {combination, 1}},
            {"lower half of the last rule inside",
             rowBox(y).center() + QPoint(0, 4),
             {combination, 2}},
            {"below every row", QPoint(20, rowBox(y).bottom() + 40), {nullptr, 3}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Target target = outline->dropTargetAt(c.point);
        EXPECT_EQ(target.item, c.target.item);
        EXPECT_EQ(target.childIndex, c.target.childIndex);
    }
    e.hide();
}

namespace {

// Counts the paints of a widget that cover it whole, and when the last came on `clock`.
struct WholePaints : QObject
{
    WholePaints(QWidget *watched, const QElapsedTimer &since) : widget(watched), clock(since)
    {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == widget && event->type() == QEvent::Paint
            && static_cast<QPaintEvent *>(event)->region().contains(widget->rect())) {
            ++count;
            lastMs = clock.elapsed();
        }
        return false;
    }
    QWidget *widget;
    const QElapsedTimer &clock;
    int count = 0;
    qint64 lastMs = -1;
};

} // namespace

// A change of the rules is whole in the window's next frame: the drop area shows its new page
// with every row at its place, and no later pass moves anything. A compositing shell may still
// miss that frame (GNOME Shell once kept showing "No rules yet" and the dashed frame under new
// rows), so the rule area is painted whole again a moment later, and once more 600 ms after the
// change for a shell too busy to take in the first.
TEST_F(RulesEditor, AChangeOfTheRulesIsWholeInTheNextFrameAndPaintedAgain)
{
    Task *task = makeTask("Report");
    save();
    ATRulesViewController &e = open(task);
    e.resize(680, 565);
    e.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
    QTest::qWait(700); // the repaints after the first layout are done
    const struct
    {
        const char *what;
        std::function<void()> change;
        int rows;
    } cases[] = {
            {"the first rule", [&] { e.newRule(); }, 1},
            {"the last rule removed", [&] { e.removeRuleBase(e.topLevelElements().back()); }, 0},
            {"two dropped links",
             [&] {
                 e.createRules(
                         {QUrl(u"https://example.com/a"_s), QUrl(u"https://example.org/b"_s)});
             },
             2},
            {"a combination below them", [&] { e.newCombination(); }, 3},
            {"every rule removed",
             [&] {
                 for (RuleBase *element : e.topLevelElements())
                     e.removeRuleBase(element);
             },
             0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QElapsedTimer sinceChange;
        sinceChange.start();
        c.change();
        const bool hasRules = c.rows > 0;
        // Before any event: the page, the border and every row as the frame will show them.
        ASSERT_EQ(int(e._outlineView->rows().size()), c.rows);
        EXPECT_EQ(e._outlineScrollArea->isVisible(), hasRules);
        EXPECT_EQ(e._emptyView->isVisible(), !hasRules);
        EXPECT_EQ(e._draggingView->placeholderBorderIsVisible(), !hasRules);
        QWidget *page = hasRules ? static_cast<QWidget *>(e._outlineScrollArea) : e._emptyView;
        EXPECT_EQ(page->geometry(), e._draggingView->rect());
        std::vector<QRect> before;
        for (const RuleOutlineView::Row &row : e._outlineView->rows()) {
            EXPECT_TRUE(row.view->isVisible());
            before.push_back(row.view->geometry());
        }
        const QSize outline = e._outlineView->size();

        // The frame, then nothing moves; a moment later the page is painted whole again.
        WholePaints paints(hasRules ? static_cast<QWidget *>(e._outlineView) : e._emptyView,
                           sinceChange);
        QTest::qWait(50);
        std::vector<QRect> after;
        for (const RuleOutlineView::Row &row : e._outlineView->rows())
            after.push_back(row.view->geometry());
        EXPECT_EQ(after, before);
        EXPECT_EQ(e._outlineView->size(), outline);
        const int inFrame = paints.count;
        EXPECT_TRUE(e.ruleAreaRepaintsPending());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !e.ruleAreaRepaintsPending(); }, 5000));
        QTest::qWait(50);
        EXPECT_GT(paints.count, inFrame) << "painted again after the frame";
        // Timers may come a little early; the first repaint comes 500 ms before this one.
        EXPECT_GE(paints.lastMs, 500) << "not painted again 600 ms after the change";
    }
    e.hide();
}

// The rules window goes beside the timer window: to its left, to its right where the left has no
// room, inside the screen, and to the middle of the screen when there is no timer window yet.
TEST(RulesWindowPlacement, BesideTheTimerWindowAndOnTheScreen)
{
    const QRect screen(0, 0, 1920, 1080);
    const QSize size(680, 565);
    struct Case
    {
        const char *what;
        QRect near;
        QPoint expected;
    };
    const Case cases[] = {
            {"left of a window at the right edge", QRect(1600, 30, 310, 500), QPoint(912, 30)},
            {"right of a window at the left edge", QRect(10, 30, 310, 500), QPoint(328, 30)},
            {"pushed up from the bottom", QRect(1600, 900, 310, 170), QPoint(912, 515)},
            {"in the middle without a window", QRect(), QPoint(620, 257)},
            {"kept on screen where neither side has room", QRect(500, 30, 900, 500),
             QPoint(1240, 30)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ATRulesWindowController::placementBeside(c.near, size, screen), c.expected)
                << c.what;
}

// What the user adds takes part in auto-tracking as it is made: a rule typed into a new editor
// and saved fires without a further click; stored elements that are off stay off.
TEST_F(RulesEditor, NewRulesCombinationsAndRuleSetsAreOn)
{
    Task *task = makeTask("Report");
    Task *quiet = trackedTask("Quiet", "Quarterly report", {.active = false});
    RuleBase *storedRule = *quiet->ruleSet()->rules().begin();
    storedRule->setActive(false);
    save();
    monitor->start();

    ATRulesViewController &e = open(task);
    EXPECT_TRUE(e.ruleSet()->active());
    EXPECT_TRUE(e._activeSwitch->on());
    Rule *rule = titleRule(e.newRule(), "Quarterly report");
    rule->setRelationValue(std::int16_t(RuleRelation::contains));
    RuleCombination *combination = e.newCombination();
    Rule *inside = e.addRuleToCombination(combination);
    for (RuleBase *element : std::initializer_list<RuleBase *>{rule, combination, inside}) {
        EXPECT_TRUE(element->active());
        auto *row = e._outlineView->viewFor(element);
        ASSERT_TRUE(row);
        QCheckBox *box = row->findChild<QCheckBox *>();
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->isChecked());
        EXPECT_FALSE(box->toolTip().isEmpty() && box->text().isEmpty())
                << "the box says what it switches";
    }
    ASSERT_TRUE(e.saveRuleSet());
    show("Quarterly report - Editor");
    EXPECT_NE(matchOf(task), nullptr) << "the saved rule fires";
    EXPECT_EQ(matchOf(quiet), nullptr);
    editor.reset();

    // A stored rule set and rule that are off show so.
    ATRulesViewController &stored = open(quiet);
    EXPECT_FALSE(stored.ruleSet()->active());
    EXPECT_FALSE(stored._activeSwitch->on());
    auto *storedRow = stored._outlineView->viewFor(stored.topLevelElements().front());
    ASSERT_TRUE(storedRow);
    EXPECT_FALSE(storedRow->findChild<QCheckBox *>()->isChecked());
}

// Any close other than Save takes the editor's edits back, also those a refused save pushed
// into the main context; the next save of something else stores none of them.
TEST_F(RulesEditor, OnlySaveKeepsTheEditsOfTheWindow)
{
    storetest::FailingVfs::setDefault(true);
    closeStore();
    openStore();
    Task *task = makeTask("Report");
    save();
    prefs().setAutoTrackingEnabled(true);
    Closes closes;
    window = std::make_unique<ATRulesWindowController>();
    window->setTask(task);
    window->setDelegate(&closes);
    window->showWindow();
    ATRulesViewController *e = window->ruleSetViewController();
    ASSERT_TRUE(e);
    titleRule(e->newRule(), "Draft");
    storetest::FailingVfs::failWrites = true;
    e->_saveButton->click();
    storetest::FailingVfs::failWrites = false;
    ASSERT_EQ(presented.size(), 1);

    // The title bar's close button.
    window->window()->close();
    EXPECT_EQ(closes.closed, std::vector<ATRulesWindowController *>{window.get()});
    EXPECT_EQ(task->ruleSet(), nullptr);
    EXPECT_FALSE(context().hasChanges());

    makeTask("Later");
    save();
    const QString uri = task->uriRepresentation();
    window.reset();
    relaunch();
    task = static_cast<Task *>(context().objectForURI(uri));
    ASSERT_TRUE(task);
    EXPECT_EQ(task->ruleSet(), nullptr);
    EXPECT_EQ(context().count(platform::store::FetchRequest<RuleSet>{}), 0u);
    EXPECT_EQ(context().count(platform::store::FetchRequest<RuleBase>{}), 0u);
}

// A task deleted while its rules window is open takes the window with it; nothing of the
// editor's rules is stored afterwards.
TEST_F(RulesEditor, TheWindowOfADeletedTaskCloses)
{
    Task *task = makeTask("Report");
    save();
    prefs().setAutoTrackingEnabled(true);
    Closes closes;
    window = std::make_unique<ATRulesWindowController>();
    window->setTask(task);
    window->setDelegate(&closes);
    window->showWindow();
    ATRulesViewController *e = window->ruleSetViewController();
    ASSERT_TRUE(e);
    titleRule(e->newRule(), "Draft");

    context().deleteObject(task);
    save();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->window()->isVisible(); }, 5000));
    EXPECT_EQ(closes.closed, std::vector<ATRulesWindowController *>{window.get()});

    makeTask("Later");
    save();
    EXPECT_EQ(context().count(platform::store::FetchRequest<RuleSet>{}), 0u);
    EXPECT_EQ(context().count(platform::store::FetchRequest<RuleBase>{}), 0u);
}
