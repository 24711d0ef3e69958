/*
 * Gives the bubble states a scene of one fixed size, a way to draw it over the frame so far, and
 * pixel rounding.
 */
#include "game/src/spec/location_bubbles/bubble_scene.h"

#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera.h"

#include <cmath>

namespace FsmStates::LocationStates::BubbleStates
{
namespace
{
constexpr std::uint32_t depthClear = 2;
}

std::unique_ptr<Scene2d> createBubbleScene(const std::string& name)
{
    return std::make_unique<Scene2d>(name, 1024, 768);
}

void renderBubbleScene(Scene2d& scene)
{
    RenderSystem::instance()->clear(depthClear, 0, 1.0f, std::nullopt);
    // A scene without a camera draws nothing, though the clear has been done.
    if (SceneCamera* camera = scene.getCamera())
        camera->render(1.0f);
}

float roundToPixel(float value)
{
    return std::round(value);
}
}
