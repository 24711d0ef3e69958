#include "game/src/fsm/cutscene/video_cutscene_core.h"

#include "engine/internals/callback/timer.h"
#include "engine/internals/engine/animation_man.h"
#include "engine/internals/engine/animation_set_man.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/image.h"
#include "engine/internals/engine/gui/renderable_widget_core.h"
#include "engine/internals/engine/render_wnd.h"
#include "engine/internals/engine/tests/drawing_test_support.h"
#include "engine/internals/engine/tests/render_test_world.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/video/tests/drawn_colour.h"
#include "engine/internals/video/tests/video_files.h"
#include "engine/internals/video/video_man.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

namespace VideoCutsceneCoreTest
{
using FsmStates::CutsceneCore;
using FsmStates::VideoCutsceneCore;
using TheoraTestVideo::Clip;
using TheoraTestVideo::Yuv;

// The render world with the sample data mounted and the GUI's animation managers.
class World : public RenderTestWorld
{
public:
    void SetUp() override
    {
        RenderTestWorld::SetUp();
        PHYSFS_mount(ORB_TEST_DATA_DIR "/../../../../data/resources", nullptr, 1);
        AnimationSetMan::setPreloading(false);
        AnimationMan::initialize();
        AnimationSetMan::initialize();
    }

    void TearDown() override
    {
        AnimationSetMan::shutdown();
        AnimationMan::shutdown();
        RenderTestWorld::TearDown();
    }
};

const auto* const world = ::testing::AddGlobalTestEnvironment(new World);

// A frame timer the test moves on by hand.
class HandTimer : public Timer
{
public:
    void reset() override { sinceTick = 0.0f; }
    float getTotalTime() const override { return 0.0f; }
    float tick() override { return std::exchange(sinceTick, 0.0f); }
    float sinceTick = 0.0f;
};

constexpr int imageX = 16;
constexpr int imageY = 8;

// A cutscene layout with the video's image at (imageX, imageY), and the video
// files beside it.
class Fixture : public ::testing::Test
{
protected:
    Fixture()
    {
        LogCapture::instance().clear();
        const std::string layout = "<gui><image id=\"screen\"><position x=\"" + std::to_string(imageX) + "\" y=\"" +
                                   std::to_string(imageY) + "\"/></image></gui>";
        gui_ = Gui::GuiManager::loadLayout(
            "", files_.add("cutscene.gui", std::vector<std::uint8_t>(layout.begin(), layout.end())));
        image_ = dynamic_cast<Gui::Image*>(gui_->getRootWidget().findWidget(CrcString("screen"), false));
    }

    ~Fixture() override
    {
        core_.reset();
        VideoMan::instance()->setPaused(false);
    }

    void open(const std::string& name, const Clip& clip, bool loop = false)
    {
        core_ = std::make_unique<VideoCutsceneCore>(*image_, files_.add(name, clip), true, loop);
    }

    // One frame of the render system dt seconds after the last, with the
    // widgets brought up to date as the open cutscene does before it draws.
    const DrawingTest::SceneCaptureStage& drawFrame(float dt)
    {
        gui_->update(0.0f);
        capture_ = DrawingTest::drawFrame(gui_->getScene(), dt);
        return *capture_;
    }

    // The frame index the grey picture in the image marks.
    int shownFrame(float dt)
    {
        return TheoraTestVideo::frameOfGrey(drawFrame(dt).channelsAt(imageX + 8, imageY + 8)[0]);
    }

