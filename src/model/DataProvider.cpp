/*
 * Reads and edits the tree of folders and tasks with their sessions in one store context, and
 * keeps the stored confirmed durations in step with those edits. Edits mostly queue the touched
 * task or folder, and a later pass over the queue recounts the tasks first and then their folders
 * from the deepest up. Objects passed in are mapped to this context by here() before they are
 * changed. The edits stay pending in the context; only deleteAllNodes asks the data manager for a
 * save.
 */
#include "model/DataProvider.h"

#include "model/CoreDataManager.h"
#include "model/DateHelper.h"
#include "model/Folder.h"
#include "model/Rule.h"
#include "model/RuleSet.h"
#include "model/Session.h"
#include "model/SessionTaskFilter.h"
#include "model/SessionVO.h"
#include "model/Task.h"
#include "model/TimerControl.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/store/Context.h"
#include "platform/store/Store.h"

#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>

using platform::Date;
using platform::store::FetchRequest;
using platform::store::KeyRange;
using platform::store::ManagedObject;
using platform::store::SortDescriptor;

namespace {

std::unique_ptr<DataProvider> &sharedInstance()
{
    static std::unique_ptr<DataProvider> instance;
    return instance;
}

// Nodes with equal numbers keep the order they came in. That can happen right after a node joins a
// new parent while still carrying its old number.
void sortByOrder(std::vector<Node *> &nodes)
{
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](const Node *a, const Node *b) { return a->order() < b->order(); });
}

// Numbers the nodes by their place in the list, so the list must already be in the wanted order.
// Orders 0, 3, 3 become 0, 1, 2.
void renumber(const std::vector<Node *> &siblings)
{
    for (std::size_t i = 0; i < siblings.size(); ++i)
        siblings[i]->setOrder(static_cast<std::int16_t>(i));
}

// Whole seconds from begin to end; 0 while running or when not positive.
double confirmedDurationOf(const Session &session)
{
    const std::optional<Date> end = session.end();
    if (!end)
        return 0.0;
    const std::optional<Date> begin = session.begin();
    // A session from 10:00:00.0 to 10:01:30.7 gives 90. Without a begin the present moment stands
    // in, so an end in the past comes out negative and counts as 0.
    const double seconds = std::floor(*end - (begin ? *begin : Date::now()));
    return seconds > 0.0 ? seconds : 0.0;
}

// Accepts either of two date types. A missing key, an invalid QDateTime or a value of another type
// gives no date, which updateSession takes as "leave it as it is".
std::optional<Date> dateValue(const QVariantMap &values, const QString &key)
{
    const QVariant value = values.value(key);
    if (value.metaType() == QMetaType::fromType<Date>())
        return value.value<Date>();
    if (value.metaType().id() == QMetaType::QDateTime && value.toDateTime().isValid())
        return Date::fromQDateTime(value.toDateTime());
    return std::nullopt;
}

// A variant matches only the exact pointer type it was made with, so a task stored as a Node
// pointer needs its own branch. A folder or any other value gives null.
Task *taskValue(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<Task *>())
        return value.value<Task *>();
    if (value.metaType() == QMetaType::fromType<Node *>()) {
        Node *node = value.value<Node *>();
        return node && node->isTask() ? static_cast<Task *>(node) : nullptr;
    }
    return nullptr;
}

// Limits the value instead of letting the cast wrap: 40000 becomes 32767, not -25536.
std::int16_t clampedToInt16(qint64 value)
{
    return static_cast<std::int16_t>(std::clamp<qint64>(value,
                                                        std::numeric_limits<std::int16_t>::min(),
                                                        std::numeric_limits<std::int16_t>::max()));
}

// Both callers post this after clearing the timer and setting it idle, so an observer that reads
// the timer finds it already reset.
void postCleared()
{
    platform::NotificationCenter::defaultCenter().post(QStringLiteral("Cleared"));
}

} // namespace

