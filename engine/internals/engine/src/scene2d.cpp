/*
 * An orthographic scene whose camera covers a given size or follows the logical size of a window.
 */
#include "engine/internals/engine/scene2d.h"

#include "engine/internals/engine/render_wnd.h"

Scene2d::Scene2d(const std::string& name, uint32_t width, uint32_t height)
    : SceneOrtho(name), width_(width), height_(height)
{
    adjustCamera(float(width_), float(height_));
}

Scene2d::Scene2d(const std::string& name, RenderWnd& window) : SceneOrtho(name), width_(0), height_(0)
{
    window.addCallback(*this);
    // Called directly to set the first size, without waiting for a resize.
    onWindowResized(window);
}

Scene2d::~Scene2d() = default;

void Scene2d::onWindowResized(RenderWnd& window)
{
    width_ = window.getLogicalWidth();
    height_ = window.getLogicalHeight();
    adjustCamera(float(width_), float(height_));
}
