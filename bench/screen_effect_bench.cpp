// One drawing of the yard's view through a screen effect (the view drawn into
// the gameplay's effect texture, then that texture put on the screen through
// the gray effect's full-screen quad), beside the baseline: the same view drawn
// straight to the window, as the location does with no effect. Both run in
// one program started in this process on the sample data, once the new game's
// yard shows with nothing under way; each drawing waits for the device to
// finish by reading one pixel back. Prints "ratio screen_effect_frame wall X
// cpu Y" (see baseline_ratio.h). A second pair draws a frame of the gray
// splash, paused early in splash 4 (the view into the effect texture, then
// the two full-screen passes into the splash's render targets and the one
// that blends them on the screen) beside the same picture made with bare
// OpenGL of the same view drawn into the effect texture: the grayed and the
// coloured view, scaled and faded as the splash has them, added into a
// picture of the screen's size, one pixel of it read back. Prints "ratio
// gray_splash_frame ...". Needs a display (xvfb-run -a).
#include "bench/bare_picture_quad.h"
#include "bench/bare_shared_context.h"
#include "bench/baseline_ratio.h"
#include "bench/private_runtime_folder.h"
#include "game/testing/program_run.h"
#include "bench/window_bench_support.h"

#include "game/src/fsm/location/empty.h"
#include "game/src/fsm/location/fade_hidden.h"
#include "game/src/fsm/location/location_events.h"
#include "game/src/fsm/location/render.h"
#include "game/src/fsm/location/transit_inactive.h"
#include "game/src/spec/game.h"
#include "game/src/spec/location/location.h"
#include "game/src/spec/location/screen_effect/screen_effect_gray.h"
#include "game/src/spec/menu/menu_main.h"

