#pragma once

#include "engine/internals/engine/scene_node_animation_set.h"
#include "game/src/gamecore/transfer.h"

namespace Gamecore::Sections::ExploreObjectStateTransfers
{
// A found hidden object wobbles, fades out and sparkles. The animation set
// "hob_disappear" is built once for the whole program.
class HobDisappear : public Transfer, public AnimationSetCallback<SceneNode>
{
public:
    HobDisappear();
    void doStart(ExploreObject& object, const std::string& from, const std::string& to) override;
    // Logs the failed check "noentry": the disappearance completes on its own.
    void doInterrupt() override;
    void onAnimationFinished(SceneNodeAnimationSetInst& instance, SceneNode& node) override;

    // The shared set (built on first use, from any thread).
    static const SceneNodeAnimationSetPtr& getAnimationSet();

protected:
    void doUpdate(float dt) override;

private:
    bool done_ = false;
};
}
