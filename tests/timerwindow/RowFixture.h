#pragma once

#include "model/ModelFixture.h"

#include "engine/ColorSetManager.h"
#include "model/DataProvider.h"
#include "model/Rule.h"
#include "model/RuleSet.h"

#include <QApplication>
#include <QWidget>

#include <initializer_list>

namespace tikora::test {

// A store with tasks and folders for the rows of the task lists, and the timer's running session
// as the rows read it.
class RowFixture : public ModelFixture
{
protected:
    void TearDown() override
    {
        ColorSetManager::resetShared();
        ModelFixture::TearDown();
    }

    Task *task(const char *name, int colorId = 6, Folder *parent = nullptr)
    {
        Task *t = makeTask(name, parent);
        t->setColorId(std::int16_t(colorId));
        return t;
    }

    // The timer starts `task`: its session becomes the current one, then the task and its
    // folders hold the running session.
    Session *start(Task *t, bool autotracked = false)
    {
        Session *session = makeSession(t, clock.now().addingTimeInterval(-600), std::nullopt);
        session->setAutotracked(autotracked);
        session->setIsRunning(true);
        setCurrentSession(session);
        for (Node *node = t; node; node = node->parent())
            node->setHasRunningSession(true);
        return session;
    }

    // The timer pauses: the session ends and nothing runs.
    void pause(Task *t, Session *session)
    {
        session->setEnd(clock.now());
        session->setIsRunning(false);
        for (Node *node = t; node; node = node->parent())
            node->setHasRunningSession(false);
    }

    // What the timer writes once sessions' times change: their counted time and the totals of
    // their tasks and folders, saved at once.
    static void countAndSave(std::initializer_list<Session *> sessions)
    {
        DataProvider &provider = *DataProvider::shared();
        for (Session *session : sessions)
            provider.updateConfirmedDuration(session);
        provider.saveWithQueuedTotals();
    }

    void addRule(Task *t)
    {
        auto *ruleSet = context().insert<RuleSet>();
        ruleSet->setTask(t);
        context().insert<Rule>()->setSet(ruleSet);
    }

    // Shows `widget` as an active window, so that its fields can take the keyboard focus.
    static void activate(QWidget &widget)
    {
        widget.show();
        widget.activateWindow();
        QApplication::processEvents();
    }
};

} // namespace tikora::test