    VideoFiles files_;
    std::unique_ptr<Gui::GuiManager> gui_;
    Gui::Image* image_ = nullptr;
    std::unique_ptr<VideoCutsceneCore> core_;
    std::shared_ptr<DrawingTest::SceneCaptureStage> capture_;
};

// The video's first picture is in the image before the first frame, which
// draws it where the layout put the image.
TEST_F(Fixture, DrawsTheColourBandsOfItsVideoInTheImage)
{
    const Yuv bands[] = {{235, 128, 128}, {210, 16, 146}, {170, 166, 16}, {145, 54, 34},
                         {106, 202, 222}, {81, 90, 240},  {41, 240, 110}, {16, 128, 128}};
    Clip clip;
    clip.width = 64;
    clip.height = 32;
    clip.frames = 3;
    clip.colour = [&](int, std::uint32_t x, std::uint32_t) { return bands[x / 8]; };
    ASSERT_TRUE(image_);
    open("bands.ogv", clip);
    ASSERT_TRUE(image_->getCore().getTexture()) << "the image shows the video's texture";
    EXPECT_EQ(image_->getWidth(), 64);
    EXPECT_EQ(image_->getHeight(), 32);

    const DrawingTest::SceneCaptureStage& picture = drawFrame(0.0f);
    for (int band = 0; band < 8; ++band)
    {
        const std::array<int, 3> expected = TheoraTestVideo::drawnColour(bands[band]);
        for (int y : {2, 16, 29})
        {
            const std::array<int, 3> drawn = picture.channelsAt(imageX + band * 8 + 4, imageY + y);
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(drawn[channel], expected[channel], 4) << "band " << band << " row " << y;
        }
    }
    EXPECT_EQ(picture.channelsAt(imageX - 2, imageY + 16), (std::array<int, 3>{0, 0, 0})) << "left of the image";
    EXPECT_EQ(picture.channelsAt(imageX + 66, imageY + 16), (std::array<int, 3>{0, 0, 0})) << "right of the image";
    EXPECT_EQ(picture.channelsAt(imageX + 30, imageY + 34), (std::array<int, 3>{0, 0, 0})) << "below the image";

    core_.reset();
    EXPECT_FALSE(image_->getCore().getTexture()) << "the image is left without the video";
    EXPECT_EQ(drawFrame(0.0f).channelsAt(imageX + 4, imageY + 16), (std::array<int, 3>{0, 0, 0}));
}

// The video ends its cutscene as the video manager reports it: once it has
// stopped, or at once when the manager could not open it.
TEST_F(Fixture, AsksToFinishWithTheSkipScriptOnceTheVideoStopsOrWhenItCannotPlay)
{
    open("short.ogv", TheoraTestVideo::markedFrames(2));
    EXPECT_EQ(core_->update(0.0f), CutsceneCore::GoOn);
    EXPECT_EQ(shownFrame(0.05f), 1);
    EXPECT_EQ(core_->update(0.05f), CutsceneCore::GoOn);
    EXPECT_EQ(shownFrame(0.05f), 1);
    EXPECT_EQ(core_->update(0.05f), CutsceneCore::FinishWithSkipScript) << "the video has ended";

    struct Case
    {
        const char* name;
        std::string file;
        const char* logged;
    };
    const std::vector<std::uint8_t> noVideo(200, 0x4F);
    const Case cases[] = {
        {"a missing file", "videos/missing.ogv", "video 'videos/missing.ogv' cannot be played: "},
        {"a file that is no video", files_.add("bad.ogv", noVideo), "video 'videos/bad.ogv' cannot be played: "},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        core_.reset();
        LogCapture::instance().clear();
        core_ = std::make_unique<VideoCutsceneCore>(*image_, test.file, true, false);
        EXPECT_TRUE(LogCapture::instance().contains(test.logged));
        EXPECT_FALSE(image_->getCore().getTexture());
        EXPECT_EQ(core_->update(0.0f), CutsceneCore::FinishWithSkipScript);
        EXPECT_TRUE(Rs::ResourceSystem::instance().isSuspended()) << "held for the core's life all the same";
    }
}

// A damaged video used to play out past its damage with nothing logged: now
// it logs one line naming it and ends its cutscene where the damage begins,
// as a video that has finished does.
TEST_F(Fixture, ADamagedVideoIsLoggedOnceByNameAndEndsItsCutscene)
{
    std::ifstream file(ORB_TEST_DATA_DIR "/../../../../data/resources/cutscenes/lens/lens.ogv", std::ios::binary);
    const std::vector<std::uint8_t> whole{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ASSERT_GT(whole.size(), 10000u);
    std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2));
    std::vector<std::uint8_t> garbled = whole;
    for (std::size_t i = garbled.size() / 2; i < garbled.size() / 2 + 64; ++i)
        garbled[i] ^= 0x5A;
    struct Case
    {
        const char* what;
        const std::vector<std::uint8_t>& bytes;
        const char* logged;
    };
    const Case cases[] = {
        {"cut in half", cut, "VideoPlayer: video 'videos/lens.ogv' is cut short"},
        {"garbled in the middle", garbled, "VideoPlayer: video 'videos/lens.ogv' is damaged"},
    };
    // The whole lens plays 4 s.
    constexpr float step = 0.04f;
    constexpr int wholeSteps = 100;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        core_.reset();
        LogCapture::instance().clear();
        core_ = std::make_unique<VideoCutsceneCore>(*image_, files_.add("lens.ogv", test.bytes), true, false);
        int steps = 0;
        while (steps < 2 * wholeSteps && core_->update(step) == CutsceneCore::GoOn)
        {
            drawFrame(step);
            ++steps;
        }
        // About a second of frames lies before the middle of the file: they play.
        EXPECT_GT(steps, wholeSteps / 8);
        EXPECT_LT(steps, wholeSteps * 3 / 4) << "played on past the damage";
        EXPECT_EQ(core_->update(step), CutsceneCore::FinishWithSkipScript);
        const std::vector<std::string> errors = LogCapture::instance().errors();
        ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
        EXPECT_NE(errors[0].find(test.logged), std::string::npos) << errors[0];
    }
}

