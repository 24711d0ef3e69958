#pragma once

#include "engine/internals/engine/final_render_object2d.h"
#include "engine/internals/engine/tests/render_test_world.h"
#include "engine/internals/engine_win32/tests/private_x_server.h"

#include <memory>

// The render world on an X server of the test program's own, 1280 x 1024,
// with or without a window manager.
class X11World : public RenderTestWorld
{
public:
    static constexpr int screenWidth = 1280;
    static constexpr int screenHeight = 1024;

    explicit X11World(PrivateXServer::WindowManager windowManager) : windowManager_(windowManager) {}

    void SetUp() override
    {
        server_ = std::make_unique<PrivateXServer>(screenWidth, screenHeight, windowManager_);
        FinalRenderObject2d::install();
        RenderTestWorld::SetUp();
    }
    void TearDown() override
    {
        RenderTestWorld::TearDown();
        server_.reset();
    }

private:
    PrivateXServer::WindowManager windowManager_;
    std::unique_ptr<PrivateXServer> server_;
};
