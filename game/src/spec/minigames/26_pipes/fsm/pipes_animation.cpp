/*
 * Advances one value changer per switch and per pipe and writes the results to the scene nodes as
 * Z rotation and opacity. The owner calls startSwitch() and startWater() first, to replace the
 * constructor's placeholder values and speeds, then retargets and steps. Indices are not
 * range-checked.
 */
#include "game/src/spec/minigames/26_pipes/fsm/pipes_animation.h"

#include "engine/internals/engine/scene_node.h"
#include "engine/internals/math/quaternion.h"

namespace FsmStates::LocationStates::Puzzles::Pipes
{
// The changers are sized from the members, which are declared first and so already hold the moved
// vectors; the parameters have been moved from by then.
PipesAnimation::PipesAnimation(std::vector<SceneNode*> switches, std::vector<SceneNode*> waters)
    : switches_(std::move(switches)), waters_(std::move(waters)),
      switchAngles_(switches_.size(), ValueChanger<Vector1>(Vector1(0.0f), Vector1(0.0f), 1.0f)),
      waterOpacities_(waters_.size(), ValueChanger<Vector1>(Vector1(1.0f), Vector1(1.0f), 1.0f))
{
}

void PipesAnimation::startSwitch(std::size_t index, float angle, float speed)
{
    switchAngles_[index].init(Vector1(angle), Vector1(angle), speed);
}

void PipesAnimation::startWater(std::size_t index, float opacity, float speed)
{
    waterOpacities_[index].init(Vector1(opacity), Vector1(opacity), speed);
}

void PipesAnimation::retargetSwitch(std::size_t index, float angle)
{
    switchAngles_[index].setTarget(Vector1(angle), false);
}

void PipesAnimation::retargetWater(std::size_t index, float opacity)
{
    waterOpacities_[index].setTarget(Vector1(opacity), false);
}

void PipesAnimation::step(float dt)
{
    for (std::size_t i = 0; i < switchAngles_.size(); ++i)
    {
        switchAngles_[i].update(dt);
        showSwitch(i);
    }
    for (std::size_t i = 0; i < waterOpacities_.size(); ++i)
    {
        // The changer advances even without a node, so its value stays current.
        waterOpacities_[i].update(dt);
        if (SceneNode* water = waters_[i])
            water->setRenderableOpacityRecursive(waterOpacities_[i].current_.x);
    }
}

void PipesAnimation::showSwitch(std::size_t index) const
{
    if (SceneNode* node = switches_[index])
        node->setRotation(Quaternion::fromRotationZ(switchAngles_[index].current_.x));
}
}
