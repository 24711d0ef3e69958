/*
 * Blends two views over duration_, both changing in the same update. remainingTime_ also marks a
 * run in progress: doStart fills it, doUpdate counts it down, and doInterrupt, which serves the
 * normal end as well, empties it and resets the views.
 */
#include "game/src/gamecore/transfer_cross_fade.h"

#include "engine/internals/engine/scene_node.h"
#include "engine/internals/logger/logger.h"

#include <algorithm>

namespace Gamecore::Sections::ExploreObjectStateTransfers
{
CrossFade::CrossFade(float duration) : duration_(duration) {}

void CrossFade::doStart(ExploreObject& object, const std::string& from, const std::string& to)
{
    remainingTime_ = duration_;
    fromNode_ = getStateRoot(object, from);
    toNode_ = getStateRoot(object, to);
    if (fromNode_)
    {
        fromNode_->setEnabled(true);
        fromNode_->setRenderableOpacityRecursive(1.0f);
    }
    if (toNode_)
    {
        toNode_->setEnabled(true);
        toNode_->setRenderableOpacityRecursive(0.0f);
    }
}

void CrossFade::doUpdate(float dt)
{
    ORB_CHECK(remainingTime_);
    if (!remainingTime_)
        return;
    *remainingTime_ -= dt;
    ORB_CHECK(fromNode_ && toNode_);
    if (fromNode_ && toNode_)
    {
        // With a duration of 2 and 0.5 left, t is 0.25, so the from view gets 0.25 and the to view
        // 0.75. The clamp covers the last step, where the time can fall below zero.
        const float t = std::clamp(*remainingTime_ / duration_, 0.0f, 1.0f);
        fromNode_->setRenderableOpacityRecursive(t);
        toNode_->setRenderableOpacityRecursive(1.0f - t);
    }
    if (*remainingTime_ <= 0.0f)
    {
        doInterrupt();
        onFinish();
    }
}

void CrossFade::doInterrupt()
{
    remainingTime_.reset();
    for (SceneNode* node : {fromNode_, toNode_})
    {
        if (!node)
            continue;
        node->setRenderableOpacityRecursive(1.0f);
        node->setEnabled(false);
    }
    fromNode_ = nullptr;
    toNode_ = nullptr;
}
}
