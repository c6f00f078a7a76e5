#include "engine/exchange/NodesImporter.h"

#include "engine/exchange/BackupManager.h"
#include "engine/timer/WDTimer.h"
#include "model/CoreDataManager.h"
#include "model/DataProvider.h"
#include "model/Folder.h"
#include "model/FolderVO.h"
#include "model/Rule.h"
#include "model/RuleCombination.h"
#include "model/RuleCombinationVO.h"
#include "model/RuleSet.h"
#include "model/RuleVO.h"
#include "model/Session.h"
#include "model/Task.h"
#include "model/TaskVO.h"
#include "model/TimerControl.h"
#include "platform/store/Context.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace {

Q_LOGGING_CATEGORY(lcImport, "tikora.import")

std::int16_t int16(qint64 value)
{
    return std::int16_t(std::clamp<qint64>(value, std::numeric_limits<std::int16_t>::min(),
                                           std::numeric_limits<std::int16_t>::max()));
}

void setNodeAttributes(Node *node, const NodeVO &vo, Folder *parent)
{
    node->setParent(parent);
    node->setOrder(int16(vo.order));
    node->setColorId(int16(vo.colorId));
    node->setArchived(vo.archived);
    node->setIsBillable(vo.isBillable);
    node->setIsBillableSet(vo.isBillableSet);
    node->setHourlyRateIsSet(vo.hourlyRateIsSet);
    node->setHourlyRate(vo.hourlyRate);
}

void setRuleAttributes(Rule *rule, const RuleVO &vo)
{
    rule->setActive(vo.active);
    rule->setOrder(int16(vo.order));
    if (vo.applicationPath)
        rule->setApplicationPath(*vo.applicationPath);
    if (vo.filePath)
        rule->setFilePath(*vo.filePath);
    if (vo.websiteUrl)
        rule->setWebsiteUrl(*vo.websiteUrl);
    if (vo.text)
        rule->setText(*vo.text);
    rule->setTypeValue(int16(vo.typeValue.value_or(0)));
    rule->setRelationValue(int16(vo.relationValue.value_or(0)));
}

std::size_t ruleCount(const std::vector<std::unique_ptr<RuleBaseVO>> &rules)
{
    std::size_t count = rules.size();
    for (const std::unique_ptr<RuleBaseVO> &rule : rules)
        if (const auto *combination = dynamic_cast<const RuleCombinationVO *>(rule.get()))
            count += ruleCount(combination->rules);
    return count;
}

// How many objects importing `nodes` makes at most.
std::size_t objectCount(const std::vector<std::unique_ptr<NodeVO>> &nodes)
{
    std::size_t count = 0;
    for (const std::unique_ptr<NodeVO> &node : nodes) {
        ++count;
        if (const auto *folder = dynamic_cast<const FolderVO *>(node.get())) {
            count += objectCount(folder->children);
        } else if (const auto *task = dynamic_cast<const TaskVO *>(node.get())) {
            count += task->sessions.size();
            if (task->ruleSet)
                count += 1 + ruleCount(task->ruleSet->rules);
        }
    }
    return count;
}

} // namespace

