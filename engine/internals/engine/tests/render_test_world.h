#pragma once

#include "engine/internals/engine/material_man.h"
#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_core.h"
#include "engine/internals/engine/texture_frame_plain.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/engine_dx/render_system_dx.h"
#include "engine/internals/engine_dx/render_wnd_dx.h"
#include "engine/internals/logger/testing/log_capture.h"
#include "engine/externals/rs/resource_system.h"

#include <gtest/gtest.h>
#include <physfs.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

// The render system with its window and device on the offscreen driver, the
// resource managers loading at once, and the repository's data mounted.
// Made once for the whole test program; torn down at its end.
class RenderTestWorld : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Headless unless the environment (or a world built on this one) chose a driver.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        LogCapture::instance();
        PHYSFS_init(nullptr);
        PHYSFS_mount(ORB_TEST_DATA_DIR "/../../../data/resources", nullptr, 1);
        Rs::ResourceSystem::initialize(1);
        RenderSystemDX::initialize(L"scene tests");
        MaterialMan::instance()->setAsyncLoading(false);
        TextureMan::instance()->setAsyncLoading(false);
    }

    void TearDown() override
    {
        RenderSystem::instance()->closeAllWindows();
        RenderSystemDX::shutdown();
        Rs::ResourceSystem::shutdown();
        PHYSFS_deinit();
    }

    static RenderSystemDX& renderSystem() { return *RenderSystemDX::instance(); }
    static RenderWndDX& window() { return *renderSystem().getRenderWnd(); }
    static Platform::Gpu::Device& device() { return *renderSystem().getDevice(); }

    // A standalone texture of one frame whose pixels come from argb(x, y);
    // its hit mask keeps the texels whose alpha is not 0.
    static boost::intrusive_ptr<Texture> makeTexture(const std::string& name, uint32_t width, uint32_t height,
                                                     const std::function<uint32_t(uint32_t, uint32_t)>& argb)
    {
        std::vector<uint8_t> bgra(size_t(width) * height * 4);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
            {
                const uint32_t c = argb(x, y);
                uint8_t* p = &bgra[(size_t(y) * width + x) * 4];
                p[0] = uint8_t(c);
                p[1] = uint8_t(c >> 8);
                p[2] = uint8_t(c >> 16);
                p[3] = uint8_t(c >> 24);
            }
        boost::intrusive_ptr<Texture> texture = TextureMan::instance()->createTexture(name);
        boost::intrusive_ptr<TextureFramePlain> frame = renderSystem().createTextureFramePlain(name);
        frame->updateCommon(TU_Default, width, height, TF_A8R8G8B8, bgra.data(), uint32_t(bgra.size()));
        frame->setAlphaMask(height, width, bgra.data(), uint32_t(bgra.size()), 3);
        texture->getCore()->addFrame(frame.get(), 0.0f);
        return texture;
    }
};
