/*
 * Runs the render system and its window through windowed mode, full screen and device loss, and
 * checks the mouse mapping, the pixels and the callbacks. The logical picture is 1024 by 768: full
 * screen scales it, by default with its aspect kept and bars on two sides, while windowed mode and
 * full screen at that very size draw straight into the back buffer. Mode changes are requested and
 * then carried out by update, so tests call update before they look. All tests share one window
 * and one render system, which the fixture puts back to windowed mode without stages after each
 * test.
 */
#include "engine/internals/engine/final_render_object2d.h"
#include "engine/internals/engine/material_inst.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/tests/render_test_world.h"
#include "engine/internals/engine_dx/texture_frame_plain_dx.h"

#include <chrono>

namespace
{
// Windows show their full-screen picture through a 2D scene, as in the game.
class FullScreenWorld : public RenderTestWorld
{
public:
    void SetUp() override
    {
        // Comes before the base set-up because a window that prepares its picture without a
        // factory has none until reinitRenderToWindowSettings runs again.
        FinalRenderObject2d::install();
        RenderTestWorld::SetUp();
    }
};

// The variable exists for its initialiser, which registers the environment before the tests run.
// GoogleTest owns and deletes the object.
const auto* const world = ::testing::AddGlobalTestEnvironment(new FullScreenWorld);

namespace Gpu = Platform::Gpu;

// Several journals write into one vector, which shows the order between callbacks and not just
// within one. The vector is held by reference and must outlive them.
class ResetJournal : public RenderSystemDXCallback
{
public:
    ResetJournal(std::vector<std::string>& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
    void beforeDeviceReset() override { journal_.push_back(name_ + " before"); }
    void afterDeviceReset() override { journal_.push_back(name_ + " after"); }

private:
    std::vector<std::string>& journal_;
    std::string name_;
};

class RenderSystemDXTest : public ::testing::Test
{
protected:
    void SetUp() override { window_.clearRenderStages(); }
    void TearDown() override
    {
        // The aspect option is restored as well, since a test that turned it off would otherwise
        // change the bars that later tests expect.
        window_.setKeepAspectRatio(true);
        renderSystem_.requestWindowedMode();
        renderSystem_.update(0.0f);
        window_.clearRenderStages();
    }

    // Goes through windowed mode first, so that a change from one full-screen size to another is a
    // fresh entry as well. The window's own update at the end brings its picture up to date before
    // a test asks for coordinates.
    void switchToFullScreen(uint32_t width, uint32_t height)
    {
        renderSystem_.requestWindowedMode();
        renderSystem_.update(0.0f);
        renderSystem_.requestFullscreenMode(&window_, width, height);
        renderSystem_.update(0.0f);
        window_.update(0.0f);
    }

    using Point = std::pair<uint32_t, uint32_t>;

