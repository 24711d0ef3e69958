#pragma once

#include "game/src/gamecore/explore_object_state_initer.h"

namespace Gamecore::Sections
{
// A state without a view of its own: an empty node.
class ExploreObjectStateEmptyIniter : public ExploreObjectStateIniter
{
public:
    SceneNode* initState(Scene& scene) override;
};
}
