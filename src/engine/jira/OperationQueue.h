#pragma once

#include "engine/jira/AsynchronousOperation.h"

#include <QObject>

#include <deque>
#include <memory>
#include <set>

// A serial queue of operations: one runs at a time, in the order they were added, and the next
// starts only after the one before has finished (for a network operation: after its reply was
// handled). Operations start from the event loop, never inside addOperation. Main thread only.
class OperationQueue : public QObject
{
    Q_OBJECT
public:
    explicit OperationQueue(QObject *parent = nullptr);
    ~OperationQueue() override;

    void addOperation(std::shared_ptr<AsynchronousOperation> operation);

    // Cancels every operation: each waiting one finishes without doing its work when its turn
    // comes; the running one goes on and ends as usual.
    void cancelAllOperations();
    // The same for the operations of one group, now and added later.
    void cancelGroup(quint64 group);
    bool isGroupCancelled(quint64 group) const { return m_cancelledGroups.contains(group); }
    // A new group number, unique for the queue.
    quint64 newGroup() { return ++m_lastGroup; }

    // Waiting and running operations.
    int operationCount() const;
    bool isIdle() const { return operationCount() == 0; }

signals:
    // The queue has nothing left to run.
    void idle();

private:
    void scheduleNext();
    void startNext();
    void operationFinished(AsynchronousOperation *operation);

    std::deque<std::shared_ptr<AsynchronousOperation>> m_waiting;
    std::shared_ptr<AsynchronousOperation> m_running;
    std::set<quint64> m_cancelledGroups;
    quint64 m_lastGroup = 0;
    bool m_startScheduled = false;
};
