/*
 * Tests the video manager by way of what the render system draws. A clip is encoded, written to a
 * mounted folder and registered with a texture frame; a sprite shows that texture, drawing a frame
 * advances the video by dt, and captured pixels are compared with the expected colour or frame
 * marker. Manager, window and log are shared between tests, so the fixture tidies them. The last
 * test takes the render system down and starts it again.
 */
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera_ortho.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/tests/drawing_test_support.h"
#include "engine/internals/engine/tests/render_test_world.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/video/tests/drawn_colour.h"
#include "engine/internals/video/tests/video_files.h"
#include "engine/internals/video/video_man.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <vector>

namespace
{
using TheoraTestVideo::Clip;
using TheoraTestVideo::markedFrames;
using TheoraTestVideo::Yuv;

// The manager of the running render system, which made it through the hook.
VideoMan& videos()
{
    return *VideoMan::instance();
}

// A video shown at the top left of the window by a sprite of its texture;
// every frame of the render system draws it and keeps the picture.
class VideoManTest : public ::testing::Test
{
protected:
    // Clears the log so that later checks for messages find this test's own.
    VideoManTest() : scene_("video", RenderTestWorld::window()) { LogCapture::instance().clear(); }

    ~VideoManTest() override
    {
        // The window and the manager outlive the test, so what it left in them goes before the
        // members are destroyed. frame_ is null in tests that never call show(), and a test may
        // already have unregistered it; a pause left on would hold up the next test's video.
        RenderTestWorld::window().clearRenderStages();
        if (frame_)
            videos().unregisterTextureFrame(frame_.get());
        videos().setPaused(false);
    }

    VideoParameters show(const std::string& name, const Clip& clip, bool looped = false)
    {
        // Registration comes before updateCommon because it returns the picture size that the
        // texture frame is then given. The one name serves file, texture frame and texture.
        frame_ = RenderTestWorld::renderSystem().createTextureFramePlain(name);
        const VideoParameters parameters = videos().registerTextureFrame(files_.add(name, clip), frame_.get(), looped);
        frame_->updateCommon(TU_Dynamic, parameters.width, parameters.height, TF_A8R8G8B8, nullptr, 0);
        texture_ = TextureMan::instance()->createTexture(name);
        texture_->getCore()->addFrame(frame_.get(), 0.0f);
        SceneObject2d* sprite = scene_.createObject2d("video");
        scene_.getWorld().attachChild(*sprite);
        sprite->setTexture(texture_->createInst().get());
        sprite->setPosition({0, 0, 0});
        scene_.update(0.0f);
        return parameters;
    }

    // One whole frame of the render system, dt seconds after the last.
    const DrawingTest::SceneCaptureStage& drawFrame(float dt)
    {
        // Kept in a member, so the returned reference holds until the next call replaces the
        // capture.
        capture_ = DrawingTest::drawFrame(scene_, dt);
        return *capture_;
    }

    // The frame index the drawn grey picture marks.
    int shownFrame(float dt) { return TheoraTestVideo::frameOfGrey(drawFrame(dt).channelsAt(8, 8)[0]); }

    VideoFiles files_;
    Scene2d scene_;
    boost::intrusive_ptr<TextureFramePlain> frame_;
    boost::intrusive_ptr<Texture> texture_;
    std::shared_ptr<DrawingTest::SceneCaptureStage> capture_;
};

} // namespace

// Eight bands of known colour, drawn by the window after the render system
// advanced the video at the start of its frame.
TEST_F(VideoManTest, DrawsTheBandsOfAVideoInTheirConvertedColours)
{
    const Yuv bands[] = {{235, 128, 128}, {210, 16, 146}, {170, 166, 16}, {145, 54, 34},
                         {106, 202, 222}, {81, 90, 240},  {41, 240, 110}, {16, 128, 128}};
    Clip clip;
    clip.width = 64;
    clip.height = 32;
    // An offset other than 0 shows that the picture is cut out of its coded frame: without that,
    // the surround colour would fill the left 8 pixels.
    clip.offsetX = 8;
    clip.offsetY = 8;
    clip.colour = [&](int, std::uint32_t x, std::uint32_t) { return bands[x / 8]; };
    const VideoParameters parameters = show("bands.ogv", clip);
    ASSERT_EQ(parameters.width, 64u);
    ASSERT_EQ(parameters.height, 32u);

    const DrawingTest::SceneCaptureStage& picture = drawFrame(0.0f);
    for (int band = 0; band < 8; ++band)
    {
        const std::array<int, 3> expected = TheoraTestVideo::drawnColour(bands[band]);
        for (std::uint32_t y : {8u, 16u, 24u})
        {
            // Samples the middle of a band, x 28 for band 3, since compression and shared chroma
            // blur the edges; the tolerance of 4 takes up the remaining coding loss.
            const std::array<int, 3> drawn = picture.channelsAt(band * 8 + 4, y);
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(drawn[channel], expected[channel], 4) << "band " << band << " row " << y;
        }
    }
    EXPECT_EQ(picture.channelsAt(70, 16), (std::array<int, 3>{0, 0, 0})) << "nothing right of the picture";
}