    RenderSystemDX& renderSystem_ = RenderTestWorld::renderSystem();
    RenderWndDX& window_ = RenderTestWorld::window();
};

TEST_F(RenderSystemDXTest, EachDisplaySizeIsKeptOnceWithItsHighestRefreshRate)
{
    std::vector<DisplayMode> modes = {{1024, 768, 60, 22}, {800, 600, 60, 22},  {800, 600, 85, 22},
                                      {800, 600, 75, 22},  {1024, 600, 70, 22}, {640, 480, 60, 22}};
    RenderSystemDX::normalizeDisplayModes(modes);
    // Ends the test on a wrong count, because the loop below uses the size of modes to index the
    // expected list.
    ASSERT_EQ(modes.size(), 4u);
    // Sorted by width and then height, so 1024x600 comes before 1024x768. Of the three 800x600
    // entries the one with 85 stays, though it was neither first nor last.
    const std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> expected = {
        {640, 480, 60}, {800, 600, 85}, {1024, 600, 70}, {1024, 768, 60}};
    for (size_t i = 0; i < modes.size(); ++i)
        EXPECT_EQ(std::make_tuple(modes[i].width, modes[i].height, modes[i].refreshRate), expected[i]) << i;
}

TEST_F(RenderSystemDXTest, WindowedMousePositionsAreLogicalAsTheyAre)
{
    EXPECT_EQ(renderSystem_.getFullscreenWindow(), nullptr);
    for (Point p : {Point{0, 0}, Point{512, 384}, Point{1023, 767}})
    {
        EXPECT_EQ(window_.transformToLogicalSpace(p.first, p.second), p);
        EXPECT_EQ(window_.transformToWindowSpace(p.first, p.second), p);
    }
    window_.update(0.0f);
    // There is no clip rectangle without bars to keep clear.
    EXPECT_FALSE(window_.getDefaultClipRect());
}

TEST_F(RenderSystemDXTest, FullScreenKeepsTheAspectWithBarsAtTheSides)
{
    switchToFullScreen(1920, 1080);
    ASSERT_EQ(renderSystem_.getFullscreenWindow(), &window_);
    // The height limits the scale: 1080 / 768 = 1.40625, and 1024 * 1.40625 = 1440. The remaining
    // 480 pixels make two bars of 240, so the picture runs from 240 up to, but not including,
    // 1680.
    EXPECT_EQ(window_.getRenderAreaWidth(), 1440u);
    EXPECT_EQ(window_.getRenderAreaHeight(), 1080u);
    ASSERT_TRUE(window_.getDefaultClipRect());
    EXPECT_EQ(*window_.getDefaultClipRect(), Rect(240, 0, 1680, 1080));
    struct Case
    {
        Point window;
        Point logical;
    };
    // A point in a bar is moved to the picture's edge: x = 100 gives 0, and x = 1700 gives 1024,
    // one past the last logical column, so users of the result must expect that value. Within the
    // picture, 960 gives (960 - 240) / 1.40625 = 512, and fractions are dropped: 500 / 1.40625 =
    // 355.6 becomes 355.
    const Case cases[] = {{{100, 500}, {0, 355}},      {{240, 0}, {0, 0}},      {{960, 540}, {512, 384}},
                          {{1679, 1079}, {1023, 767}}, {{1700, 10}, {1024, 7}}, {{1919, 1079}, {1024, 767}}};
    for (const Case& c : cases)
        EXPECT_EQ(window_.transformToLogicalSpace(c.window.first, c.window.second), c.logical)
            << c.window.first << "," << c.window.second;
    EXPECT_EQ(window_.transformToWindowSpace(512, 384), (Point{960, 540}));
}

TEST_F(RenderSystemDXTest, FullScreenOnATallerScreenHasBarsAboveAndBelow)
{
    switchToFullScreen(1280, 1024);
    // Here the width limits the scale: 1280 / 1024 = 1.25 and 768 * 1.25 = 960, which leaves bars
    // of (1024 - 960) / 2 = 32 rows.
    EXPECT_EQ(window_.getRenderAreaWidth(), 1280u);
    EXPECT_EQ(window_.getRenderAreaHeight(), 960u);
    EXPECT_EQ(*window_.getDefaultClipRect(), Rect(0, 32, 1280, 992));
    EXPECT_EQ(window_.transformToLogicalSpace(640, 10), (Point{512, 0}));
    EXPECT_EQ(window_.transformToLogicalSpace(640, 32 + 480), (Point{512, 384}));
    // Row 1010 lies in the lower bar, which starts at 992, and gives 768, one past the last
    // logical row.
    EXPECT_EQ(window_.transformToLogicalSpace(640, 1010), (Point{512, 768}));
}

TEST_F(RenderSystemDXTest, FullScreenWithoutTheAspectOptionStretches)
{
    switchToFullScreen(1920, 1080);
    window_.setKeepAspectRatio(false);
    // The option takes effect only with this call, as the window is already in full screen.
    window_.adjustRenderObjectSize();
    EXPECT_EQ(window_.getRenderAreaWidth(), 1920u);
    EXPECT_EQ(window_.getRenderAreaHeight(), 1080u);
    // Each axis has its own scale and is rounded down: x = 100 gives 100 * 1024 / 1920 = 53, and y
    // = 100 gives 100 * 768 / 1080 = 71.
    for (Point p : {Point{0, 0}, Point{100, 100}, Point{960, 540}, Point{1919, 1079}})
        EXPECT_EQ(window_.transformToLogicalSpace(p.first, p.second),
                  (Point{p.first * 1024 / 1920, p.second * 768 / 1080}));
}

TEST_F(RenderSystemDXTest, ChangingTheAspectOptionAloneChangesNothingOnScreen)
{
    switchToFullScreen(1920, 1080);
    const Vector3 before = window_.getFinalRenderObject()->getPosition();
    window_.setKeepAspectRatio(false);
    EXPECT_EQ(window_.getFinalRenderObject()->getPosition(), before);
    // Column 100 still counts as part of the left bar; with stretching in force it would give 53
    // instead of 0.
    EXPECT_EQ(window_.transformToLogicalSpace(100, 500), (Point{0, 355}));
}

TEST_F(RenderSystemDXTest, FramesArePresentedAndFullScreenShowsThePictureBetweenBars)
{
    window_.addRenderStage(std::make_shared<RenderStageSetWindowRenderTarget>());
    window_.addRenderStage(std::make_shared<RenderStageClear>(3, 0xFF3366CC, 1.0f));
    renderSystem_.update(0.016f);
    Gpu::Device& device = RenderTestWorld::device();
    // The back buffer is selected explicitly before reading, so the result does not depend on
    // which target the frame left set.
    device.setRenderTarget(0, device.getBackBuffer());
    // The rectangle excludes its right and bottom edges, so this reads a single pixel. The bytes
    // come as blue, green, red, alpha, which turns 0xFF3366CC into CC 66 33 FF.
    const auto windowed = device.readPixels({500, 400, 501, 401});
    EXPECT_EQ(windowed, (std::vector<uint8_t>{0xCC, 0x66, 0x33, 0xFF}));

    switchToFullScreen(1920, 1080);
    renderSystem_.update(0.016f);
    device.setRenderTarget(0, device.getBackBuffer());
    EXPECT_EQ(device.getBackBuffer()->width(), 1920u);
    const auto bar = device.readPixels({100, 540, 101, 541});
    const auto picture = device.readPixels({960, 540, 961, 541});
    EXPECT_EQ(bar, (std::vector<uint8_t>{0, 0, 0, 0})) << "cleared to transparent black";
    EXPECT_EQ(picture, (std::vector<uint8_t>{0xCC, 0x66, 0x33, 0xFF}));

    // Where the bars meet the picture, on every side there is one.
    EXPECT_EQ(device.readPixels({239, 540, 240, 541}), (std::vector<uint8_t>{0, 0, 0, 0}));
    // Columns 240 and 1679 are the first and last of the picture, and 239 and 1680 belong to the
    // bars. An error of one pixel in position or size would show here.
    EXPECT_EQ(device.readPixels({240, 540, 241, 541}), (std::vector<uint8_t>{0xCC, 0x66, 0x33, 0xFF}));
    EXPECT_EQ(device.readPixels({1679, 540, 1680, 541}), (std::vector<uint8_t>{0xCC, 0x66, 0x33, 0xFF}));
    EXPECT_EQ(device.readPixels({1680, 540, 1681, 541}), (std::vector<uint8_t>{0, 0, 0, 0}));
    switchToFullScreen(1280, 1024);
    renderSystem_.update(0.016f);
    device.setRenderTarget(0, device.getBackBuffer());
    // The same check for bars above and below: the picture fills rows 32 to 991.
    EXPECT_EQ(device.readPixels({640, 31, 641, 32}), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(device.readPixels({640, 32, 641, 33}), (std::vector<uint8_t>{0xCC, 0x66, 0x33, 0xFF}));
    EXPECT_EQ(device.readPixels({640, 991, 641, 992}), (std::vector<uint8_t>{0xCC, 0x66, 0x33, 0xFF}));
    EXPECT_EQ(device.readPixels({640, 992, 641, 993}), (std::vector<uint8_t>{0, 0, 0, 0}));

    const auto* finalObject = dynamic_cast<const FinalRenderObject2d*>(window_.getFinalRenderObject());
    ASSERT_NE(finalObject, nullptr);
    EXPECT_EQ(finalObject->getObject().getMaterialInst()->getMaterial()->getName(),
              CrcString("/engine/materials/general_rtt"));
}

// At the logical size the picture needs no scaling: the stages draw straight
// into the back buffer.
TEST_F(RenderSystemDXTest, FullScreenAtTheLogicalSizeDrawsStraightIntoTheBackBuffer)
{
    window_.addRenderStage(std::make_shared<RenderStageSetWindowRenderTarget>());
    window_.addRenderStage(std::make_shared<RenderStageClear>(3, 0xFF3366CC, 1.0f));
    switchToFullScreen(1024, 768);
    EXPECT_FALSE(window_.drawsThroughTexture());
    renderSystem_.update(0.016f);
    Gpu::Device& device = RenderTestWorld::device();
    device.setRenderTarget(0, device.getBackBuffer());
    EXPECT_EQ(device.readPixels({0, 0, 1, 1}), (std::vector<uint8_t>{0xCC, 0x66, 0x33, 0xFF}));
    // Opposite corners together show that the picture covers the back buffer without bars.
    EXPECT_EQ(device.readPixels({1023, 767, 1024, 768}), (std::vector<uint8_t>{0xCC, 0x66, 0x33, 0xFF}));
    switchToFullScreen(1280, 1024);
    EXPECT_TRUE(window_.drawsThroughTexture());
}

// The texture the stages draw into keeps its framebuffer from frame to
// frame: making one is the driver's work, and a frame's new one is no
// different picture.
TEST_F(RenderSystemDXTest, FullScreenTextureKeepsItsFramebufferAcrossFrames)
{
    window_.addRenderStage(std::make_shared<RenderStageSetWindowRenderTarget>());
    window_.addRenderStage(std::make_shared<RenderStageClear>(3, 0xFF3366CC, 1.0f));
    switchToFullScreen(1280, 1024);
    ASSERT_TRUE(window_.drawsThroughTexture());
    renderSystem_.update(0.016f);
    const auto* frame = dynamic_cast<const TextureFramePlainDX*>(window_.getRenderTargetFrame());
    ASSERT_NE(frame, nullptr);
    // A weak pointer does not keep the surface alive. It stays valid over the next frame only if
    // something else still holds the surface, so a texture that made a new one each frame would
    // let it expire.
    const std::weak_ptr<Gpu::Surface> drawnInto = frame->getDeviceTexture()->getSurfaceLevel(0);
    renderSystem_.update(0.016f);
    EXPECT_FALSE(drawnInto.expired());
    Gpu::Device& device = RenderTestWorld::device();
    device.setRenderTarget(0, device.getBackBuffer());
    EXPECT_EQ(device.readPixels({640, 512, 641, 513}), (std::vector<uint8_t>{0xCC, 0x66, 0x33, 0xFF}));
}

// The texture the stages draw into in full screen holds pixels only while
// frames go through it: a window at the logical size draws straight into
// the back buffer.
TEST_F(RenderSystemDXTest, FullScreenTextureHasPixelsOnlyWhileFramesGoThroughIt)
{
    window_.addRenderStage(std::make_shared<RenderStageSetWindowRenderTarget>());
    window_.addRenderStage(std::make_shared<RenderStageClear>(3, 0xFF3366CC, 1.0f));
    // Looks the frame up anew at each call, because mode changes may replace it or its texture. No
    // frame and a frame without a device texture both give null.
    const auto deviceTexture = [&] {
        const auto* frame = dynamic_cast<const TextureFramePlainDX*>(window_.getRenderTargetFrame());
        return frame ? frame->getDeviceTexture() : nullptr;
    };
    renderSystem_.requestWindowedMode();
    renderSystem_.update(0.016f);
    EXPECT_EQ(deviceTexture(), nullptr) << "windowed";
    switchToFullScreen(1024, 768);
    renderSystem_.update(0.016f);
    EXPECT_EQ(deviceTexture(), nullptr) << "at the logical size";
    switchToFullScreen(1280, 1024);
    renderSystem_.update(0.016f);
    ASSERT_NE(deviceTexture(), nullptr);
    // The texture has the logical width, not the 1280 of the screen; scaling happens when it is
    // drawn into the back buffer.
    EXPECT_EQ(deviceTexture()->width(), 1024u);
    Gpu::Device& device = RenderTestWorld::device();
    device.setRenderTarget(0, device.getBackBuffer());
    EXPECT_EQ(device.readPixels({640, 512, 641, 513}), (std::vector<uint8_t>{0xCC, 0x66, 0x33, 0xFF}));
    renderSystem_.requestWindowedMode();
    renderSystem_.update(0.016f);
    // The texture is expected to be gone only after a second frame in windowed mode.
    renderSystem_.update(0.016f);
    EXPECT_EQ(deviceTexture(), nullptr) << "windowed again";
}

// The window cannot make its picture without the scene layer's factory; full
// screen says so once, and the picture comes back once a factory is there.
TEST_F(RenderSystemDXTest, FullScreenWithoutAFinalRenderObjectFactoryIsReported)
{
    RenderWnd::setFinalRenderObjectFactory(nullptr);
    // Removing the factory does not touch the picture the window already has; this call drops it
    // and tries to make a new one.
    window_.reinitRenderToWindowSettings();
    EXPECT_EQ(window_.getFinalRenderObject(), nullptr);
    LogCapture::instance().clear();
    switchToFullScreen(1920, 1080);
    // Once, although the switch runs several updates.
    EXPECT_EQ(LogCapture::instance().count("no final render object factory was installed"), 1u);
    EXPECT_EQ(window_.transformToLogicalSpace(960, 540), (Point{960, 540})) << "no picture to map into";

    // The factory is shared by all windows, so it has to be put back for the tests that follow as
    // well.
    FinalRenderObject2d::install();
    window_.reinitRenderToWindowSettings();
    window_.adjustRenderObjectSize();
    ASSERT_NE(window_.getFinalRenderObject(), nullptr);
    // The position is in logical units spread over the whole screen width: 240 * 1024 / 1920 =
    // 128.
    EXPECT_FLOAT_EQ(window_.getFinalRenderObject()->getPosition().x, 128.0f) << "240 window pixels of bar";
    EXPECT_EQ(window_.transformToLogicalSpace(960, 540), (Point{512, 384}));
}

// A lost device is reset once it can be: every callback hears of it before,
// then every callback after, in the order they registered.
TEST_F(RenderSystemDXTest, SimulatedLossResetsTheDeviceAndTellsTheCallbacksInOrder)
{
    std::vector<std::string> journal;
    ResetJournal first(journal, "first");
    ResetJournal second(journal, "second");
    renderSystem_.addCallback(first);
    renderSystem_.addCallback(second);
    Gpu::Device& device = RenderTestWorld::device();
    // A value that differs from the one expected after the reset, so the check at the end can tell
    // that the state was set anew.
    device.setRenderState(Gpu::RenderState::TextureFactor, 0x01020304);

    device.simulateDeviceLoss(1);
    const auto start = std::chrono::steady_clock::now();
    renderSystem_.update(0.016f);
    EXPECT_TRUE(window_.isDeviceLost());
    // A steady clock is used because changes to the system time must not affect the measured wait.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400)) << "a lost frame waits";
    // The frame that finds the loss does not call the callbacks; they are called in the frame that
    // performs the reset.
    EXPECT_TRUE(journal.empty());

    // Cleared here so that the counts below cover the reset frame alone.
    LogCapture::instance().clear();
    renderSystem_.update(0.016f);
    EXPECT_FALSE(window_.isDeviceLost());
    EXPECT_EQ(journal, (std::vector<std::string>{"first before", "second before", "first after", "second after"}));
    EXPECT_EQ(LogCapture::instance().count("RenderSystemDX: starting reset on lost... fullscreen = false"), 1u);
    EXPECT_EQ(LogCapture::instance().count("RenderSystemDX: finished reset on lost"), 1u);
    EXPECT_EQ(device.getRenderState(Gpu::RenderState::TextureFactor), 0xFFFFFFFFu);
    EXPECT_EQ(device.getRenderState(Gpu::RenderState::Lighting), 0u);
    EXPECT_EQ(device.testCooperativeLevel(), Gpu::Result::Ok);
}

TEST_F(RenderSystemDXTest, DeviceTablesMatchTheEngineEnumerations)
{
    // These are the numeric values Direct3D 9 uses for its usages and formats, so the engine's
    // enumerations are translated and not passed on by their own numbers.
    EXPECT_EQ(renderSystem_.getPlatformUsage(TU_Default), 0u);
    EXPECT_EQ(renderSystem_.getPlatformUsage(TU_RenderTarget), 1u);
    EXPECT_EQ(renderSystem_.getPlatformUsage(TU_Dynamic), 512u);
    EXPECT_EQ(renderSystem_.getPlatformFormat(TF_A8), 28u);
    EXPECT_EQ(renderSystem_.getPlatformFormat(TF_L8), 50u);
    EXPECT_EQ(renderSystem_.getPlatformFormat(TF_R8G8B8), 20u);
    EXPECT_EQ(renderSystem_.getPlatformFormat(TF_X8R8G8B8), 22u);
    EXPECT_EQ(renderSystem_.getPlatformFormat(TF_A8R8G8B8), 21u);
    EXPECT_TRUE(renderSystem_.isFormatSupported(TU_RenderTarget, TF_X8R8G8B8));
    // A format can have a device value and still not serve every usage: TF_A8 is known as 28 above
    // but cannot be drawn into.
    EXPECT_FALSE(renderSystem_.isFormatSupported(TU_RenderTarget, TF_A8));
    EXPECT_EQ(renderSystem_.getTexelOffset(), Vector2(0.5f, 0.5f));
}
}