// The manager may be null; deleteAllNodes then changes the context without saving. Both callbacks
// capture this object, so their subscriptions are kept as members.
DataProvider::DataProvider(platform::store::Context &context, CoreDataManager *coreDataManager)
    : m_context(&context), m_coreDataManager(coreDataManager)
{
    m_didSaveSubscription = context.onDidSave([this](const platform::store::SaveNotice &notice) {
        managedObjectContextDidSave(notice);
    });
    // After a batch deletion a task's total can no longer be assumed to match its sessions.
    // Forgetting the recounted tasks makes addFinishedSessionToItsTotal refuse them until each has
    // been summed again.
    m_didBatchDeleteSubscription
            = context.onDidBatchDelete([this](const std::vector<platform::store::ManagedObject *> &) {
                  m_recountedTasks.clear();
              });
}

DataProvider::~DataProvider() = default;

DataProvider *DataProvider::shared()
{
    return sharedInstance().get();
}

// The old provider is handed back alive, so pointers taken from shared() stay valid for as long as
// the caller keeps it. Passing null leaves shared() returning null.
std::unique_ptr<DataProvider> DataProvider::setShared(std::unique_ptr<DataProvider> provider)
{
    std::unique_ptr<DataProvider> previous = std::move(sharedInstance());
    sharedInstance() = std::move(provider);
    return previous;
}

// Gives this context's own object for one that may come from another context. Callers test the
// result rather than the argument, since null passes straight through.
template<typename T>
T *DataProvider::here(T *object) const
{
    return object ? m_context->objectInContext(object) : nullptr;
}

// The other files of the class use these.
template Node *DataProvider::here<Node>(Node *) const;
template Folder *DataProvider::here<Folder>(Folder *) const;
template Task *DataProvider::here<Task>(Task *) const;
template Session *DataProvider::here<Session>(Session *) const;

// --- The node tree -----------------------------------------------------------------------------

int DataProvider::taskCount()
{
    // The request has no predicate, so archived tasks count too.
    FetchRequest<Task> request;
    request.includesSubentities = false;
    return static_cast<int>(m_context->count(request));
}

Folder *DataProvider::folderWithIssueId(const QString &issueId)
{
    // An empty id means "no id". Searching for it could return an unrelated folder that simply has
    // none.
    if (issueId.isEmpty())
        return nullptr;
    FetchRequest<Folder> request;
    request.predicate = [&](const Folder &folder) { return folder.issueId() == issueId; };
    request.fetchLimit = 1;
    const std::vector<Folder *> found = m_context->fetch(request);
    return found.empty() ? nullptr : found.front();
}

Folder *DataProvider::findOrCreateFolder(const QString &issueId)
{
    if (Folder *folder = folderWithIssueId(issueId))
        return folder;
    // The new folder is bare: the id searched for is not set on it, nor is a parent or an order,
    // so the caller has to fill these in.
    return m_context->insert<Folder>();
}

Task *DataProvider::findOrCreateTask(const QString &issueId)
{
    if (!issueId.isEmpty()) {
        FetchRequest<Task> request;
        // Archived tasks are passed over, so an id that only an archived task carries leads to a
        // new task. The folder lookup makes no such distinction.
        request.predicate
                = [&](const Task &task) { return !task.archived() && task.issueId() == issueId; };
        request.fetchLimit = 1;
        const std::vector<Task *> found = m_context->fetch(request);
        if (!found.empty())
            return found.front();
    }
    return m_context->insert<Task>();
}

std::vector<Node *> DataProvider::childNodes(Folder *parent)
{
    parent = here(parent);
    std::vector<Node *> nodes;
    if (parent) {
        for (Node *child : parent->children())
            nodes.push_back(child);
    } else {
        // The root level has no folder to ask for its children, so the roots are fetched as the
        // nodes without a parent.
        FetchRequest<Node> request;
        request.predicate = [](const Node &node) { return node.parent() == nullptr; };
        nodes = m_context->fetch(request);
    }
    sortByOrder(nodes);
    return nodes;
}