// Videos the player cannot show by their format, and headers the decoder
// refuses, are refused with one clear line: the failed internal check that
// came with it made a limit of the data look like a fault of the program.
TEST_F(Fixture, AVideoRefusedForItsFormatLogsOneLineNamingItAndNoFailedCheck)
{
    Clip fullChroma = TheoraTestVideo::markedFrames(2);
    fullChroma.fullChroma = true;
    Clip tooLarge;
    tooLarge.width = 1040;
    tooLarge.height = 768;
    const std::vector<std::uint8_t> marked = TheoraTestVideo::encode(TheoraTestVideo::markedFrames(2));
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* logged;
    };
    const Case cases[] = {
        {"chroma at every pixel", TheoraTestVideo::encode(fullChroma),
         "video 'videos/refused.ogv' cannot be played: video frames are not 4:2:0"},
        {"a picture beyond the buffer", TheoraTestVideo::encode(tooLarge),
         "video 'videos/refused.ogv' cannot be played: video pictures of 1040 x 768 do not fit 3145728 bytes"},
        {"a frame rate of 0", TheoraTestVideo::withInfoHeaderBytes(marked, 22, {0, 0, 0, 0}),
         "video 'videos/refused.ogv' cannot be played: frame rate 0"},
        {"a picture past its frame", TheoraTestVideo::withInfoHeaderBytes(marked, 20, {8}),
         "video 'videos/refused.ogv' cannot be played: picture past its frame's edge"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        core_.reset();
        LogCapture::instance().clear();
        core_ = std::make_unique<VideoCutsceneCore>(*image_, files_.add("refused.ogv", test.bytes), true, false);
        EXPECT_EQ(LogCapture::instance().errors(), std::vector<std::string>{test.logged});
        EXPECT_FALSE(LogCapture::instance().hasNoEntry());
        EXPECT_EQ(core_->update(0.0f), CutsceneCore::FinishWithSkipScript);
    }
}

// A looped video never ends by itself.
TEST_F(Fixture, ALoopedVideoStartsOverAndGoesOn)
{
    open("looped.ogv", TheoraTestVideo::markedFrames(2), true);
    EXPECT_EQ(shownFrame(0.05f), 1);
    EXPECT_EQ(shownFrame(0.05f), 0) << "started over";
    EXPECT_EQ(core_->update(0.05f), CutsceneCore::GoOn);
}

// Pausing the cutscene holds the video where it is; unpausing goes on from
// there without skipping a frame.
TEST_F(Fixture, APausedCutsceneHoldsItsVideo)
{
    open("marked.ogv", TheoraTestVideo::markedFrames(10));
    EXPECT_EQ(shownFrame(0.0f), 0);
    EXPECT_EQ(shownFrame(0.05f), 1);
    core_->setPaused(true);
    EXPECT_EQ(shownFrame(0.5f), 1);
    EXPECT_EQ(shownFrame(0.5f), 1);
    EXPECT_EQ(core_->update(0.5f), CutsceneCore::GoOn);
    core_->setPaused(false);
    EXPECT_EQ(shownFrame(0.045f), 2) << "no frame skipped after the pause";
}

// The time spent opening the video is not the next frame's time step.
TEST_F(Fixture, OpeningTheVideoRestartsTheFrameTimer)
{
    auto owned = std::make_unique<HandTimer>();
    HandTimer& timer = *owned;
    Timer::setFrameTimer(std::move(owned));
    timer.sinceTick = 3.0f;
    open("opened.ogv", TheoraTestVideo::markedFrames(3));
    EXPECT_EQ(timer.tick(), 0.0f);
    Timer::setFrameTimer(nullptr);
}

// While the video lives the loaders take no work; afterwards they are woken
// and load what was asked meanwhile.
TEST_F(Fixture, LoadersRestWhileTheVideoLivesAndAreWokenAfterwards)
{
    open("waiting.ogv", TheoraTestVideo::markedFrames(3));
    Rs::ResourceSystem& resources = Rs::ResourceSystem::instance();
    EXPECT_TRUE(resources.isSuspended());
    TextureMan::instance()->setAsyncLoading(true);
    const boost::intrusive_ptr<Texture> asked = TextureMan::instance()->loadResource("common/white.png");
    for (int frame = 0; frame < 10; ++frame)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        resources.processMainThreadIterations();
    }
    EXPECT_FALSE(resources.processLoaderIteration());
    EXPECT_FALSE(asked->isLoaded()) << "loaded while the video played";

    core_.reset();
    EXPECT_FALSE(resources.isSuspended());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!asked->isLoaded() && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        resources.processMainThreadIterations();
    }
    TextureMan::instance()->setAsyncLoading(false);
    EXPECT_TRUE(asked->isLoaded()) << "the loader thread was not woken";
}
}
