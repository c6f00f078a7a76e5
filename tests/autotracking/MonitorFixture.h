#pragma once

#include "FakeActivitySource.h"
#include "app/TimerFixture.h"
#include "engine/autotracking/ATIntentPrompt.h"
#include "engine/autotracking/ATTaskSelectionPrompt.h"
#include "engine/autotracking/AutoTrackingMonitor.h"
#include "model/Match.h"
#include "model/Rule.h"
#include "model/RuleSet.h"

#include <cmath>
#include <memory>
#include <vector>

namespace autotracking::test {

// Prompts that only note what the monitor does with them; the test answers for the user.
class FakeIntentPrompt : public ATIntentPrompt
{
public:
    void updateTexts() override { ++textUpdates; }
    void showWindow() override { ++shows; }
    void close() override { ++closes; }

    int textUpdates = 0;
    int shows = 0;
    int closes = 0;
};

class FakeTaskSelectionPrompt : public ATTaskSelectionPrompt
{
public:
    void showWindow() override { ++shows; }
    void close() override { ++closes; }

    int shows = 0;
    int closes = 0;
};

// How a test task's rule set behaves.
struct Behaviour
{
    RuleStartType start = RuleStartType::startAutomatically;
    std::int16_t startDelayIndex = 1; // 30 s
    RulePauseType pause = RulePauseType::pauseAutomatically;
    std::int16_t pauseDelayIndex = 1; // 30 s
    bool active = true;
};

// The timer's launch (a store, the shared data provider and the timer on a manual clock) with an
// auto-tracking monitor on a fake activity source, and prompts that the test answers.
class MonitorFixture : public tikora::test::TimerFixture
{
protected:
    static inline const QString editor = QStringLiteral("org.example.Editor");

    void SetUp() override
    {
        TimerFixture::SetUp();
        makeMonitor();
    }

    void TearDown() override
    {
        monitor.reset();
        TimerFixture::TearDown();
    }

    void makeMonitor(platform::LoginManager *loginManager = nullptr)
    {
        monitor.reset();
        auto fake = std::make_unique<FakeActivitySource>();
        source = fake.get();
        monitor = std::make_unique<AutoTrackingMonitor>(std::move(fake), loginManager);
        monitor->setIntentPromptFactory([this] {
            auto prompt = std::make_shared<FakeIntentPrompt>();
            intentPrompts.push_back(prompt);
            return prompt;
        });
        monitor->setTaskSelectionPromptFactory([this] {
            auto prompt = std::make_shared<FakeTaskSelectionPrompt>();
            selectionPrompts.push_back(prompt);
            return prompt;
        });
    }

    // A task whose rule set matches while a window title contains `text`. Saved.
    Task *trackedTask(const char *name, const char *text, Behaviour behaviour = {},
                      Folder *parent = nullptr)
    {
        Task *task = makeTask(name, parent);
        auto *ruleSet = context().insert<RuleSet>();
        ruleSet->setActive(behaviour.active);
        ruleSet->setStartTypeIndex(static_cast<std::int16_t>(behaviour.start));
        ruleSet->setStartDelayIndex(behaviour.startDelayIndex);
        ruleSet->setPauseTypeIndex(static_cast<std::int16_t>(behaviour.pause));
        ruleSet->setPauseDelayIndex(behaviour.pauseDelayIndex);
        ruleSet->setTask(task);
        auto *rule = context().insert<Rule>();
        rule->setActive(true);
        rule->setTypeValue(static_cast<std::int16_t>(RuleType::windowTitle));
        rule->setRelationValue(static_cast<std::int16_t>(RuleRelation::contains));
        rule->setText(QString::fromUtf8(text));
        rule->setSet(ruleSet);
        save();
        return task;
    }

    // The live match of the task's rule set.
    Match *matchOf(const Task *task) const
    {
        for (const auto &match : monitor->matches())
            if (match->ruleSet->task() == task)
                return match.get();
        return nullptr;
    }

    // The editor comes to the front with a window of that title.
    void show(const char *title) { source->show(editor, QString::fromUtf8(title)); }

    Session *current() { return timer().currentSession(); }

    // The countdown's progress, which must always be a number.
    float progress() const
    {
        const float value = monitor->countdownProgress();
        EXPECT_FALSE(std::isnan(value));
        return value;
    }

    std::unique_ptr<AutoTrackingMonitor> monitor;
    FakeActivitySource *source = nullptr;
    std::vector<std::shared_ptr<FakeIntentPrompt>> intentPrompts;
    std::vector<std::shared_ptr<FakeTaskSelectionPrompt>> selectionPrompts;
};

} // namespace autotracking::test
