/*
 * Forwards the model's requests to whichever actions and task reader are installed at the moment.
 * Both are kept in function-local statics, created on first use and shared by the static methods
 * below. Each action is tested before it is called, so a set that fills in just some of them works
 * too.
 */
#include "model/TimerControl.h"

#include <utility>

namespace {

TimerControl::Actions &installedActions()
{
    static TimerControl::Actions actions;
    return actions;
}

TimerControl::TaskReader &installedTaskReader()
{
    static TimerControl::TaskReader reader;
    return reader;
}

} // namespace

void TimerControl::pauseSession(platform::Date at, bool byAutotracking)
{
    if (const auto &pause = installedActions().pauseSession)
        pause(at, byAutotracking);
}

void TimerControl::clear()
{
    if (const auto &clear = installedActions().clear)
        clear();
}

void TimerControl::setIdle()
{
    if (const auto &setIdle = installedActions().setIdle)
        setIdle();
}

std::function<void()> TimerControl::keepState()
{
    if (const auto &keep = installedActions().keepState)
        return keep();
    // The fallback is a real callable, because calling an empty std::function would throw.
    return [] {};
}

TimerControl::Actions TimerControl::install(Actions actions)
{
    // The old set is moved out rather than dropped, so a caller can install it again afterwards.
    return std::exchange(installedActions(), std::move(actions));
}

Task *TimerControl::currentTask()
{
    const TaskReader &reader = installedTaskReader();
    return reader ? reader() : nullptr;
}

TimerControl::TaskReader TimerControl::installCurrentTask(TaskReader reader)
{
    return std::exchange(installedTaskReader(), std::move(reader));
}
