#include "engine/exchange/ExchangeGuard.h"

#include "engine/exchange/ExchangePresenter.h"

#include <QTimer>

#include <deque>
#include <memory>
#include <utility>

namespace {

struct ExchangeGuardState
{
    std::optional<ExchangeGuard::Activity> running;
    std::deque<std::function<void()>> waiting;
    bool drainQueued = false;
    bool refusing = false; // the program is ending
    std::function<void()> stop; // of the running activity, while it can stop without a trace
};

ExchangeGuardState &exchangeGuardState()
{
    static ExchangeGuardState state;
    return state;
}

void drainExchangeWaiting()
{
    ExchangeGuardState &state = exchangeGuardState();
    state.drainQueued = false;
    while (!state.running && !state.waiting.empty()) {
        std::function<void()> action = std::move(state.waiting.front());
        state.waiting.pop_front();
        action();
    }
}

void queueExchangeDrain()
{
    ExchangeGuardState &state = exchangeGuardState();
    if (state.drainQueued || state.waiting.empty() || !QCoreApplication::instance())
        return;
    state.drainQueued = true;
    // From the event loop, not from inside the work that just ended: its caller may still be
    // unwinding (closing its windows, telling the user).
    QTimer::singleShot(0, QCoreApplication::instance(), drainExchangeWaiting);
}

} // namespace

ExchangeGuard::ExchangeGuard(Activity activity) : m_activity(activity)
{
    exchangeGuardState().running = activity;
}

ExchangeGuard::ExchangeGuard(ExchangeGuard &&other) noexcept : m_activity(other.m_activity)
{
    other.m_activity.reset();
}

ExchangeGuard &ExchangeGuard::operator=(ExchangeGuard &&other) noexcept
{
    if (this != &other) {
        release();
        m_activity = other.m_activity;
        other.m_activity.reset();
    }
    return *this;
}

ExchangeGuard::~ExchangeGuard()
{
    release();
}

void ExchangeGuard::release()
{
    if (!m_activity)
        return;
    m_activity.reset();
    exchangeGuardState().running.reset();
    exchangeGuardState().stop = nullptr;
    queueExchangeDrain();
}

ExchangeGuard ExchangeGuard::tryBegin(Activity activity)
{
    if (exchangeGuardState().running || exchangeGuardState().refusing)
        return {};
    return ExchangeGuard(activity);
}

bool ExchangeGuard::tellIfRunning(QObject *parent)
{
    // Nothing begins any more: a file panel put up now (from the tray's menu while the quit's
    // alert waits) would only keep the program from ending until the user answered it.
    if (exchangeGuardState().refusing)
        return true;
    const std::optional<Activity> other = exchangeGuardState().running;
    if (!other)
        return false;
    // Not waited for: the running work goes on while the message shows.
    ExchangePresenter::current().show(parent,
                                      {ExchangePresenter::Message::Style::warning,
                                       runningText(*other),
                                       waitText(),
                                       {tr("OK")}});
    return true;
}

ExchangeGuard ExchangeGuard::begin(Activity activity, QObject *parent)
{
    if (exchangeGuardState().refusing || tellIfRunning(parent))
        return {};
    return ExchangeGuard(activity);
}

bool ExchangeGuard::setEnding(bool ending)
{
    ExchangeGuardState &state = exchangeGuardState();
    const bool was = std::exchange(state.refusing, ending);
    if (ending && state.stop)
        std::exchange(state.stop, nullptr)();
    return was;
}

void ExchangeGuard::setStop(std::function<void()> stop)
{
    ExchangeGuardState &state = exchangeGuardState();
    if (!state.running)
        return;
    state.stop = std::move(stop);
    if (state.refusing && state.stop)
        std::exchange(state.stop, nullptr)();
}

std::optional<ExchangeGuard::Activity> ExchangeGuard::running()
{
    return exchangeGuardState().running;
}

void ExchangeGuard::whenIdle(std::function<void()> action)
{
    ExchangeGuardState &state = exchangeGuardState();
    if (!state.running && state.waiting.empty()) {
        action();
        return;
    }
    state.waiting.push_back(std::move(action));
    if (!state.running)
        queueExchangeDrain();
}

QString ExchangeGuard::runningText(Activity activity)
{
    switch (activity) {
    case Activity::csvImport:
        return tr("A CSV import is running");
    case Activity::restore:
        return tr("A backup is being restored");
    case Activity::backup:
        return tr("A backup is being written");
    }
    return {};
}

QString ExchangeGuard::waitText()
{
    return tr("Please wait until it has finished, then try again.");
}
