#include "game/testing/player/before_input.h"

#include <utility>

namespace Player
{
void BeforeInput::execute()
{
    if (!action_)
        return;
    // Cleared first: the action may ask for the next frame's.
    const std::function<void()> action = std::exchange(action_, nullptr);
    action();
}
}