std::optional<platform::ErrorReport>
NodesImporter::importNodes(const std::vector<std::unique_ptr<NodeVO>> &nodes, bool replaceAll,
                           bool backupFirst)
{
    DataProvider *provider = DataProvider::shared();

    m_backupWritten = false;
    m_siblings.clear();
    if (backupFirst) {
        std::optional<platform::ErrorReport> backupError = BackupManager::shared().createBackup();
        m_backupWritten = !backupError;
        // Merging only adds, so it may go on; a replace without a backup could not be undone.
        if (backupError && replaceAll)
            return backupError;
    }
    // The timer lets go of its session before the tree goes; when the save fails and the tree
    // comes back, the timer goes back to it too.
    std::function<void()> restoreTimer;
    // Nothing starts or pauses until the replaced tree is saved or back: a session started
    // meanwhile would land on a task being deleted. A merge lets pauses through, but nothing
    // starts until its rows are saved or taken back: a session started on one of its new tasks
    // would outlive the task when the save fails, and no save could write it after that.
    std::optional<WDTimer::TrackingHold> trackingHold(
            std::in_place,
            replaceAll ? WDTimer::TrackingHold::Held::startsAndPauses
                       : WDTimer::TrackingHold::Held::starts);
    qCInfo(lcImport) << (replaceAll ? "the tree is replaced: nothing starts or pauses until it is "
                                      "saved or taken back"
                                    : "rows are merged: starts wait until they are saved or "
                                      "taken back");
    if (replaceAll) {
        restoreTimer = TimerControl::keepState();
        TimerControl::clear();
        TimerControl::setIdle();
    }
    // Everything from here on is taken back when the save fails: the removed tree comes back,
    // what the import made goes, replaced rule sets return to their tasks.
    platform::store::Context::Checkpoint checkpoint(provider->context());
    {
        // A replace changes every session: the date index is made once, from the new ones.
        std::optional<platform::store::Context::IndexRebuild> rebuild;
        platform::store::Context &context = provider->context();
        if (replaceAll)
            rebuild.emplace(context);
        context.reserveForChanges(replaceAll ? context.registeredObjectCount() : 0,
                                  Session::entity(), objectCount(nodes));
        if (replaceAll)
            provider->removeAllNodes();
        for (const std::unique_ptr<NodeVO> &node : nodes) {
            if (const auto *folder = dynamic_cast<const FolderVO *>(node.get()))
                importFolder(*folder, nullptr);
            else if (const auto *task = dynamic_cast<const TaskVO *>(node.get()))
                importTask(*task, nullptr);
        }
    }

    // The rows of a large import take long to write: the window, the tray and the timers stay
    // alive meanwhile. What they change (a pause from the tray) is theirs: a failed save takes
    // back only what the import did.
    checkpoint.seal();
    std::optional<platform::ErrorReport> saveError;
    if (CoreDataManager *manager = provider->coreDataManager()) {
        // The failure is handed over before it is shown, in an event loop of its own that waits
        // for the user: the import is taken back right then (the timer goes back to its session
        // and may start and pause again), so that nothing of it can still be written while the
        // alert is up, and the store's retry writes what others change meanwhile. A save made
        // while the rows were written that wrote them after all (a timer's, waiting for them)
        // makes the save a success.
        manager->saveChangesAnsweringEvents([&](const platform::ErrorReport &error) {
            saveError = error;
            // The index holds objects of this import; the rollback may take them.
            m_siblings.clear();
            checkpoint.rollback();
            if (restoreTimer)
                restoreTimer();
            trackingHold.reset();
        });
    }
    m_siblings.clear();
    if (saveError)
        return saveError;

    provider->deleteBrokenSessions();
    provider->repairReversedSessions();
    provider->repairConfirmedDurations();
    return std::nullopt;
}

// Names match as whole texts, case-sensitively; a letter typed as one code point and the same
// letter made of a base and a combining mark are one name.
QString NodesImporter::nameKey(const QString &name)
{
    return name.normalized(QString::NormalizationForm_C);
}

NodesImporter::SiblingIndex &NodesImporter::siblingsOf(Folder *parent)
{
    const auto found = m_siblings.find(parent);
    if (found != m_siblings.end())
        return found->second;
    SiblingIndex &index = m_siblings[parent];
    // In order: the first of a name is the one that matches.
    for (Node *child : DataProvider::shared()->childNodes(parent)) {
        const QString key = nameKey(child->name());
        if (child->isKindOf(Folder::entity()) && !index.folders.contains(key))
            index.folders.insert(key, static_cast<Folder *>(child));
        else if (child->isKindOf(Task::entity()) && !index.tasks.contains(key))
            index.tasks.insert(key, static_cast<Task *>(child));
    }
    return index;
}

