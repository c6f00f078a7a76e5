#pragma once

#include "model/FlatNodeStuctureItem.h"
#include "model/HourlyRateChangeOption.h"
#include "platform/Date.h"
#include "platform/ErrorPresentation.h"
#include "platform/ObservationToken.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_set>
#include <vector>

namespace platform::store {
class Context;
class ManagedObject;
struct SaveNotice;
} // namespace platform::store
class CoreDataManager;
class Folder;
class Node;
class RuleSet;
class Session;
class SessionVO;
class Task;

// The data interface over one context: the tree of folders and tasks, sessions, rule sets and
// the references to objects that the user defaults keep. DataProvider::shared() works on the
// main context; it stays empty until the application sets it at launch, right after building the
// store. An edit form makes its own provider over its child context, so that the same operations
// act on the form's draft.
//
// Nothing here saves, except deleteAllNodes, the launch repairs and the processing after a save:
// callers save through the shared provider's coreDataManager. Every save of the provider's
// context is processed before the save returns (managedObjectContextDidSave). Lookups never fail
// loudly; an empty result is the answer. Objects given from another context (an edit form's)
// stand for their counterparts in this one. Main thread only.
class DataProvider
{
public:
    explicit DataProvider(platform::store::Context &context,
                          CoreDataManager *coreDataManager = nullptr);
    virtual ~DataProvider();
    DataProvider(const DataProvider &) = delete;
    DataProvider &operator=(const DataProvider &) = delete;

    static DataProvider *shared();
    // Makes `provider` the shared one (nullptr empties the slot); returns the previous one.
    static std::unique_ptr<DataProvider> setShared(std::unique_ptr<DataProvider> provider);

    platform::store::Context &context() const { return *m_context; }
    platform::store::Context &managedObjectContext() const { return *m_context; }
    // The manager whose saveChanges keeps what changed; none for an edit form's provider.
    CoreDataManager *coreDataManager() const { return m_coreDataManager; }
    void setCoreDataManager(CoreDataManager *manager) { m_coreDataManager = manager; }

    // Tasks and folders whose confirmed duration is recomputed after the context's next save.
    // Moves and session changes add to it, and so does code that deletes finished sessions or
    // nodes, before it saves.
    std::unordered_set<Node *> _nodesWantUpdateConfirmedDuration;

    // --- The node tree ---------------------------------------------------------------------

    // The number of tasks.
    virtual int taskCount();
    // The first folder, or the first unarchived task, that stands for a Jira issue or project;
    // the find-or-create forms insert a new, empty one when there is none. An empty identifier
    // stands for nothing, so that it never takes over a folder or task of the user's own.
    virtual Folder *findOrCreateFolder(const QString &issueId);
    virtual Folder *folderWithIssueId(const QString &issueId);
    virtual Task *findOrCreateTask(const QString &issueId);
    // The folder's children, or the root level for none, archived ones included, by order.
    virtual std::vector<Node *> childNodes(Folder *parent);
    // The tree below `parent` in display order for pickers: the nodes of the first level whose
    // archived flag equals `archived`, each folder followed by its own listing (unarchived
    // nodes only below the first level); tasks only when asked for.
    virtual std::vector<FlatNodeStuctureItem> flatNodeStructure(Folder *parent, int level,
                                                                bool includeTasks, bool archived);
    // Puts the node at `index` among its siblings (counted without it; clamped to the list) and
    // renumbers them 0...n-1.
    virtual void moveNodeToIndex(Node *node, int index);
    // Drops the nodes, in their order, as one block into `parent` (none: the root level) before
    // the child at `index`, and renumbers the target's children. A node that cannot go there (a
    // folder into its own subtree) stays where it is.
    virtual void moveNodes(std::span<Node *const> nodes, Folder *parent, int index);
    // Gives the node a new parent, at `index` or at the end. Queues both parents for new totals,
    // moves the running marker along, and a task takes its new folder's colour. False, with
    // nothing changed, when the node cannot go there.
    virtual bool moveNodeToParent(Node *node, Folder *parent,
                                  std::optional<int> index = std::nullopt);
    // Archives the node and its subtree (nothing when already archived); the timer first lets
    // go of a running session below it.
    virtual void archiveNode(Node *node, bool moveToRoot);