// Walks the tree depth first and lists a folder before what is below it. Folder A holding task T
// gives A at level 0, marked as having children, then T at level 1.
std::vector<FlatNodeStuctureItem> DataProvider::flatNodeStructure(Folder *parent, int level,
                                                                  bool includeTasks, bool archived)
{
    std::vector<FlatNodeStuctureItem> items;
    for (Node *node : childNodes(parent)) {
        if (node->archived() != archived)
            continue;
        if (node->isFolder()) {
            // The archived flag picks nodes on the first level only; the levels below list just
            // those that are not archived.
            std::vector<FlatNodeStuctureItem> below = flatNodeStructure(
                    static_cast<Folder *>(node), level + 1, includeTasks, false);
            // The mark reflects what is listed, not what exists: with tasks left out, a folder
            // that holds only tasks is marked as having nothing below.
            items.push_back({level, node, !below.empty()});
            items.insert(items.end(), std::make_move_iterator(below.begin()),
                         std::make_move_iterator(below.end()));
        } else if (includeTasks) {
            items.push_back({level, node, false});
        }
    }
    return items;
}

std::vector<Node *> DataProvider::siblingList(Folder *parent)
{
    return childNodes(parent);
}

// The index counts places in the list without the node itself: moving A to 2 in A, B, C, D gives
// B, C, A, D. An index below 0 means the front, one past the end means the end.
void DataProvider::moveNodeToIndex(Node *node, int index)
{
    node = here(node);
    if (!node)
        return;
    std::vector<Node *> siblings = siblingList(node->parent());
    std::erase(siblings, node);
    const auto position = static_cast<std::size_t>(
            std::clamp<qint64>(index, 0, static_cast<qint64>(siblings.size())));
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(position), node);
    renumber(siblings);
}

// Changes the parent together with everything derived from it: sibling order, queued totals,
// cached keys, running flags and a task's colour. A null parent means the root level, and without
// an index the node goes last.
bool DataProvider::moveNodeToParent(Node *node, Folder *parent, std::optional<int> index)
{
    node = here(node);
    parent = here(parent);
    if (!node || !node->canHaveParent(parent)) {
        qWarning("DataProvider: a node cannot move into its own subtree; left where it was");
        return false;
    }
    Folder *oldParent = node->parent();
    if (!index) {
        // Counted before the move. In a folder of 4 that already holds the node, the last place is
        // 3; coming from elsewhere, the node goes behind those 4, at 4.
        const auto count = static_cast<int>(childNodes(parent).size());
        index = parent == oldParent ? count - 1 : count;
    }
    // The parent has to be set first, because moveNodeToIndex takes the siblings from the node's
    // current parent.
    node->setParent(parent);
    moveNodeToIndex(node, *index);
    // Both ends of the move gain or lose the node's time. The root level keeps no total, so null
    // is not queued.
    if (oldParent)
        _nodesWantUpdateConfirmedDuration.insert(oldParent);
    if (parent)
        _nodesWantUpdateConfirmedDuration.insert(parent);

    // Every key below the node starts with the node's own, which has just changed.
    std::vector<Node *> pending{node};
    while (!pending.empty()) {
        Node *n = pending.back();
        pending.pop_back();
        n->clearHierarchyKeyCache();
        for (Node *child : n->children())
            pending.push_back(child);
    }

    // The old chain is cleared before the new one is set, since the two may share ancestors.
    // Moving from A/B to A/C turns A off through B and on again through C; the other order would
    // leave A off.
    if (node->hasRunningSession()) {
        if (oldParent)
            setHasRunningSession(oldParent, false);
        if (parent)
            setHasRunningSession(parent, true);
    }
    // A task takes the colour of its new folder. A folder keeps its own, and a task moved to the
    // root level keeps the one it had.
    if (node->isTask() && parent)
        node->setColorId(parent->colorId());
    return true;
}