Folder *NodesImporter::importFolder(const FolderVO &vo, Folder *parent)
{
    SiblingIndex &siblings = siblingsOf(parent);
    Folder *folder = siblings.folders.value(nameKey(vo.name));
    if (!folder) {
        folder = DataProvider::shared()->context().insert<Folder>();
        folder->setName(vo.name);
        setNodeAttributes(folder, vo, parent);
        siblings.folders.insert(nameKey(vo.name), folder);
    }
    for (const std::unique_ptr<NodeVO> &child : vo.children) {
        if (const auto *childFolder = dynamic_cast<const FolderVO *>(child.get()))
            importFolder(*childFolder, folder);
        else if (const auto *task = dynamic_cast<const TaskVO *>(child.get()))
            importTask(*task, folder);
    }
    return folder;
}

Task *NodesImporter::importTask(const TaskVO &vo, Folder *parent)
{
    DataProvider *provider = DataProvider::shared();
    SiblingIndex &siblings = siblingsOf(parent);
    Task *task = siblings.tasks.value(nameKey(vo.name));
    if (!task) {
        task = provider->context().insert<Task>();
        // A task named like the placeholder of a new task would be taken for one that was never
        // named; the space keeps it apart.
        const QString placeholder = QCoreApplication::translate("Localizable", "New Task");
        task->setName(vo.name == placeholder ? vo.name + QLatin1Char(' ') : vo.name);
        setNodeAttributes(task, vo, parent);
        if (vo.notes)
            task->setNotes(*vo.notes);
        // Under the name it got: a later "New Task" of this import does not match it either.
        if (const QString key = nameKey(task->name()); !siblings.tasks.contains(key))
            siblings.tasks.insert(key, task);
    }

    for (const SessionVO &record : vo.sessions) {
        Session *session = provider->createSession(record);
        session->setBilledDate(record.billedDate);
        session->setBillableState(record.billableState);
        session->setBillableHasPaid(record.billableHasPaid);
        session->setBilledSectionDate(record.billedSectionDate);
        // The record keeps whether auto-tracking started the session; a restore keeps it too.
        session->setAutotracked(record.autotracked);
        if (record.hourlyRate)
            session->setHourlyRate(*record.hourlyRate);
        provider->setSessionTask(session, task);
    }

    if (vo.ruleSet)
        importRuleSet(vo, task);
    return task;
}

void NodesImporter::importRuleSet(const TaskVO &vo, Task *task)
{
    platform::store::Context &context = DataProvider::shared()->context();
    const RuleSetVO &setVO = *vo.ruleSet;
    auto *ruleSet = context.insert<RuleSet>();
    ruleSet->setActive(setVO.active);
    if (setVO.startType >= 0 && setVO.startType <= 1)
        ruleSet->setStartTypeIndex(std::int16_t(setVO.startType));
    if (setVO.startDelay >= 0 && setVO.startDelay <= 4)
        ruleSet->setStartDelayIndex(std::int16_t(setVO.startDelay));
    if (setVO.pauseType >= 0 && setVO.pauseType <= 2)
        ruleSet->setPauseTypeIndex(std::int16_t(setVO.pauseType));
    if (setVO.pauseDelay >= 0 && setVO.pauseDelay <= 4)
        ruleSet->setPauseDelayIndex(std::int16_t(setVO.pauseDelay));
    ruleSet->setTask(task);

    for (const std::unique_ptr<RuleBaseVO> &item : setVO.rules) {
        if (const auto *ruleVO = dynamic_cast<const RuleVO *>(item.get())) {
            auto *rule = context.insert<Rule>();
            setRuleAttributes(rule, *ruleVO);
            rule->setSet(ruleSet);
        } else if (const auto *combinationVO
                   = dynamic_cast<const RuleCombinationVO *>(item.get())) {
            auto *combination = context.insert<RuleCombination>();
            combination->setActive(combinationVO->active);
            combination->setOrder(int16(combinationVO->order));
            // A combination holds conditions only; one nested in it is dropped with its members.
            for (const std::unique_ptr<RuleBaseVO> &member : combinationVO->rules) {
                if (const auto *memberVO = dynamic_cast<const RuleVO *>(member.get())) {
                    auto *rule = context.insert<Rule>();
                    setRuleAttributes(rule, *memberVO);
                    rule->setParent(combination);
                }
            }
            combination->setSet(ruleSet);
        }
    }
}
