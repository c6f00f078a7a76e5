/*
 * Moves an operation through its states and reports its end once through the callback.
 */
#include "engine/jira/AsynchronousOperation.h"

void AsynchronousOperation::start()
{
    if (m_finished || m_executing)
        return;
    if (m_cancelled) {
        finish();
        return;
    }
    m_executing = true;
    main();
}

void AsynchronousOperation::finish()
{
    if (m_finished)
        return;
    m_executing = false;
    m_finished = true;
    if (auto callback = std::move(m_onFinished)) {
        // A moved-from std::function has an unspecified state, so it is emptied explicitly.
        m_onFinished = nullptr;
        callback();
    }
}