// Moves several nodes as one block in the order given. The index refers to the target list as it
// stands before anything moves, so it is corrected for each node taken out in front of it.
void DataProvider::moveNodes(std::span<Node *const> nodes, Folder *parent, int index)
{
    if (nodes.empty())
        return;
    parent = here(parent);
    std::vector<Node *> target = siblingList(parent);
    auto insertion = static_cast<std::size_t>(
            std::clamp<qint64>(index, 0, static_cast<qint64>(target.size())));
    std::vector<Node *> moved;
    for (Node *given : nodes) {
        Node *node = here(given);
        // A node given twice is taken once; otherwise it would be inserted into the list twice.
        if (!node || std::find(moved.begin(), moved.end(), node) != moved.end())
            continue;
        if (!node->canHaveParent(parent)) {
            qWarning("DataProvider: a folder cannot move into its own subtree; left where it was");
            continue;
        }
        // Moving A and C to 3 in A, B, C, D: taking A out lowers the place to 2, taking C out
        // lowers it to 1, and the result is B, A, C, D.
        if (const auto it = std::find(target.begin(), target.end(), node); it != target.end()) {
            if (static_cast<std::size_t>(it - target.begin()) < insertion)
                --insertion;
            target.erase(it);
        }
        // Called for its bookkeeping. It puts the node last for the moment, and the renumbering at
        // the end sets the final order of the whole target.
        moveNodeToParent(node, parent);
        moved.push_back(node);
    }
    target.insert(target.begin() + static_cast<std::ptrdiff_t>(insertion), moved.begin(),
                  moved.end());
    renumber(target);
}

// Does nothing for a node already archived, so the timer is not touched a second time.
void DataProvider::archiveNode(Node *node, bool moveToRoot)
{
    node = here(node);
    if (!node || node->archived())
        return;
    // Folders carry this flag as well, so archiving a folder also stops the timer for a running
    // task anywhere below it.
    if (node->hasRunningSession()) {
        TimerControl::pauseSession(Date::now(), false);
        TimerControl::clear();
        TimerControl::setIdle();
        postCleared();
    }
    archiveSubtree(node);
    if (moveToRoot)
        moveNodeToParent(node, nullptr);
}

namespace {

// Marks the node itself and everything below it. A list of pending nodes replaces recursion, and
// the order of the visits does not matter.
void setArchivedBelow(Node *node, bool archived)
{
    std::vector<Node *> pending{node};
    while (!pending.empty()) {
        Node *n = pending.back();
        pending.pop_back();
        n->setArchived(archived);
        for (Node *child : n->children())
            pending.push_back(child);
    }
}

} // namespace

// Only sets the flags. Unlike archiveNode it neither stops the timer nor moves the node.
void DataProvider::archiveSubtree(Node *node)
{
    if ((node = here(node)))
        setArchivedBelow(node, true);
}

// Clears the flag on the whole subtree, including nodes that had been archived on their own
// before; that earlier state is not remembered.
void DataProvider::unarchiveSubtree(Node *node)
{
    if ((node = here(node)))
        setArchivedBelow(node, false);
}

QByteArray DataProvider::archiveObjectURI(const ManagedObject *object)
{
    if (!object)
        return {};
    // The timer archives its task and session at every start and pause; the archive of a URI
    // never changes, so the recent ones are kept (per thread, a few dozen at most).
    thread_local QHash<QString, QByteArray> recent;
    const QString uri = object->uriRepresentation();
    if (const auto found = recent.constFind(uri); found != recent.cend())
        return *found;
    QString error;
    const QByteArray data
            = platform::KeyedArchiver::archivedData(QVariant(QUrl(uri)), &error);
    // A failure gives empty data and is not kept, so the next call for the same object tries
    // again.
    if (data.isEmpty()) {
        qWarning("DataProvider: cannot archive an object reference: %s", qUtf8Printable(error));
        return data;
    }
    // The store of recent archives is emptied as a whole once it holds 64, which bounds its size
    // without tracking which entry is oldest.
    if (recent.size() >= 64)
        recent.clear();
    recent.insert(uri, data);
    return data;
}

