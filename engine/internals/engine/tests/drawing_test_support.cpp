/*
 * Draws into the test window and reads the pixels back, with helpers for comparing colours.
 * drawFrame wraps a scene in a capture stage; drawFrameWith runs that stage after the window
 * target and a black clear, in one update of the render system; the stage then draws and copies
 * the picture. Pixels can be looked up only after such a frame has run.
 */
#include "engine/internals/engine/tests/drawing_test_support.h"

#include "engine/internals/engine/render_wnd.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera.h"
#include "engine/internals/engine/tests/render_test_world.h"

#include <cmath>
#include <cstdlib>

namespace DrawingTest
{
void SceneCaptureStage::execute()
{
    scene_.getCamera()->render(1.0f, opacity_);
    width_ = RenderTestWorld::window().getLogicalWidth();
    pixels_ = RenderTestWorld::device().readPixels({0, 0, width_, RenderTestWorld::window().getLogicalHeight()});
}

std::uint32_t SceneCaptureStage::rgbAt(std::uint32_t x, std::uint32_t y) const
{
    const std::array<int, 3> rgb = channelsAt(x, y);
    return (std::uint32_t(rgb[0]) << 16) | (std::uint32_t(rgb[1]) << 8) | std::uint32_t(rgb[2]);
}

std::array<int, 3> SceneCaptureStage::channelsAt(std::uint32_t x, std::uint32_t y) const
{
    // Four bytes a pixel with blue first, so red is at offset 2. In a picture 100 wide, pixel (3,
    // 2) starts at byte (2 * 100 + 3) * 4 = 812.
    const std::uint8_t* p = &pixels_[(std::size_t(y) * width_ + x) * 4];
    return {p[2], p[1], p[0]};
}

void drawFrameWith(const std::shared_ptr<RenderStage>& stage, float dt)
{
    RenderWnd& window = RenderTestWorld::window();
    window.clearRenderStages();
    window.addRenderStage(std::make_shared<RenderStageSetWindowRenderTarget>());
    window.addRenderStage(std::make_shared<RenderStageClear>(3, 0xFF000000u, 1.0f));
    window.addRenderStage(stage);
    RenderTestWorld::renderSystem().update(dt);
    // Cleared again so that the window does not keep the stage, which refers to the caller's
    // scene, and run it in a later frame.
    window.clearRenderStages();
}

std::shared_ptr<SceneCaptureStage> drawFrame(Scene2d& scene, float dt)
{
    auto capture = std::make_shared<SceneCaptureStage>(scene);
    drawFrameWith(capture, dt);
    return capture;
}

bool closeRgb(std::uint32_t a, std::uint32_t b)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 3)
            return false;
    return true;
}

std::uint32_t blendRgb(std::uint32_t over, std::uint32_t under, float alpha)
{
    std::uint32_t result = 0;
    for (int shift : {0, 8, 16})
    {
        const float value = float((over >> shift) & 0xFF) * alpha + float((under >> shift) & 0xFF) * (1.0f - alpha);
        // The alpha has to be from 0 to 1; beyond that a value could pass 255 and spill into the
        // next channel.
        result |= std::uint32_t(std::lround(value)) << shift;
    }
    return result;
}
} // namespace DrawingTest