    // Writes a folder's or task's editable attributes from `values`, in this order: "name",
    // "hasIntegrated", "issueId" (strings and Bools), "parent" (present: a Folder moves the node
    // to its end, anything else to the end of the root level), "colorId" (16-bit integer; the
    // node's direct tasks take it too), "notes" (tasks; present: a string, anything else clears),
    // "archived" with "moveToRoot" (Bools), then the billing step when any of "isBillableSet",
    // "isBillable", "hourlyRateIsSet", "hourlyRate" is present, with "hourlyRateChangeOption"
    // (default doNotApply). Values of another type count as absent. A "parent" inside the
    // node's own subtree (or the node itself) refuses the whole dictionary: nothing changes and
    // the error says why. Does not save.
    virtual std::optional<platform::ErrorReport> updateNode(Node *node, const QVariantMap &values);
    // Sets the node's billable flag (a folder hands it down to the nodes below that have its old
    // rate), its rate, and stamps sessions by `option`. A billable node with rate 0 stamps its
    // parent's stored rate.
    void applyBillingChange(Node *node, bool isBillable, bool hourlyRateIsSet, float hourlyRate,
                            const HourlyRateChangeOption &option);
    // Stamp the sessions of every task in the node's subtree (only those overlapping the start of
    // `since`'s day until now): with the rate when billable, else as not billable.
    virtual void applyRateToAllSessions(float rate, Node *node, bool isBillable);
    virtual void applyRateToSessionsSince(float rate, Node *node, platform::Date since,
                                          bool isBillable);
    // With a rate: the rate, and a not-billable session becomes billable (billed and paid ones
    // keep their state). Without: no rate and not billable, whatever the state was.
    void stampRateOnSessions(std::span<Session *const> sessions, std::optional<float> rate);
    // The domain of the errors of updateNode.
    static inline const QString errorDomain = QStringLiteral("DataProviderError");
    enum ErrorCode { parentInsideSubtree = 1 };
    void archiveSubtree(Node *node);
    void unarchiveSubtree(Node *node);
    // The object's identifier URI as a keyed archive, for the user defaults; empty on failure.
    static QByteArray archiveObjectURI(const platform::store::ManagedObject *object);

    // --- Sessions and rule sets ------------------------------------------------------------

    // Sets or clears the running marker on the node and every folder above it, then announces
    // "effectiveDuration" from the root down.
    virtual void setHasRunningSession(Node *node, bool flag);
    // A new session from the record's times, notes and rounding (rounding values beyond 16
    // bits are clamped); no task, billing at the defaults.
    virtual Session *createSession(const SessionVO &record);
    // The sessions that begin, end or lie across [from, to] (bounds included; a running one
    // counts by its begin), by begin: only of `tasks` when given, else not of `excludedTasks`;
    // without archived tasks (and without sessions lacking a task) unless asked; only in
    // `billableState` unless it is 0. O(log n + k) on the main context.
    virtual std::vector<Session *> sessionsInRange(platform::Date from, platform::Date to,
                                                   std::span<const Task *const> tasks,
                                                   std::span<const Task *const> excludedTasks,
                                                   bool includeArchived,
                                                   std::int16_t billableState);
    // The same from the start of `from`'s day, all billing states, archived tasks included.
    virtual std::vector<Session *> sessionsInDayRange(platform::Date from, platform::Date to,
                                                      std::span<const Task *const> tasks);
    virtual std::vector<Session *> allSessions();
    // Applies "task" (present: that task, or none for anything that is not a task), "begin" and
    // "end" (dates; the confirmed duration follows) and "notes" (present: the string, or no
    // notes). Other keys and values of other kinds are ignored.
    virtual void updateSession(Session *session, const QVariantMap &values);
    // Moves the session to `task` (none: no task): the old task's total is recomputed at once,
    // the new one's queued; the running marker follows a running session.
    virtual void setSessionTask(Session *session, Task *task);
    // The session's whole seconds from begin to end (0 while running or when not positive);
    // queues its task.
    virtual void updateConfirmedDuration(Session *session);
    // The sum over the task's sessions, then every folder above it.
    virtual void updateTaskConfirmedDuration(Task *task);
    // The sum over the folder's children, then every folder above it.
    virtual void updateFolderConfirmedDuration(Folder *folder);
    // The active rule sets of unarchived tasks.
    virtual std::vector<RuleSet *> activeRuleSets();
    // Deletes every node with its sessions and rule sets (and any session, rule set or rule
    // left without an owner), after the timer let go of them, and saves through the manager.
    virtual void deleteAllNodes();
    // The same without saving: the caller saves the removal together with what takes its place.
    void removeAllNodes();
    // The object whose archived URI the standard user defaults keep under `key`; none when
    // there is no such value or object.
    virtual platform::store::ManagedObject *objectForDefaultsKey(const std::optional<QString> &key);
    // The object of an archiveObjectURI archive, in this context; none for anything else.
    virtual platform::store::ManagedObject *objectFromArchivedURI(const QByteArray &data);

