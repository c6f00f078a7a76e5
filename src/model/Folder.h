#pragma once

#include "model/Node.h"

#include <span>

// A group of tasks and folders.
class Folder : public Node
{
public:
    static const platform::store::EntityDescription &entity();
    static platform::store::FetchRequest<Folder> fetchRequest() { return {}; }

    // Every task of the subtree, archived ones included.
    std::vector<Task *> allTasks() const;
    // The sum of effectiveDurationToday over allTasks().
    double effectiveDurationToday() const;
    // Every folder of `nodes` together with every folder below it; tasks are ignored. Each
    // folder once, however often the given nodes contain it.
    static std::vector<Folder *> allFolders(std::span<Node *const> nodes);
};

// Values of dictionaries of changes ("task", "parent").
Q_DECLARE_METATYPE(Folder *)