// --- Sessions and rule sets --------------------------------------------------------------------

void DataProvider::setHasRunningSession(Node *node, bool flag)
{
    node = here(node);
    std::vector<Node *> path;
    // Sets the flag on the node and on each ancestor without looking at their other children. A
    // caller that clears one chain and sets another must therefore clear first. All flags are
    // written before the first notification, so an observer that reads a neighbour on the path
    // sees its new state.
    for (Node *n = node; n; n = n->parent()) {
        n->setHasRunningSession(flag);
        path.push_back(n);
    }
    // From the root down, each node for itself and everything above it.
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        (*it)->notifyEffectiveDurationChanged();
}

Session *DataProvider::createSession(const SessionVO &record)
{
    auto *session = m_context->insert<Session>();
    session->setBegin(record.begin);
    session->setEnd(record.end);
    // Needs both dates in place. The session has no task yet, so no total is queued here;
    // setSessionTask does that once the session is assigned.
    updateConfirmedDuration(session);
    session->setOriginalEnd(record.originalEnd);
    session->setNotes(record.notes.value_or(QString()));
    session->setRoundingTo(clampedToInt16(record.roundingTo));
    session->setRoundingMethod(clampedToInt16(record.roundingMethod));
    return session;
}

std::vector<Session *> DataProvider::fetchSessions(Date from, Date to,
                                                   std::span<const Task *const> tasks,
                                                   std::span<const Task *const> excludedTasks,
                                                   bool includeArchived, std::int16_t billableState)
{
    const SessionTaskFilter filter(tasks, excludedTasks, includeArchived, billableState);
    FetchRequest<Session> request;
    // The begin index keeps each session's span: only the sessions that meet the range are
    // looked at.
    request.range = KeyRange::overlappingDates("begin", from, to);
    // Both bounds are inclusive. For a range from 9 to 17, a session from 8 to 10 matches by its
    // end and one from 8 to 18 because it covers the range. One begun at 8 and still running does
    // not match, as it has no end to compare.
    request.predicate = [&](const Session &session) {
        const std::optional<Date> begin = session.begin();
        const std::optional<Date> end = session.end();
        const bool inRange = (begin && *begin >= from && *begin <= to)
                || (end && *end >= from && *end <= to)
                || (begin && end && *begin <= from && *end >= to);
        return inRange && filter.accepts(session);
    };
    request.sortDescriptors = {SortDescriptor<Session>::by(&Session::begin)};
    return m_context->fetch(request);
}

std::vector<Session *> DataProvider::sessionsInRange(Date from, Date to,
                                                     std::span<const Task *const> tasks,
                                                     std::span<const Task *const> excludedTasks,
                                                     bool includeArchived,
                                                     std::int16_t billableState)
{
    return fetchSessions(from, to, tasks, excludedTasks, includeArchived, billableState);
}

std::vector<Session *> DataProvider::sessionsInDayRange(Date from, Date to,
                                                        std::span<const Task *const> tasks)
{
    // Only the start is widened: 14:30 becomes the start of that day, while the end stands as
    // given. Archived tasks are included.
    const Date dayStart = DateHelper::dateForType(from, DateForType::startOfDay);
    return fetchSessions(dayStart, to, tasks, {}, true, 0);
}

std::vector<Session *> DataProvider::allSessions()
{
    FetchRequest<Session> request;
    request.sortDescriptors = {SortDescriptor<Session>::by(&Session::begin)};
    return m_context->fetch(request);
}