// Theora codes video range: its white and black fill the whole byte range when drawn.
TEST_F(VideoManTest, DrawsVideoRangeWhiteAsWhiteAndBlackAsBlack)
{
    Clip clip;
    clip.colour = [](int, std::uint32_t, std::uint32_t y) { return y < 16 ? Yuv{235, 128, 128} : Yuv{16, 128, 128}; };
    show("white_black.ogv", clip);
    const DrawingTest::SceneCaptureStage& picture = drawFrame(0.0f);
    for (const std::uint32_t x : {4u, 16u, 28u})
    {
        // Rows 6 and 26 lie 10 pixels either side of the edge at 16, clear of its blur. Luma 235
        // stretches to (235 - 16) * 255 / 219 = 255.
        const std::array<int, 3> white = picture.channelsAt(x, 6);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(white[channel], 255, 2) << "white at " << x;
        EXPECT_EQ(picture.channelsAt(x, 26), (std::array<int, 3>{0, 0, 0})) << "black at " << x;
    }
}

TEST_F(VideoManTest, FramesAdvanceWithTheRenderSystemAndStandStillWhilePaused)
{
    show("marked.ogv", markedFrames(10));
    // At 25 frames a second a frame lasts 0.04 s. Three ticks make 0.05 s, hence index 1; after
    // the pause the fourth reaches 0.067 s, still 1, and the fifth 0.083 s, index 2. Had the
    // paused 0.5 s counted, the video would have run past its 0.4 s.
    const float tick = 1.0f / 60.0f;
    EXPECT_EQ(shownFrame(0.0f), 0);
    EXPECT_EQ(shownFrame(tick), 0);
    EXPECT_EQ(shownFrame(tick), 0);
    EXPECT_EQ(shownFrame(tick), 1);
    videos().setPaused(true);
    EXPECT_EQ(shownFrame(0.5f), 1);
    videos().setPaused(false);
    EXPECT_EQ(shownFrame(tick), 1);
    EXPECT_EQ(shownFrame(tick), 2) << "no frame skipped after the pause";
    EXPECT_TRUE(videos().isPlaying(frame_.get()));
}

TEST_F(VideoManTest, AnEndedVideoAnswersNotPlayingAndKeepsItsLastFrame)
{
    // Two frames last 0.08 s: 0.05 s shows index 1, and 0.10 s is past the end, which stops the
    // video but leaves its picture.
    show("short.ogv", markedFrames(2));
    EXPECT_EQ(shownFrame(0.0f), 0);
    EXPECT_EQ(shownFrame(0.05f), 1);
    EXPECT_TRUE(videos().isPlaying(frame_.get()));
    EXPECT_EQ(shownFrame(0.05f), 1);
    EXPECT_FALSE(videos().isPlaying(frame_.get()));
    videos().unregisterTextureFrame(frame_.get());
    EXPECT_FALSE(videos().isPlaying(frame_.get()));
}

// A video that fails while it plays used to throw out of the render system's
// frame; now it is logged and stopped, so the cutscene ends.
TEST_F(VideoManTest, AVideoFailingInAFrameIsLoggedAndStopped)
{
    Clip clip = markedFrames(4);
    // The time reaches 0.09 s at the third draw, where the packet of index 2 is due and refused.
    clip.corruptFrame = 2;
    show("corrupt.ogv", clip);
    EXPECT_EQ(shownFrame(0.0f), 0);
    EXPECT_EQ(shownFrame(0.05f), 1);
    ASSERT_NO_THROW(drawFrame(0.04f));
    EXPECT_TRUE(LogCapture::instance().contains("Video on texture 'corrupt.ogv' stopped: error during "
                                                "theora_decode_packetin..."));
    EXPECT_FALSE(videos().isPlaying(frame_.get()));
    EXPECT_EQ(shownFrame(0.5f), 1) << "the last good frame stays";
}

