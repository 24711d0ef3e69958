/*
 * Guards a transfer's run with two flags: update passes to the kind's doUpdate under a check, and
 * the kind ends its run through onFinish, which isFinished then reports.
 */
#include "game/src/gamecore/transfer.h"

#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "engine/internals/logger/logger.h"

namespace Gamecore::Sections::ExploreObjectStateTransfers
{
void Transfer::update(float dt)
{
    ORB_CHECK(started_ && !finished_);
    doUpdate(dt);
}

bool Transfer::isFinished() const
{
    // Rejects just one pair, finished without started; asking before a start is allowed and
    // answers false.
    ORB_CHECK(started_ || !finished_);
    return finished_;
}

void Transfer::onFinish()
{
    ORB_CHECK(started_ && !finished_);
    finished_ = true;
}

ExploreObjectState* Transfer::getState(ExploreObject& object, const std::string& stateName)
{
    ExploreObjectState* state = object.findState(stateName);
    ORB_CHECK(state);
    return state;
}

SceneNode* Transfer::getStateRoot(ExploreObject& object, const std::string& stateName)
{
    ExploreObjectState* state = getState(object, stateName);
    return state ? state->getRoot() : nullptr;
}
}