void DataProvider::updateSession(Session *session, const QVariantMap &values)
{
    session = here(session);
    if (!session)
        return;
    // The presence of the key decides, not its value: a null or unusable task takes the session
    // away from its task. This comes before the dates so that a changed duration is queued for the
    // new task.
    if (values.contains(QStringLiteral("task")))
        setSessionTask(session, taskValue(values.value(QStringLiteral("task"))));
    const std::optional<Date> begin = dateValue(values, QStringLiteral("begin"));
    const std::optional<Date> end = dateValue(values, QStringLiteral("end"));
    // A date can be replaced here but not removed, since a missing or unusable value leaves the
    // old one standing.
    if (begin)
        session->setBegin(begin);
    if (end)
        session->setEnd(end);
    if (begin || end)
        updateConfirmedDuration(session);
    if (values.contains(QStringLiteral("notes"))) {
        const QVariant notes = values.value(QStringLiteral("notes"));
        session->setNotes(notes.metaType().id() == QMetaType::QString ? notes.toString()
                                                                      : QString());
    }
}

// Takes the session's share out of the old task and gives it to the new one. If both are the same
// task, the running flag goes off and comes on again.
void DataProvider::setSessionTask(Session *session, Task *task)
{
    session = here(session);
    task = here(task);
    if (!session)
        return;
    Task *previous = session->task();
    if (previous) {
        if (session->isRunning() && previous->hasRunningSession())
            setHasRunningSession(previous, false);
        if (session->confirmedDuration() > 0)
            _nodesWantUpdateConfirmedDuration.insert(previous);
    }
    session->setTask(task);
    // Has to follow setTask, so that the sum no longer includes the session. The old task and its
    // folders are summed at once, while the new task waits in the queue.
    if (previous)
        updateTaskConfirmedDuration(previous);
    if (task) {
        if (session->isRunning())
            setHasRunningSession(task, true);
        if (session->confirmedDuration() > 0)
            _nodesWantUpdateConfirmedDuration.insert(task);
    }
}

void DataProvider::updateConfirmedDuration(Session *session)
{
    session = here(session);
    if (!session)
        return;
    // Must be checked before the duration is overwritten. A session already saved, with duration 0
    // and no pending change to it, has added nothing to its task's total, which is what
    // addFinishedSessionToItsTotal relies on.
    if (!session->isInserted() && session->confirmedDuration() == 0.0) {
        const std::vector<std::string> changed = session->changedKeys();
        if (std::find(changed.begin(), changed.end(), "confirmedDuration") == changed.end())
            m_sessionSavedAtZero = session;
    }
    session->setConfirmedDuration(confirmedDurationOf(*session));
    if (Task *task = session->task())
        _nodesWantUpdateConfirmedDuration.insert(task);
}

// Sums at once instead of queueing, first the task and then each folder above it, so the folders
// read the fresh total.
void DataProvider::updateTaskConfirmedDuration(Task *task)
{
    task = here(task);
    if (!task)
        return;
    recountTask(task);
    if (Folder *folder = task->parent())
        updateFolderConfirmedDuration(folder);
}

void DataProvider::recountTask(Task *task)
{
    double total = 0.0;
    for (const Session *session : task->sessions())
        total += session->confirmedDuration();
    task->setConfirmedDuration(total);
    // From here on the stored total is known to be the plain sum of the sessions in their order, a
    // condition for adding to it later.
    m_recountedTasks.insert(task);
}

