#pragma once

#include "game/src/spec/minigames/25_pigeon_catch/fsm/fsm_pz25.h"

#include "engine/internals/engine/scene_node_animation_set.h"
#include "fini/event.h"
#include "engine/internals/interp/value_changer.h"
#include "engine/internals/math/vector1.h"
#include "engine/internals/math/vector3.h"

#include <vector>

namespace FsmStates::LocationStates::Puzzles::PigeonCatch::ActiveStates
{
// One move: the pigeon turns and slides until its hop animation ends on the
// target's centre, then the hop plays; the model moves when it ends.
class Running : public Fini::State<Active, Running, 0>, public SceneNodeAnimationSetCallback
{
public:
    struct Parameters
    {
        HexCoords target;
    };

    struct EventContinue : Fini::EventTyped<EventContinue>
    {
    };

    Running();
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const LocationEvents::UpdateCursor& event);
    Fini::Result react(const LocationEvents::MouseEvent&) { return Fini::Result::handled(); }
    Fini::Result react(const LocationEvents::UpdateCursorTooltip& event);
    Fini::Result react(const EventContinue& event);

    void onAnimationFinished(SceneNodeAnimationSetInst& instance, SceneNode& node) override;

    float getNewAngle() const { return newAngle_; }
    bool isAnimating() const { return animationStarted_; }

private:
    // False when the pigeon, either hex's mask or the chosen animation is missing.
    bool prepareMove();
    void startAnimation();

    Puzzle& puzzle_;
    HexCoords target_;
    SceneObject2d* pigeonNodeIdle_ = nullptr;
    SceneObject2d* pigeonNodeIdleShadow_ = nullptr;
    const std::vector<SceneObject2d*>* animNodes_ = nullptr;
    unsigned numAnimsLeft_ = 0;
    ValueChanger<Vector1> turn_{Vector1(0.0f), Vector1(0.0f), 1.0f};
    ValueChanger<Vector3> slide_{Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f), 1.0f};
    float newAngle_ = 0.0f;
    bool animationStarted_ = false;
    bool commitPosted_ = false;
};
}
