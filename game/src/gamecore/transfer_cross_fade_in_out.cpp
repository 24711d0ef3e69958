/*
 * Splits CrossFade's countdown into two halves, with fadingIn_ marking the first; start and
 * cleanup are CrossFade's own.
 */
#include "game/src/gamecore/transfer_cross_fade_in_out.h"

#include "engine/internals/engine/scene_node.h"
#include "engine/internals/logger/logger.h"

#include <algorithm>

namespace Gamecore::Sections::ExploreObjectStateTransfers
{
CrossFadeInOut::CrossFadeInOut(float duration) : CrossFade(duration) {}

void CrossFadeInOut::doStart(ExploreObject& object, const std::string& from, const std::string& to)
{
    ORB_CHECK(!remainingTime_);
    CrossFade::doStart(object, from, to);
    fadingIn_ = true;
}

void CrossFadeInOut::doUpdate(float dt)
{
    ORB_CHECK(remainingTime_);
    if (!remainingTime_)
        return;
    *remainingTime_ -= dt;
    ORB_CHECK(fromNode_ && toNode_);
    if (!fromNode_ || !toNode_)
        return;

    const float stageTime = duration_ * 0.5f;
    if (fadingIn_)
    {
        const float r = std::clamp(*remainingTime_, stageTime, duration_);
        // With a duration of 2, stageTime is 1: 1.5 left gives 0.5, and 1 or less gives exactly 1,
        // which ends the first half. The same update then goes on to the from view, so no time is
        // lost at the change.
        const float opacity = 1.0f - (r - stageTime) / stageTime;
        toNode_->setRenderableOpacityRecursive(opacity);
        if (opacity == 1.0f)
        {
            fadingIn_ = false;
        }
        else
        {
            // Ends a run of duration 0, where 0 / 0 makes opacity NaN, which never equals 1.
            if (*remainingTime_ <= 0.0f)
            {
                doInterrupt();
                onFinish();
            }
            return;
        }
    }

    ORB_CHECK(*remainingTime_ <= stageTime);
    fromNode_->setRenderableOpacityRecursive(std::clamp(*remainingTime_ / stageTime, 0.0f, 1.0f));
    if (*remainingTime_ <= 0.0f)
    {
        doInterrupt();
        onFinish();
    }
}
}
