#pragma once

#include <memory>
#include <string>

class Scene2d;

namespace FsmStates::LocationStates::BubbleStates
{
// The 1024 by 768 scene a bubble state draws its texts in.
std::unique_ptr<Scene2d> createBubbleScene(const std::string& name);
// Over whatever the location drew, whatever its depth.
void renderBubbleScene(Scene2d& scene);
// Halves go away from zero, as the layouts want whole pixels.
float roundToPixel(float value);
}