    // Recomputes every queued task and folder (with the folders above) that is not deleted, or
    // among `deleted`, and empties the queue. True when something was recomputed. The
    // processing after a save works the queue off with this.
    bool updateQueuedConfirmedDurations(const std::vector<platform::store::ManagedObject *> &deleted
                                        = {});
    // Saves through the manager with the totals that the processing after the save would
    // recompute (the queued nodes, the tasks of the finished sessions the save writes) recomputed
    // first, so that they reach the file in the same commit. The processing then leaves what was
    // just recomputed as it is instead of adding up the same sessions again. Without a manager,
    // nothing is saved.
    void saveWithQueuedTotals();

    // The processing after every save of the context, before the save returns: sorts what was
    // saved into ManagedObjectContextChanges, makes the timer let go of a deleted current session
    // or task, recomputes the queued totals (the main provider then saves them, so that the
    // notice of that nested save comes first) and posts "WDManagedObjectContextDidChange".
    virtual void managedObjectContextDidSave(const platform::store::SaveNotice &notice);

    // --- Repairs of broken sessions, run together after the store opens and after an import,
    // in the order deleteBrokenSessions, repairReversedSessions, repairConfirmedDurations. The
    // main provider only. Failures are silent.
    //
    // Deletes, straight from the store, every session without a task or a begin, and every one
    // without an end except the timer's current session. Posts nothing; totals stay as they are.
    virtual void deleteBrokenSessions();
    // A session that ends before it begins ends at its begin; totals are recomputed and saved.
    virtual void repairReversedSessions();
    // A finished session of a second or more with a confirmed duration of 0 gets its whole
    // seconds; totals are recomputed and saved.
    virtual void repairConfirmedDurations();

private:
    template<typename T>
    T *here(T *object) const;
    // The sum over the task's sessions, without the folders above.
    void recountTask(Task *task);
    // `changed`: the context's pending changes.
    bool
    addFinishedSessionToItsTotal(const std::vector<platform::store::ManagedObject *> &changed);
    std::vector<Node *> siblingList(Folder *parent);
    std::vector<Session *> fetchSessions(platform::Date from, platform::Date to,
                                         std::span<const Task *const> tasks,
                                         std::span<const Task *const> excludedTasks,
                                         bool includeArchived, std::int16_t billableState);

    platform::store::Context *m_context;
    // What saveWithQueuedTotals recomputed for the save it runs; the processing of that save
    // takes it, so that a nested save finds it empty.
    std::unordered_set<Node *> m_totalsRecomputedForSave;
    // The tasks whose total was added up from their sessions in this run; the processing after
    // every save keeps such a total equal to the sum until a batch delete, which writes without
    // it. (The context never reuses an object's address while it lives.)
    std::unordered_set<const Task *> m_recountedTasks;
    // The session whose confirmed duration was 0 in the file when updateConfirmedDuration last
    // changed it; no session after a save.
    const Session *m_sessionSavedAtZero = nullptr;
    CoreDataManager *m_coreDataManager;
    platform::ObservationToken m_didSaveSubscription;
    platform::ObservationToken m_didBatchDeleteSubscription;
};