// Returns true when it has dealt with the queue itself. On false nothing has been changed, and the
// queued nodes still need the full recount.
bool DataProvider::addFinishedSessionToItsTotal(const std::vector<ManagedObject *> &changed)
{
    // The sum over a task's sessions, which grows with them, costs every pause of the timer.
    // When the one change is the task's last session ending, the sum over the same sessions in
    // the same order is the total before (which had the session's 0 last) plus the session's
    // duration, to the last bit: so it is taken from the total. Anything else adds up.
    if (_nodesWantUpdateConfirmedDuration.size() != 1)
        return false;
    if (changed.size() != 1 || !changed.front()->isKindOf(Session::entity()))
        return false;
    auto *session = static_cast<Session *>(changed.front());
    Task *task = session->task();
    if (session != m_sessionSavedAtZero || !session->isUpdated() || !task
        || !_nodesWantUpdateConfirmedDuration.contains(task) || !m_recountedTasks.contains(task))
        return false;
    // If the session has just changed tasks, its new task's total was not built with it, so adding
    // would not match a fresh sum.
    const std::vector<std::string> keys = session->changedKeys();
    if (std::find(keys.begin(), keys.end(), "task") != keys.end())
        return false;
    // Rounding depends on the order of addition, so the session must be the last one summed. With
    // 60, 30 and 0 the total is 90; when the last ends at 45, 90 + 45 equals the full sum of 135.
    const auto sessions = task->sessions();
    if (sessions.empty() || sessions[sessions.size() - 1] != session)
        return false;
    _nodesWantUpdateConfirmedDuration.clear();
    task->setConfirmedDuration(task->confirmedDuration() + session->confirmedDuration());
    if (Folder *folder = task->parent())
        updateFolderConfirmedDuration(folder);
    return true;
}

// Each level adds up only its direct children, so their totals must be current when this starts.
// Going upward, every folder then finds the one below already updated.
void DataProvider::updateFolderConfirmedDuration(Folder *folder)
{
    for (folder = here(folder); folder; folder = folder->parent()) {
        double total = 0.0;
        for (const Node *child : folder->children())
            total += child->confirmedDuration();
        folder->setConfirmedDuration(total);
    }
}

std::vector<RuleSet *> DataProvider::activeRuleSets()
{
    FetchRequest<RuleSet> request;
    // An archived task's rule set is skipped but keeps its active flag, so it counts again once
    // the task is unarchived.
    request.predicate = [](const RuleSet &ruleSet) {
        const Task *task = ruleSet.task();
        return ruleSet.active() && task && !task->archived();
    };
    return m_context->fetch(request);
}

// Without a data manager the deletions stay pending in the context.
void DataProvider::deleteAllNodes()
{
    removeAllNodes();
    if (m_coreDataManager)
        m_coreDataManager->saveChanges();
}

void DataProvider::removeAllNodes()
{
    // The timer lets go first, because the task and session it may hold are about to be deleted.
    TimerControl::clear();
    TimerControl::setIdle();
    postCleared();

    FetchRequest<Node> roots;
    roots.predicate = [](const Node &node) { return node.parent() == nullptr; };
    // Only the roots are deleted by hand; what lies below depends on the model's delete rules to
    // go with them.
    for (Node *node : m_context->fetch(roots))
        m_context->deleteObject(node);
    // What no node owns would outlive the data it belonged to and show up again after a
    // restore: sessions without a task, rule sets without a task, rules without a place.
    FetchRequest<Session> orphanSessions;
    orphanSessions.predicate = [](const Session &session) { return !session.task(); };
    for (Session *session : m_context->fetch(orphanSessions))
        m_context->deleteObject(session);
    FetchRequest<RuleSet> orphanRuleSets;
    orphanRuleSets.predicate = [](const RuleSet &ruleSet) { return !ruleSet.task(); };
    for (RuleSet *ruleSet : m_context->fetch(orphanRuleSets))
        m_context->deleteObject(ruleSet);
    FetchRequest<RuleBase> orphanRules;
    // A rule with a set or a parent is left to that owner, so only rules with neither are deleted
    // here.
    orphanRules.predicate = [](const RuleBase &rule) { return !rule.set() && !rule.parent(); };
    for (RuleBase *rule : m_context->fetch(orphanRules))
        m_context->deleteObject(rule);
}

