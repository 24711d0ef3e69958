/*
 * Owns its members and ties their lengths to its own: a member's change drops the container's
 * length, which tells outer containers in turn, and stopping it stops the members.
 */
#include "game/src/gamecore/reversible_animation_container.h"

namespace Gamecore
{
ReversibleAnimationContainer::ReversibleAnimationContainer() : ReversibleAnimation(0.0f) {}

void ReversibleAnimationContainer::add(std::unique_ptr<ReversibleAnimation> member)
{
    member->addLengthListener(*this);
    members_.push_back(std::move(member));
    resetLength();
}

void ReversibleAnimationContainer::onAnimationLengthChanged(ReversibleAnimation& /*member*/)
{
    resetLength();
}

void ReversibleAnimationContainer::onStop()
{
    for (const auto& member : members_)
        member->stop();
}
}
