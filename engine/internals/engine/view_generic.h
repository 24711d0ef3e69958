#pragma once

#include "engine/internals/engine/render_queue.h"
#include "engine/internals/engine/view.h"

class SceneNode;

// Collects the visible renderables of the camera's scene into its render
// queue and draws them.
class ViewGeneric : public View
{
public:
    explicit ViewGeneric(SceneCamera* camera);

    void render() override;
    View* clone(SceneCamera* camera) const override;

private:
    void collectRenderables(SceneNode& node);

    RenderQueue renderQueue_;
};
