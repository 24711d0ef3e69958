#pragma once

class Scene;
class SceneNode;

namespace Gamecore::Sections
{
// Builds the view of one explore-object state.
class ExploreObjectStateIniter
{
public:
    virtual ~ExploreObjectStateIniter() = default;
    // The view's root node, not attached.
    virtual SceneNode* initState(Scene& scene) = 0;
    // The mask's root node, not attached, or none.
    virtual SceneNode* initMask(Scene& /*scene*/) { return nullptr; }
};
}
