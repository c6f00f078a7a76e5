#include "engine/jira/OperationQueue.h"

#include <QTimer>

OperationQueue::OperationQueue(QObject *parent) : QObject(parent) { }

OperationQueue::~OperationQueue()
{
    // A running operation's reply must not come back into a queue that is gone.
    if (m_running)
        m_running->setFinishedCallback(nullptr);
}

void OperationQueue::addOperation(std::shared_ptr<AsynchronousOperation> operation)
{
    if (!operation)
        return;
    if (operation->group() != 0 && isGroupCancelled(operation->group()))
        operation->cancel();
    m_waiting.push_back(std::move(operation));
    scheduleNext();
}

void OperationQueue::cancelAllOperations()
{
    // The running one is marked too; its request goes on and its reply is still handled.
    if (m_running)
        m_running->cancel();
    for (const auto &operation : m_waiting)
        operation->cancel();
}

void OperationQueue::cancelGroup(quint64 group)
{
    if (group == 0)
        return;
    m_cancelledGroups.insert(group);
    for (const auto &operation : m_waiting) {
        if (operation->group() == group)
            operation->cancel();
    }
}

int OperationQueue::operationCount() const
{
    return int(m_waiting.size()) + (m_running ? 1 : 0);
}

void OperationQueue::scheduleNext()
{
    if (m_running || m_startScheduled || m_waiting.empty())
        return;
    m_startScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_startScheduled = false;
        startNext();
    });
}

void OperationQueue::startNext()
{
    if (m_running || m_waiting.empty())
        return;
    m_running = std::move(m_waiting.front());
    m_waiting.pop_front();
    AsynchronousOperation *operation = m_running.get();
    operation->setFinishedCallback([this, operation] { operationFinished(operation); });
    operation->start();
}

void OperationQueue::operationFinished(AsynchronousOperation *operation)
{
    if (m_running.get() != operation)
        return;
    // The operation is still on the stack of whoever finished it: it goes from the event loop.
    auto done = std::move(m_running);
    m_running.reset();
    QTimer::singleShot(0, this, [this, done] {
        if (isIdle())
            emit idle();
    });
    scheduleNext();
}
