#pragma once

// The two sides of a window benchmark: a bare SDL2 window with an OpenGL 3.3
// context, and the engine with its render system, window and device. Both
// open a shown 1024 x 768 window with the same framebuffer wishes and swap
// without waiting for the display, so they present the same way.
#include "engine/internals/engine/material_man.h"
#include "engine/internals/engine/render_stage.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_core.h"
#include "engine/internals/engine/texture_frame_plain.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/engine_dx/render_system_dx.h"
#include "engine/internals/engine_dx/render_wnd_dx.h"
#include "engine/internals/logger/global_config.h"
#include "engine/externals/rs/resource_system.h"

#include "bench/bare_gl_attributes.h"
#include "bench/frame_cpu.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <physfs.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace WindowBench
{
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// Frames drawn before the timing starts, on both sides: the driver builds its
// shader variants in the first ones.
constexpr int kWarmUpFrames = 3;

// Before anything makes a window: the frame pacer would measure itself; the
// windows are real ones on the X server; and SDL's video stays up for the
// whole run, as in a game (starting it again between repetitions is not what
// is measured, and reopening the display at once has been seen to fail).
inline bool prepareEnvironment()
{
    setenv("ORB_FRAME_PACING", "off", 1);
    setenv("SDL_VIDEODRIVER", "x11", 0);
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

class BareGlWindow
{
public:
    BareGlWindow()
    {
        requestBareGlAttributes();
        window_ = SDL_CreateWindow("bare", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
        context_ = window_ ? SDL_GL_CreateContext(window_) : nullptr;
        if (context_)
            SDL_GL_SetSwapInterval(0);
    }

    ~BareGlWindow()
    {
        if (context_)
            SDL_GL_DeleteContext(context_);
        if (window_)
            SDL_DestroyWindow(window_);
    }

    BareGlWindow(const BareGlWindow&) = delete;
    BareGlWindow& operator=(const BareGlWindow&) = delete;

    bool ok() const { return context_ != nullptr; }
    void swap() { SDL_GL_SwapWindow(window_); }

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

// The engine's resource and render systems with the repository's data
// mounted and logging off; the main window gets the title.
class EngineStart
{
public:
    explicit EngineStart(const wchar_t* title)
    {
        // The record is made once per process.
        try
        {
            GlobalConfig::initialize(false, false);
        }
        catch (int)
        {
        }
        const std::filesystem::path data = std::filesystem::path(ORB_SAMPLE_DATA_DIR) / "resources";
        PHYSFS_init(nullptr);
        PHYSFS_mount(data.c_str(), nullptr, 1);
        Rs::ResourceSystem::initialize(1);
        RenderSystemDX::initialize(title);
        MaterialMan::instance()->setAsyncLoading(false);
    }

    ~EngineStart()
    {
        RenderSystem::instance()->closeAllWindows();
        RenderSystemDX::shutdown();
        Rs::ResourceSystem::shutdown();
        PHYSFS_deinit();
    }

    EngineStart(const EngineStart&) = delete;
    EngineStart& operator=(const EngineStart&) = delete;
};

// The engine with its window and device.
class EngineWindow : private EngineStart
{
public:
    EngineWindow() : EngineStart(L"window bench")
    {
        // The window's context is current here.
        SDL_GL_SetSwapInterval(0);
    }

    RenderSystemDX& renderSystem() { return *RenderSystemDX::instance(); }
    RenderWnd& window() { return *renderSystem().getRenderWnd(); }
};

// Draws a scene through its camera.
class DrawSceneStage : public RenderStage
{
public:
    explicit DrawSceneStage(Scene2d& scene) : scene_(scene) {}
    void execute() override { scene_.getCamera()->render(1.0f); }

private:
    Scene2d& scene_;
};

// A texture of one square frame of BGRA pixels; its hit mask keeps the
// texels whose alpha is not 0.
inline boost::intrusive_ptr<Texture> squareTexture(RenderSystemDX& renderSystem, const char* name, uint32_t size,
                                                   const std::vector<uint8_t>& pixels)
{
    boost::intrusive_ptr<Texture> texture = TextureMan::instance()->createTexture(name);
    boost::intrusive_ptr<TextureFramePlain> frame = renderSystem.createTextureFramePlain(name);
    frame->updateCommon(TU_Default, size, size, TF_A8R8G8B8, pixels.data(), uint32_t(pixels.size()));
    frame->setAlphaMask(size, size, pixels.data(), uint32_t(pixels.size()), 3);
    texture->getCore()->addFrame(frame.get(), 0.0f);
    return texture;
}
// Draws the scene into the window once a frame after step() has updated it:
// the warm-up frames, then the timed ones.
template <class Step>
void runSceneFrames(benchmark::State& state, EngineWindow& engine, Scene2d& scene, Step step)
{
    RenderWnd& window = engine.window();
    window.clearRenderStages();
    window.addRenderStage(std::make_shared<RenderStageSetWindowRenderTarget>());
    window.addRenderStage(std::make_shared<RenderStageClear>(3, 0u, 1.0f));
    window.addRenderStage(std::make_shared<DrawSceneStage>(scene));
    const auto frame = [&] {
        step();
        engine.renderSystem().update(0.016f);
    };
    for (int i = 0; i < kWarmUpFrames; ++i)
        frame();
    {
        FrameCpu cpu(state);
        for (auto _ : state)
            frame();
    }
    window.clearRenderStages();
}
} // namespace WindowBench
