#pragma once

#include "game/src/gamecore/reversible_animation.h"
#include "game/src/gamecore/reversible_animation_length_observer.h"

#include <memory>
#include <vector>

namespace Gamecore
{
// What packs and sequences share: they own their members, learn when a
// member's length changes and pass the change on to their own container.
class ReversibleAnimationContainer : public ReversibleAnimation, public ReversibleAnimationLengthObserver
{
public:
    void add(std::unique_ptr<ReversibleAnimation> member);

    void onAnimationLengthChanged(ReversibleAnimation& member) override;

protected:
    ReversibleAnimationContainer();

    void onStop() override;

    std::vector<std::unique_ptr<ReversibleAnimation>> members_;
};
}
