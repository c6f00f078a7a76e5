#include "ui/AnimationContext.h"

#include <vector>

namespace {

std::vector<AnimationContext *> &groups()
{
    static std::vector<AnimationContext *> stack;
    return stack;
}

} // namespace

void AnimationContext::runAnimationGroup(const std::function<void(AnimationContext &)> &changes)
{
    AnimationContext context;
    groups().push_back(&context);
    // Popped on every way out, so a throwing change cannot leave a dangling group behind.
    struct Pop
    {
        ~Pop() { groups().pop_back(); }
    } pop;
    if (changes)
        changes(context);
}

const AnimationContext &AnimationContext::current()
{
    static const AnimationContext defaults;
    return groups().empty() ? defaults : *groups().back();
}
