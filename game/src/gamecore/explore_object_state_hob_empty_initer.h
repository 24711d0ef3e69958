#pragma once

#include "game/src/gamecore/explore_object_state_initer.h"

namespace Gamecore::Sections
{
// The view of a hidden-object target that is not shown: a node "empty".
class ExploreObjectStateHobEmptyIniter : public ExploreObjectStateIniter
{
public:
    SceneNode* initState(Scene& scene) override;
};
}
