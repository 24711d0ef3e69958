#pragma once

#include "engine/internals/interp/value_changer.h"
#include "engine/internals/math/vector1.h"

#include <cstddef>
#include <vector>

class SceneNode;

namespace FsmStates::LocationStates::Puzzles::Pipes
{
// The switch nodes turning toward their angles and the pipes' water fading
// toward its opacity, one frame step at a time. A missing node keeps its
// changer but shows nothing.
class PipesAnimation
{
public:
    // One node (or none) per switch and per pipe.
    PipesAnimation(std::vector<SceneNode*> switches, std::vector<SceneNode*> waters);

    // The changers, each starting at its target.
    void startSwitch(std::size_t index, float angle, float speed);
    void startWater(std::size_t index, float opacity, float speed);
    // The value stays; it moves toward the new target from the next step.
    void retargetSwitch(std::size_t index, float angle);
    void retargetWater(std::size_t index, float opacity);

    // Every changer, and every node that exists.
    void step(float dt);

    // The node's rotation to the changer's value now.
    void showSwitch(std::size_t index) const;

    SceneNode* getSwitchNode(std::size_t index) const { return switches_[index]; }
    SceneNode* getWaterNode(std::size_t index) const { return waters_[index]; }
    std::size_t getSwitchCount() const { return switches_.size(); }
    const ValueChanger<Vector1>& getSwitchAngle(std::size_t index) const { return switchAngles_[index]; }
    const ValueChanger<Vector1>& getWaterOpacity(std::size_t index) const { return waterOpacities_[index]; }

private:
    std::vector<SceneNode*> switches_;
    std::vector<SceneNode*> waters_;
    std::vector<ValueChanger<Vector1>> switchAngles_;
    std::vector<ValueChanger<Vector1>> waterOpacities_;
};
}
