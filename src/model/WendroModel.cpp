/*
 * Builds the data model from its name, version number and entity descriptions on the first call,
 * and hands the same instance to later callers.
 */
#include "model/WendroModel.h"

#include "model/Folder.h"
#include "model/Rule.h"
#include "model/RuleCombination.h"
#include "model/RuleSet.h"
#include "model/Session.h"
#include "model/Task.h"

const platform::store::Model &wendroModel()
{
    static const platform::store::Model model(
            QStringLiteral("Wendro"), 2,
            {&Node::entity(), &Task::entity(), &Folder::entity(), &Session::entity(),
             &RuleSet::entity(), &RuleBase::entity(), &Rule::entity(), &RuleCombination::entity()});
    return model;
}
