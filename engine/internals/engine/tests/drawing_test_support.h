#pragma once

#include "engine/internals/engine/render_stage.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class Scene2d;

// Drawing for real and reading the picture back, shared by the drawing tests.
namespace DrawingTest
{
// Draws a scene through its camera, then keeps the picture of the main window.
class SceneCaptureStage : public RenderStage
{
public:
    // Draws the scene at the opacity.
    explicit SceneCaptureStage(Scene2d& scene, float opacity = 1.0f) : scene_(scene), opacity_(opacity) {}
    void execute() override;

    // (r, g, b) of a pixel as an RGB word.
    std::uint32_t rgbAt(std::uint32_t x, std::uint32_t y) const;
    // (r, g, b) of a pixel, 0 to 255 each.
    std::array<int, 3> channelsAt(std::uint32_t x, std::uint32_t y) const;

private:
    Scene2d& scene_;
    float opacity_;
    std::vector<std::uint8_t> pixels_;
    std::uint32_t width_ = 0;
};

// Runs one whole frame of the render system, dt seconds after the last,
// with the stage run over black in the main window.
void drawFrameWith(const std::shared_ptr<RenderStage>& stage, float dt = 0.0f);

// Runs one whole frame of the render system, dt seconds after the last, with
// the scene drawn over black into the main window, and returns what was drawn.
std::shared_ptr<SceneCaptureStage> drawFrame(Scene2d& scene, float dt = 0.0f);

// Every channel within 3 of the other's.
bool closeRgb(std::uint32_t a, std::uint32_t b);

// Channel by channel, over * alpha + under * (1 - alpha), rounded.
std::uint32_t blendRgb(std::uint32_t over, std::uint32_t under, float alpha);
inline std::uint32_t blendOverBlack(std::uint32_t rgb, float alpha)
{
    return blendRgb(rgb, 0, alpha);
}
} // namespace DrawingTest
