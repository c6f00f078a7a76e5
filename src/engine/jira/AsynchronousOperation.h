#pragma once

#include <QtGlobal>

#include <functional>

// One step of work on an OperationQueue that stays running after start() has returned and ends
// only when its work calls finish(): the shape of a network request, whose reply comes later.
//
// waiting -> running (start on an operation that is not cancelled; main() then begins the work)
// waiting -> finished (start on a cancelled operation: main() is never called)
// running -> finished (finish)
//
// Everything runs on the main thread, so the state needs no lock.
class AsynchronousOperation
{
public:
    AsynchronousOperation() = default;
    virtual ~AsynchronousOperation() = default;
    AsynchronousOperation(const AsynchronousOperation &) = delete;
    AsynchronousOperation &operator=(const AsynchronousOperation &) = delete;

    bool isExecuting() const { return m_executing; }
    bool isFinished() const { return m_finished; }
    bool isCancelled() const { return m_cancelled; }

    // Runs the operation, or finishes it at once when it was cancelled before its turn.
    void start();
    // Marks the operation cancelled. Work already running is not stopped: it still ends through
    // finish().
    virtual void cancel() { m_cancelled = true; }
    // Ends the operation; a second call changes nothing.
    void finish();

    // Operations of one group are cancelled together (OperationQueue::cancelGroup); 0 is none.
    quint64 group() const { return m_group; }
    void setGroup(quint64 group) { m_group = group; }

    // Called once the operation has finished (the queue starts the next one from it).
    void setFinishedCallback(std::function<void()> callback) { m_onFinished = std::move(callback); }

protected:
    // Begins the work. Every operation overrides it.
    virtual void main() = 0;

private:
    bool m_executing = false;
    bool m_finished = false;
    bool m_cancelled = false;
    quint64 m_group = 0;
    std::function<void()> m_onFinished;
};
