// Frames of the lens cutscene's video (the sample's 512 x 384 Theora file,
// looped): the video cutscene's body asked each frame whether its video
// plays, its layout refreshed, and a frame of the render system that decodes,
// uploads and draws the picture in the layout's image; beside the video
// manager's update of the same frames (decoding and uploading) and the frame
// shown with bare OpenGL: the window cleared, the picture drawn at the
// image's place and the window's buffers swapped.
// Prints "ratio video_cutscene wall X cpu Y" (see baseline_ratio.h).
#include "bench/bare_picture_quad.h"
#include "bench/bare_shared_context.h"
#include "bench/baseline_ratio.h"
#include "bench/frame_cpu.h"

#include "engine/internals/engine/animation_man.h"
#include "engine/internals/engine/animation_set_man.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/image.h"
#include "engine/internals/engine/material_man.h"
#include "engine/internals/engine/render_stage.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera.h"
#include "engine/internals/engine/texture_frame_plain.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/engine_dx/render_system_dx.h"
#include "engine/internals/engine_dx/render_wnd_dx.h"
#include "engine/internals/engine_dx/texture_frame_plain_dx.h"
#include "game/src/fsm/cutscene/video_cutscene_core.h"
#include "engine/internals/logger/global_config.h"
#include "platform/gpu/texture.h"
#include "platform/window/window.h"
#include "engine/externals/rs/resource_system.h"
#include "engine/internals/video/video_man.h"

#include <benchmark/benchmark.h>
#include <physfs.h>
#include <tinyxml.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

namespace
{
constexpr int kFrames = 100; // four seconds: the whole video once
constexpr float kFrameTime = 1.0f / 25.0f;
constexpr const char* kVideo = "/cutscenes/lens/lens.ogv";
// The layout's image and the window it shows in.
constexpr float kImageX = 256.0f;
constexpr float kImageY = 160.0f;
constexpr float kWindowWidth = 1024.0f;
constexpr float kWindowHeight = 768.0f;

// The render system (offscreen) on the sample data, made once for the run.
class World
{
public:
    static World& instance()
    {
        static World world;
        return world;
    }

    ~World()
    {
        AnimationSetMan::shutdown();
        AnimationMan::shutdown();
        RenderSystem::instance()->closeAllWindows();
        RenderSystemDX::shutdown();
        Rs::ResourceSystem::shutdown();
        PHYSFS_deinit();
    }

private:
    World()
    {
        GlobalConfig::initialize(false, false);
        PHYSFS_init(nullptr);
        const std::filesystem::path data = std::filesystem::path(ORB_SAMPLE_DATA_DIR) / "resources";
        PHYSFS_mount(data.c_str(), nullptr, 1);
        Rs::ResourceSystem::initialize(1);
        RenderSystemDX::initialize(L"video cutscene bench");
        MaterialMan::instance()->setAsyncLoading(false);
        TextureMan::instance()->setAsyncLoading(false);
        AnimationSetMan::setPreloading(false);
        AnimationMan::initialize();
        AnimationSetMan::initialize();
    }
};

// Draws the layout's scene through its camera, as the open cutscene does.
class LayoutStage : public RenderStage
{
public:
    explicit LayoutStage(Gui::GuiManager& gui) : gui_(gui) {}
    void execute() override { gui_.getScene().getCamera()->render(1.0f); }

private:
    Gui::GuiManager& gui_;
};

void BM_Engine_VideoCutscene(benchmark::State& state)
{
    World::instance();
    Gui::GuiManager gui("");
    TiXmlDocument layout;
    layout.Parse(R"(<gui><image id="screen"><position x="256" y="160"/></image></gui>)");
    gui.privateLoadFromXml(*layout.RootElement(), "/bench/video_cutscene.gui");
    auto* image = dynamic_cast<Gui::Image*>(gui.getRootWidget().findWidget(CrcString("screen"), false));
    FsmStates::VideoCutsceneCore core(*image, kVideo, true, true);
    RenderWnd& window = *RenderSystemDX::instance()->getRenderWnd();
    window.addRenderStage(std::make_shared<RenderStageSetWindowRenderTarget>());
    window.addRenderStage(std::make_shared<RenderStageClear>(3, 0xFF000000u, 1.0f));
    window.addRenderStage(std::make_shared<LayoutStage>(gui));
    {
        WindowBench::FrameCpu cpu(state);
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(core.update(kFrameTime));
            gui.update(0.0f);
            RenderSystem::instance()->update(kFrameTime);
        }
    }
    window.clearRenderStages();
}

void BM_Bare_VideoCutscene(benchmark::State& state)
{
    World::instance();
    boost::intrusive_ptr<TextureFramePlain> frame = RenderSystemDX::instance()->createTextureFramePlain("bare");
    const VideoParameters picture = VideoMan::instance()->registerTextureFrame(kVideo, frame.get(), true);
    frame->updateCommon(TU_Dynamic, picture.width, picture.height, TF_X8R8G8B8, nullptr, 0);
    VideoMan::instance()->update(0.0f);
    const auto* deviceFrame = dynamic_cast<TextureFramePlainDX*>(frame.get());
    const GLuint texture =
        deviceFrame && deviceFrame->getDeviceTexture() ? deviceFrame->getDeviceTexture()->glName() : 0;
    BareSharedContext bare(RenderSystemDX::instance()->getRenderWnd()->getPlatformWindow().sdlWindow());
    std::optional<BarePictureQuad> quad;
    if (bare.error().empty())
        bare.run([&] { quad.emplace(); });
    const std::string error = !bare.error().empty() ? bare.error()
                              : texture == 0        ? std::string("the video frame has no texture")
                                                    : quad->error();
    if (!error.empty())
        state.SkipWithError(error.c_str());
    else
    {
        const BarePictureQuad::Placement place{kImageX,      kImageY,      float(picture.width), float(picture.height),
                                               kWindowWidth, kWindowHeight};
        WindowBench::FrameCpu cpu(state);
        for (auto _ : state)
        {
            VideoMan::instance()->update(kFrameTime);
            bare.run([&] {
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
                glViewport(0, 0, GLsizei(kWindowWidth), GLsizei(kWindowHeight));
                glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
                glClear(GL_COLOR_BUFFER_BIT);
                quad->draw(texture, place, 1.0f, 0.0f);
                SDL_GL_SwapWindow(bare.window());
            });
        }
    }
    if (quad)
        bare.run([&] { quad.reset(); });
    VideoMan::instance()->unregisterTextureFrame(frame.get());
}

BENCHMARK(BM_Engine_VideoCutscene)->Unit(benchmark::kMillisecond)->Iterations(kFrames);
BENCHMARK(BM_Bare_VideoCutscene)->Unit(benchmark::kMillisecond)->Iterations(kFrames);
} // namespace

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ORB_FRAME_PACING", "off", 1);
    return BaselineRatio::runInterleaved(argc, argv,
                                         {{"video_cutscene", "BM_Engine_VideoCutscene", "BM_Bare_VideoCutscene"}}, 15);
}
