#pragma once

#include "engine/internals/engine/scene_node_animation_set.h"
#include "game/src/gamecore/transfer.h"

#include <string>

namespace Gamecore::Sections::ExploreObjectStateTransfers
{
// An animation set played on a copy of the from view, once on every
// top-most 2D object of the copy; finished when all have reported.
class AnimationSetTransfer : public Transfer, public AnimationSetCallback<SceneNode>
{
public:
    explicit AnimationSetTransfer(std::string animationSetPath);
    ~AnimationSetTransfer() override;
    void initView(SceneNode& parent) override;
    void deinitView() override;
    void doStart(ExploreObject& object, const std::string& from, const std::string& to) override;
    void doInterrupt() override;
    void onAnimationFinished(SceneNodeAnimationSetInst& instance, SceneNode& node) override;

protected:
    void doUpdate(float dt) override;

private:
    // Plays the set on every top-most 2D object of the subtree.
    void playOnTopObjects(SceneNode& node);

    std::string animationSetPath_;
    SceneNodeAnimationSetPtr animSet_;
    unsigned numAnimations_ = 0;
    SceneNode* stateRoot_ = nullptr;
    SceneNode* animRoot_ = nullptr;
};
}