ManagedObject *DataProvider::objectForDefaultsKey(const std::optional<QString> &key)
{
    if (!key)
        return nullptr;
    // A key that is absent or holds something other than bytes gives null, like a reference that
    // no longer resolves.
    const QVariant value = platform::UserDefaults::standard().objectForKey(*key);
    if (value.metaType().id() != QMetaType::QByteArray)
        return nullptr;
    return objectFromArchivedURI(value.toByteArray());
}

ManagedObject *DataProvider::objectFromArchivedURI(const QByteArray &data)
{
    const std::optional<QVariant> root = platform::KeyedUnarchiver::unarchive(data);
    if (!root || root->metaType().id() != QMetaType::QUrl)
        return nullptr;
    // URLs keep their host (the store's identifier) in lower case; the store writes it in upper
    // case. The rest of the URI is matched as it stands.
    const QUrl url = root->toUrl();
    const QString uuid = m_context->store().uuid();
    // A reference made for another store is refused, since its path could otherwise match an
    // unrelated object in this one.
    if (url.scheme() != QStringLiteral("x-coredata")
        || url.host().compare(uuid, Qt::CaseInsensitive) != 0)
        return nullptr;
    return m_context->objectForURI(QStringLiteral("x-coredata://") + uuid + url.path());
}

bool DataProvider::updateQueuedConfirmedDurations(const std::vector<ManagedObject *> &deleted)
{
    // The queue is taken out before the work starts, so anything queued during the pass waits for
    // the next one. The clear is needed because a moved-from set has no guaranteed content.
    const std::unordered_set<Node *> queue = std::move(_nodesWantUpdateConfirmedDuration);
    _nodesWantUpdateConfirmedDuration.clear();
    // Only nodes are queued: the sessions a restore deletes (a million of them) need no set.
    std::unordered_set<const ManagedObject *> gone;
    if (!queue.empty()) {
        for (const ManagedObject *object : deleted)
            if (object->isKindOf(Node::entity()))
                gone.insert(object);
    }
    // Each folder is summed once, after every child below it: thousands of new tasks in one
    // folder (an import) would otherwise sum its children once for each of them.
    std::unordered_set<Folder *> folders;
    const auto queueFolder = [&](Folder *folder) {
        // Stops at the first folder already collected, because its ancestors were collected with
        // it. For tasks in A/B and A/C, the first adds B and A; the second adds C and stops at A.
        for (folder = here(folder); folder && folders.insert(folder).second;)
            folder = folder->parent();
    };
    bool recomputed = false;
    for (Node *node : queue) {
        if (node->isDeleted() || gone.contains(node))
            continue;
        if (node->isTask()) {
            Task *task = here(static_cast<Task *>(node));
            if (!task)
                continue;
            // Every queued task is summed in this loop, before the first folder is, so the folders
            // below add up finished totals.
            recountTask(task);
            queueFolder(task->parent());
        } else if (node->isFolder()) {
            queueFolder(static_cast<Folder *>(node));
        }
        recomputed = true;
    }
    std::vector<std::pair<int, Folder *>> deepestFirst;
    deepestFirst.reserve(folders.size());
    for (Folder *folder : folders) {
        // Depth is the number of folders above: 0 at the root level, 1 for a folder inside it.
        int depth = 0;
        for (const Folder *above = folder->parent(); above; above = above->parent())
            ++depth;
        deepestFirst.emplace_back(depth, folder);
    }
    // A subfolder is always deeper than its parent, so going from the deepest up has it summed
    // before the parent reads it. The order within one depth makes no difference.
    std::sort(deepestFirst.begin(), deepestFirst.end(),
              [](const auto &a, const auto &b) { return a.first > b.first; });
    for (const auto &[depth, folder] : deepestFirst) {
        double total = 0.0;
        for (const Node *child : folder->children())
            total += child->confirmedDuration();
        folder->setConfirmedDuration(total);
    }
    // True when at least one queued node still existed, so the caller can tell whether totals may
    // have been written.
    return recomputed;
}