// Frames beyond the manager's buffer used to overrun it.
TEST_F(VideoManTest, RegistrationRefusesFramesLargerThanTheBuffer)
{
    // 1024 x 768 pixels of 4 bytes are exactly the 3145728 allowed; 1040 x 768 would need 3194880.
    Clip clip;
    clip.width = 1024;
    clip.height = 768;
    boost::intrusive_ptr<TextureFramePlain> largest = RenderTestWorld::renderSystem().createTextureFramePlain("l");
    const VideoParameters parameters =
        videos().registerTextureFrame(files_.add("largest.ogv", clip), largest.get(), false);
    EXPECT_EQ(parameters.width, 1024u);
    EXPECT_EQ(parameters.height, 768u);
    videos().unregisterTextureFrame(largest.get());

    clip.width = 1040;
    boost::intrusive_ptr<TextureFramePlain> wider = RenderTestWorld::renderSystem().createTextureFramePlain("w");
    try
    {
        videos().registerTextureFrame(files_.add("wider.ogv", clip), wider.get(), false);
        ADD_FAILURE() << "registered";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "video pictures of 1040 x 768 do not fit 3145728 bytes");
    }
    // The one reference is the test's own pointer, so the refused registration kept none.
    EXPECT_EQ(wider->referenceCount(), 1) << "not registered";
}

TEST_F(VideoManTest, BadFilesFailTheirRegistration)
{
    boost::intrusive_ptr<TextureFramePlain> frame = RenderTestWorld::renderSystem().createTextureFramePlain("bad");
    EXPECT_THROW(videos().registerTextureFrame("videos/missing.ogv", frame.get(), false), std::runtime_error);
    EXPECT_TRUE(LogCapture::instance().hasFailedCheck("PHYSFS_exists(filename)"));
    EXPECT_TRUE(LogCapture::instance().contains("failed to open file 'videos/missing.ogv'"));
    // A hundred equal bytes hold no Ogg page, which begins with OggS.
    const std::vector<std::uint8_t> notAVideo(100, 0x4F);
    EXPECT_THROW(videos().registerTextureFrame(files_.add("bad.ogv", notAVideo), frame.get(), false),
                 std::runtime_error);
    EXPECT_EQ(frame->referenceCount(), 1) << "not registered";
}

TEST_F(VideoManTest, AFrameLetGoByItsUserLeavesAtTheNextUpdate)
{
    boost::intrusive_ptr<TextureFramePlain> frame = RenderTestWorld::renderSystem().createTextureFramePlain("gone");
    videos().registerTextureFrame(files_.add("gone.ogv", markedFrames(3)), frame.get(), true);
    videos().update(0.0f);
    // After the reset the manager's hold keeps the frame alive, so the raw address serves just as
    // a key to ask with and is not dereferenced here.
    TextureFramePlain* const address = frame.get();
    frame.reset();
    EXPECT_TRUE(videos().isPlaying(address)) << "kept until the next update";
    videos().update(0.0f);
    EXPECT_FALSE(videos().isPlaying(address));
}

// The render system makes the manager when it starts and ends it when it shuts down.
TEST(VideoManLifeTest, FollowsTheRenderSystem)
{
    LogCapture::instance().clear();
    ASSERT_NE(VideoMan::instance(), nullptr);
    RenderSystem::instance()->closeAllWindows();
    RenderSystemDX::shutdown();
    EXPECT_EQ(VideoMan::instance(), nullptr);
    EXPECT_TRUE(LogCapture::instance().hasFailedCheck("instance_"));

    // Fixture tests that run after this one in the same process need a render system, so one is
    // started again.
    RenderSystemDX::initialize(L"video tests");
    MaterialMan::instance()->setAsyncLoading(false);
    TextureMan::instance()->setAsyncLoading(false);
    EXPECT_NE(VideoMan::instance(), nullptr);
}
