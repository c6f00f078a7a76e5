/*
 * Builds a task, its rule set and one rule as linked objects in a single store context, then
 * writes them with one save. The manager lives only for the call, which the tests make before they
 * launch the application on that store.
 */
#include "AutoStartingTask.h"

#include "model/CoreDataManager.h"
#include "model/DataProvider.h"
#include "model/Rule.h"
#include "model/RuleSet.h"
#include "model/Task.h"
#include "platform/store/Context.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace tikora::test {

void writeAutoStartingTask(const QString &storeDirectory, const QString &taskName,
                           const AutoStartRule &spec)
{
    CoreDataManager manager(QStringLiteral("Wendro"), storeDirectory,
                            QStringLiteral("wendro.storedata"));
    DataProvider provider(manager.mainManagedObjectContext(), &manager);
    platform::store::Context &context = manager.mainManagedObjectContext();
    auto *task = context.insert<Task>();
    task->setName(taskName);
    auto *ruleSet = context.insert<RuleSet>();
    ruleSet->setActive(true);
    ruleSet->setStartTypeIndex(std::int16_t(RuleStartType::startAutomatically));
    ruleSet->setStartDelayIndex(0);
    ruleSet->setPauseTypeIndex(std::int16_t(RulePauseType::pauseAutomatically));
    ruleSet->setPauseDelayIndex(0);
    ruleSet->setTask(task);
    auto *rule = context.insert<Rule>();
    rule->setActive(true);
    rule->setTypeValue(std::int16_t(spec.type));
    rule->setRelationValue(std::int16_t(RuleRelation::contains));
    // An empty field is left unset: a title rule for "quarterly draft" sets no path, an
    // application rule no text.
    if (!spec.text.isEmpty())
        rule->setText(spec.text);
    if (!spec.applicationPath.isEmpty())
        rule->setApplicationPath(spec.applicationPath);
    rule->setSet(ruleSet);
    manager.saveChanges();
    // Changes still pending here mean the save did not take. The assertion returns from this
    // function only, so the calling test runs on, marked as failed.
    ASSERT_FALSE(context.hasChanges());
}

} // namespace tikora::test
