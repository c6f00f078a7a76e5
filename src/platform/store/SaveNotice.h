#pragma once

#include <vector>

namespace platform::store {

class Context;
class ManagedObject;

// What a save of a context wrote, delivered synchronously to its did-save observers before the
// save returns. The objects stay alive (deleted ones too) until their context goes.
struct SaveNotice
{
    Context *context = nullptr;
    std::vector<ManagedObject *> inserted;
    std::vector<ManagedObject *> updated;
    std::vector<ManagedObject *> deleted;

    bool isEmpty() const { return inserted.empty() && updated.empty() && deleted.empty(); }
};

} // namespace platform::store
