#pragma once

#include "engine/internals/engine/input_handler.h"
#include "engine/internals/engine/scene_ortho.h"

#include <cstdint>

class RenderWnd;

// The orthographic scene 2D objects, texts and widgets are drawn into. Built
// for a window, it follows the window's logical size; it consumes no input.
class Scene2d : public SceneOrtho, public InputHandler
{
public:
    Scene2d(const std::string& name, uint32_t width, uint32_t height);
    Scene2d(const std::string& name, RenderWnd& window);
    ~Scene2d() override;

    void onWindowResized(RenderWnd& window) override;

    uint32_t getWidth() const { return width_; }
    uint32_t getHeight() const { return height_; }

private:
    uint32_t width_;
    uint32_t height_;
};
