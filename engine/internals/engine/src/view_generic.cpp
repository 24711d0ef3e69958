/*
 * Draws a scene from one camera. render() first renders the scene's extra views, then walks the
 * node tree, gives the visible components their lights and queues them, draws the queue and
 * empties it for the next call.
 */
#include "engine/internals/engine/view_generic.h"

#include "engine/internals/engine/renderable_component.h"
#include "engine/internals/engine/scene.h"
#include "engine/internals/engine/scene_camera.h"
#include "engine/internals/engine/scene_light.h"

#include <limits>

namespace
{
// Lights weaker than this at a renderable's bounds are ignored.
constexpr float kLightWeightThreshold = 0.01f;

void addLights(const Scene& scene, RenderableComponent& renderable)
{
    for (const SceneLight* light : scene.getLights())
    {
        const Vector3 colour = light->getColour();
        const float intensity = light->getIntensityAt(renderable.getWorldAabb());
        // Brightness at the renderable, with colour weights that add up to 1: white at intensity
        // 0.04 weighs 0.04 and is kept, while pure blue at that intensity weighs 0.008 and is
        // skipped.
        const float weight = (0.5f * colour.x + 0.3f * colour.y + 0.2f * colour.z) * intensity;
        if (weight <= kLightWeightThreshold)
            continue;
        // A light with both records goes into the first list only; one with neither is left out.
        if (const Light* record = light->getFirstRecord())
            renderable.getLightsA().emplace_back(record, intensity);
        else if (const Light* record = light->getSecondRecord())
            renderable.getLightsB().emplace_back(record, intensity);
    }
    renderable.sortLights();
}
} // namespace

ViewGeneric::ViewGeneric(SceneCamera* camera) : View(camera) {}

void ViewGeneric::render()
{
    Scene& scene = getCamera()->getScene();
    for (View* extra : scene.getExtraViews())
        extra->render();
    collectRenderables(scene.getWorld());
    renderQueue_.render(*this);
    renderQueue_.clear();
}

// The caller owns the copy. The render queue isn't copied.
View* ViewGeneric::clone(SceneCamera* camera) const
{
    auto* copy = new ViewGeneric(camera);
    copy->copyMatricesFrom(*this);
    return copy;
}

void ViewGeneric::collectRenderables(SceneNode& node)
{
    // A disabled node hides its whole subtree.
    if (!node.isEnabled())
        return;
    // The camera's own components are not drawn, but its children are still visited.
    if (&node != getCamera())
    {
        const Scene& scene = node.getScene();
        for (SceneNodeComponent* component : node.getComponents())
        {
            RenderableComponent* renderable = component->asRenderable();
            if (!renderable || !renderable->isVisible() ||
                renderable->getFinalOpacity() <= std::numeric_limits<float>::min())
                continue;
            addLights(scene, *renderable);
            renderQueue_.registerRenderTarget(*renderable);
        }
    }
    for (SceneNode& child : node.getChildren())
        collectRenderables(child);
}
