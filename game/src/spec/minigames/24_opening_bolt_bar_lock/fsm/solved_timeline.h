#pragma once

#include "engine/internals/interp/value_changer.h"

#include <optional>
#include <utility>
#include <vector>

class SceneNode;

namespace FsmStates::LocationStates::Puzzles::OpeningBoltBarLock
{
// What happens to one node of the opened lock's scene from a moment on.
struct TimedNodeAction
{
    // None: the action does nothing.
    SceneNode* node = nullptr;
    float startTime = 0.0f;
    std::optional<bool> enabled;
    std::optional<ValueChanger<Vector3>> move;
    // Whether the flashes' sound plays from then on.
    std::optional<bool> soundOn;
};

// The opened lock's flashes and moves: every action whose time has come is
// applied again each frame, so the last one passed of a node wins.
class SolvedTimeline
{
public:
    SolvedTimeline() = default;
    explicit SolvedTimeline(std::vector<TimedNodeAction> actions) : actions_(std::move(actions)) {}

    // Advances the time and applies the actions; answers whether the sound
    // should play, starting from whether it plays now.
    bool update(float dt, bool soundPlaying);
    float getElapsed() const { return elapsed_; }

private:
    std::vector<TimedNodeAction> actions_;
    float elapsed_ = 0.0f;
};
}
