/*
 * Walks the nodes below a folder to gather tasks, total their durations for today and collect
 * folders, returning plain pointers without taking ownership. The task walk keeps no record of
 * visited nodes and so relies on the children forming a tree without cycles. The folder walk does
 * keep one, because its starting nodes may overlap.
 */
#include "model/Folder.h"

#include "model/Task.h"
#include "platform/store/EntityDescription.h"

#include <unordered_set>

using platform::store::EntityBuilder;

const platform::store::EntityDescription &Folder::entity()
{
    static const platform::store::EntityDescription description
            = EntityBuilder<Folder>("Folder").parent(Node::entity()).build();
    return description;
}

std::vector<Task *> Folder::allTasks() const
{
    // Depth first with an explicit stack: deep trees cost no call stack.
    std::vector<Task *> tasks;
    std::vector<const Node *> pending{this};
    while (!pending.empty()) {
        // Taking from the back visits the last subfolder first, so tasks of later subfolders come
        // before those of earlier ones.
        const Node *node = pending.back();
        pending.pop_back();
        for (Node *child : node->children()) {
            if (child->isTask())
                tasks.push_back(static_cast<Task *>(child));
            else
                pending.push_back(child);
        }
    }
    return tasks;
}

double Folder::effectiveDurationToday() const
{
    double duration = 0.0;
    for (const Task *task : allTasks())
        duration += task->effectiveDurationToday();
    return duration;
}

std::vector<Folder *> Folder::allFolders(std::span<Node *const> nodes)
{
    std::vector<Folder *> folders;
    std::unordered_set<const Node *> seen;
    std::vector<Node *> pending;
    for (Node *node : nodes) {
        if (node && node->isFolder())
            pending.push_back(node);
    }
    while (!pending.empty()) {
        Node *node = pending.back();
        pending.pop_back();
        // With B below A and both given in that order, B is taken first, then A, which pushes B
        // again. The second B stops here, so its subtree is not walked twice.
        if (!seen.insert(node).second)
            continue;
        folders.push_back(static_cast<Folder *>(node));
        for (Node *child : node->children()) {
            if (child->isFolder())
                pending.push_back(child);
        }
    }
    return folders;
}