#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_core.h"
#include "engine/internals/engine_dx/render_system_dx.h"
#include "engine/internals/engine_dx/render_wnd_dx.h"
#include "engine/internals/engine_dx/texture_frame_plain_dx.h"
#include "platform/gpu/device.h"
#include "platform/gpu/texture.h"
#include "platform/window/window.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace
{
namespace fs = std::filesystem;
namespace States = FsmStates::LocationStates;

constexpr int kDrawings = 300;
const fs::path sampleData = ORB_SAMPLE_DATA_DIR;

// The yard shows with the gray effect, its splash playing when asked; null
// with the reason when it did not come to that.
struct YardProgram
{
    ScopedUserFolders home{"orb_screen_effect_home"};
    ProgramRun program;
    std::string refusal;

    explicit YardProgram(bool splash = false)
    {
        if (const auto refused = program.startNewGame(sampleData))
        {
            refusal = *refused;
            return;
        }
        program.postEvent(LocationEvents::SwitchScreenEffect(States::ScreenEffectGray::effectType));
        if (!program.stepUntil([&] { return program.active<States::ScreenEffectGray>(); }))
        {
            refusal = "the gray effect did not show";
            return;
        }
        if (!splash)
            return;
        // Held where the first frame leaves it: nothing steps the program while it is measured.
        program.postEvent(ScreenEffectGrayEvents::Play());
        if (!program.stepUntil([&] { return program.active<States::ScreenEffectGray>()->isSplashPlaying(); }))
            refusal = "the gray splash did not play";
    }
};

// done runs before the program ends, its window still there.
void measureDrawings(benchmark::State& state, const std::function<void(States::Render&, States::ScreenEffect&)>& draw,
                     bool splash = false, const std::function<void()>& done = {})
{
    YardProgram yard(splash);
    if (!yard.refusal.empty())
    {
        state.SkipWithError(yard.refusal.c_str());
        return;
    }
    States::Render& render = *yard.program.active<States::Render>();
    States::ScreenEffect& effect = *render.getScreenEffect();
    RenderSystem& renderSystem = *RenderSystem::instance();
    Platform::Gpu::Device& device = *RenderSystemDX::instance()->getDevice();
    const auto drawOnce = [&] {
        renderSystem.setWindowRenderTargets();
        renderSystem.clear(3, 0, 1.0f, std::nullopt);
        draw(render, effect);
        benchmark::DoNotOptimize(device.readPixels({0, 0, 1, 1}));
    };
    for (int i = 0; i < WindowBench::kWarmUpFrames; ++i)
        drawOnce();
    {
        WindowBench::FrameCpu cpu(state);
        for (auto _ : state)
            drawOnce();
    }
    if (done)
        done();
}

void BM_Engine_ScreenEffectFrame(benchmark::State& state)
{
    measureDrawings(state, [](States::Render& render, States::ScreenEffect& effect) {
        Texture& view = render.renderMainToTexture();
        effect.renderToTexture(view);
        effect.render(view);
    });
}
BENCHMARK(BM_Engine_ScreenEffectFrame)->Unit(benchmark::kMillisecond)->Iterations(kDrawings);

// The baseline: no effect, the view drawn directly.
void BM_Bare_ScreenEffectFrame(benchmark::State& state)
{
    measureDrawings(state, [](States::Render& render, States::ScreenEffect&) { render.renderMain(); });
}
BENCHMARK(BM_Bare_ScreenEffectFrame)->Unit(benchmark::kMillisecond)->Iterations(kDrawings);

void BM_Engine_gray_splash_frame(benchmark::State& state)
{
    measureDrawings(
        state,
        [](States::Render& render, States::ScreenEffect& effect) {
            Texture& view = render.renderMainToTexture();
            effect.renderToTexture(view);
            effect.render(view);
        },
        true);
}
BENCHMARK(BM_Engine_gray_splash_frame)->Unit(benchmark::kMillisecond)->Iterations(kDrawings);

// The splash's picture of the view with bare OpenGL, in a context of its own
// on the program's window, drawn offscreen as the engine's frame is.
class BareSplash
{
public:
    BareSplash() : context_(RenderSystemDX::instance()->getRenderWnd()->getPlatformWindow().sdlWindow())
    {
        if (!context_.error().empty())
            return;
        context_.run([&] {
            quad_.emplace();
            glGenTextures(1, &picture_);
            glBindTexture(GL_TEXTURE_2D, picture_);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(width), GLsizei(height), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                         nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            glGenFramebuffers(1, &target_);
            glBindFramebuffer(GL_FRAMEBUFFER, target_);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, picture_, 0);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
                error_ = "the bare target is incomplete";
        });
    }
    ~BareSplash()
    {
        if (!quad_)
            return;
        context_.run([&] {
            glDeleteFramebuffers(1, &target_);
            glDeleteTextures(1, &picture_);
            quad_.reset();
        });
    }
    BareSplash(const BareSplash&) = delete;
    BareSplash& operator=(const BareSplash&) = delete;

    std::string error() const
    {
        if (!context_.error().empty())
            return context_.error();
        return !quad_->error().empty() ? quad_->error() : error_;
    }

    void draw(Texture& view, const States::ScreenEffectGray& splash)
    {
        const auto* frame = dynamic_cast<TextureFramePlainDX*>(view.getCore()->getFrame(0));
        const GLuint texture = frame && frame->getDeviceTexture() ? frame->getDeviceTexture()->glName() : 0;
        const SceneObject2d& grayed = splash.getGrayscaleTarget();
        const SceneObject2d& coloured = splash.getColoredTarget();
        context_.run([&] {
            glBindFramebuffer(GL_FRAMEBUFFER, target_);
            glViewport(0, 0, GLsizei(width), GLsizei(height));
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            for (const auto& [object, grayShare] : {std::pair{&grayed, 0.5f}, std::pair{&coloured, 0.0f}})
                quad_->draw(texture, {0.0f, 0.0f, width, height, width, height, object->getScale()},
                            object->getAlphaBase() * object->getAlphaAddition(), grayShare);
            glDisable(GL_BLEND);
            GLubyte pixel[4];
            glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
            benchmark::DoNotOptimize(pixel);
        });
    }

private:
    static constexpr float width = float(States::Render::sceneWidth);
    static constexpr float height = float(States::Render::sceneHeight);

    BareSharedContext context_;
    std::optional<BarePictureQuad> quad_;
    GLuint picture_ = 0;
    GLuint target_ = 0;
    std::string error_;
};

// The same view drawn into the effect texture, the splash made of it bare.
void BM_Bare_gray_splash_frame(benchmark::State& state)
{
    std::optional<BareSplash> bare;
    measureDrawings(
        state,
        [&](States::Render& render, States::ScreenEffect& effect) {
            Texture& view = render.renderMainToTexture();
            if (!bare)
            {
                bare.emplace();
                if (!bare->error().empty())
                    state.SkipWithError(bare->error().c_str());
            }
            if (bare->error().empty())
                bare->draw(view, dynamic_cast<States::ScreenEffectGray&>(effect));
        },
        true, [&] { bare.reset(); });
}
BENCHMARK(BM_Bare_gray_splash_frame)->Unit(benchmark::kMillisecond)->Iterations(kDrawings);
} // namespace

int main(int argc, char** argv)
{
    if (!WindowBench::prepareEnvironment())
    {
        std::fprintf(stderr, "no display: %s\n", SDL_GetError());
        return 1;
    }
    const PrivateRuntimeFolder runtime("screen_effect");
    const int status = BaselineRatio::runInterleaved(
        argc, argv,
        {{"screen_effect_frame", "BM_Engine_ScreenEffectFrame", "BM_Bare_ScreenEffectFrame"},
         {"gray_splash_frame", "BM_Engine_gray_splash_frame", "BM_Bare_gray_splash_frame"}},
        10);
    return status;
}
