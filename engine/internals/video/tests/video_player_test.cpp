#include "engine/internals/logger/testing/log_capture.h"
#include "engine/internals/video/tests/drawn_colour.h"
#include "engine/internals/video/tests/video_files.h"
#include "engine/internals/video/video_player.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <algorithm>
#include <array>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using TheoraTestVideo::Clip;
using TheoraTestVideo::markedFrames;
using TheoraTestVideo::Yuv;

class VideoPlayerTest : public ::testing::Test
{
protected:
    VideoPlayerTest() { LogCapture::instance().clear(); }

    boost::intrusive_ptr<VideoPlayer> open(const std::string& name, const Clip& clip, bool looped = false)
    {
        boost::intrusive_ptr<VideoPlayer> player(new VideoPlayer);
        player->init(files_.add(name, clip), looped);
        buffer_.assign(std::size_t(clip.width) * clip.height * 4, 0);
        return player;
    }

    // The frame index the delivered grey picture marks, or -1 for no new frame.
    int advance(VideoPlayer& player, float dt)
    {
        const std::uint32_t size = player.readData(buffer_.data(), buffer_.size(), dt);
        if (size == 0)
            return -1;
        EXPECT_EQ(size, buffer_.size());
        return TheoraTestVideo::frameOfGrey(buffer_[buffer_.size() / 2 + 1]);
    }

    VideoFiles files_;
    std::vector<std::uint8_t> buffer_;
};

} // namespace

// The picture, not the larger coded frame, is delivered: its size matches a
// texture of the header's picture size and each quarter keeps its colour.
TEST_F(VideoPlayerTest, DeliversThePictureCutFromTheCodedFrame)
{
    Clip clip;
    clip.width = 40;
    clip.height = 24;
    clip.offsetX = 10;
    clip.offsetY = 6;
    clip.colour = [](int, std::uint32_t x, std::uint32_t y) {
        return Yuv{std::uint8_t(x < 20 ? 60 : 180), std::uint8_t(y < 12 ? 90 : 170), 128};
    };
    auto player = open("quarters.ogv", clip);
    const VideoParameters parameters = player->getVideoParameters();
    EXPECT_EQ(parameters.width, 40u);
    EXPECT_EQ(parameters.height, 24u);

    ASSERT_EQ(player->readData(buffer_.data(), buffer_.size(), 0.0f), 40u * 24u * 4u);
    struct Probe
    {
        std::size_t x, y;
        int luma, u;
    };
    for (const Probe& p : {Probe{3, 3, 60, 90}, Probe{36, 3, 180, 90}, Probe{3, 20, 60, 170}, Probe{36, 20, 180, 170}})
    {
        const std::uint8_t* pixel = &buffer_[(p.y * 40 + p.x) * 4];
        const std::array<int, 3> rgb =
            TheoraTestVideo::drawnColour({std::uint8_t(p.luma), std::uint8_t(p.u), std::uint8_t(128)});
        EXPECT_NEAR(pixel[0], rgb[2], 4) << p.x << "," << p.y;
        EXPECT_NEAR(pixel[1], rgb[1], 4) << p.x << "," << p.y;
        EXPECT_NEAR(pixel[2], rgb[0], 4) << p.x << "," << p.y;
    }
}

// Which frame each update shows: the first at once, then each frame once its
// time has come, the frames passed over by a late update skipped.
TEST_F(VideoPlayerTest, ShowsEachFrameWhenDueAndSkipsThosePassedOver)
{
    struct Case
    {
        const char* what;
        std::vector<float> steps;
        std::vector<int> shown; // -1: the frame on show is still current
    };
    const float tick = 1.0f / 60.0f;
    const Case cases[] = {
        {"60 updates a second", {0, tick, tick, tick, tick, tick, tick, tick}, {0, -1, -1, 1, -1, 2, -1, -1}},
        {"a late update", {0, 0.21f, tick}, {0, 5, -1}},
        {"a very late update", {0, 0.5f}, {0, 12}},
        {"no time passing", {0, 0, 0}, {0, -1, -1}},
    };
    for (const Case& c : cases)
    {
        auto player = open("marked.ogv", markedFrames(20));
        std::vector<int> shown;
        for (float dt : c.steps)
            shown.push_back(advance(*player, dt));
        EXPECT_EQ(shown, c.shown) << c.what;
    }
}

TEST_F(VideoPlayerTest, AnUnloopedVideoStopsAtItsEndAndKeepsItsLastFrame)
{
    auto player = open("short.ogv", markedFrames(3));
    EXPECT_EQ(advance(*player, 0.0f), 0);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(advance(*player, 0.09f), 2);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(advance(*player, 0.04f), 2);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(advance(*player, 0.5f), 2);
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(VideoPlayerTest, ALoopedVideoGoesOnFromItsStartByTheTimeLeftOver)
{
    auto player = open("loop.ogv", markedFrames(5), true);
    EXPECT_EQ(advance(*player, 0.0f), 0);
    // The last frame ends at 0.2 s: 0.05 s later is frame 1 of the next pass.
    EXPECT_EQ(advance(*player, 0.25f), 1);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(advance(*player, 0.04f), 2);
    EXPECT_EQ(advance(*player, 0.45f), 3); // two passes on, at 0.14 s
    EXPECT_TRUE(player->isPlaying());
}

TEST_F(VideoPlayerTest, IgnoresOtherStreamsOfTheFile)
{
    Clip clip = markedFrames(3);
    clip.otherStream = true;
    auto player = open("muxed.ogv", clip);
    EXPECT_EQ(player->getVideoParameters().width, 16u);
    EXPECT_EQ(advance(*player, 0.0f), 0);
    EXPECT_EQ(advance(*player, 0.09f), 2);
}

TEST_F(VideoPlayerTest, FilesThatAreNoVideoFailTheirStart)
{
    std::vector<std::uint8_t> garbage(3000);
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = std::uint8_t(i * 7919 >> 3);
    std::vector<std::uint8_t> headersCut = TheoraTestVideo::encode(markedFrames(1));
    headersCut.resize(100); // within the first page's header packet run
    Clip otherOnly = markedFrames(1);
    otherOnly.otherStream = true;
    std::vector<std::uint8_t> otherStreamOnly = TheoraTestVideo::encode(otherOnly);
    // Keep only the other stream's first page (its beginning).
    otherStreamOnly.resize(27 + 1 + 19);

    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* error;
    };
    const Case cases[] = {
        {"empty", {}, "eof searched, terminate..."},
        {"not Ogg", garbage, "eof searched, terminate..."},
        {"no video stream", otherStreamOnly, "eof searched, terminate..."},
        {"headers cut short", headersCut, "eof searched, terminate..."},
    };
    for (const Case& c : cases)
    {
        boost::intrusive_ptr<VideoPlayer> player(new VideoPlayer);
        try
        {
            player->init(files_.add("bad.ogv", c.bytes), false);
            ADD_FAILURE() << c.what << ": started";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ(error.what(), c.error) << c.what;
        }
        EXPECT_EQ(player->readData(buffer_.data(), buffer_.size(), 0.1f), 0u) << c.what;
        EXPECT_FALSE(player->isPlaying()) << c.what;
    }
    EXPECT_TRUE(LogCapture::instance().hasNoEntry());
}

// The decoder refuses these headers; the start used to search the file to
// its end for another and fail with a debug check.
TEST_F(VideoPlayerTest, ATheoraHeaderTheDecoderRefusesIsRefusedInWords)
{
    const std::vector<std::uint8_t> good = TheoraTestVideo::encode(markedFrames(1));
    struct Case
    {
        const char* what;
        std::size_t offset; // in the identification header
        std::vector<std::uint8_t> bytes;
        const char* error;
    };
    const Case cases[] = {
        {"frame rate numerator 0", 22, {0, 0, 0, 0}, "frame rate 0"},
        {"frame rate denominator 0", 26, {0, 0, 0, 0}, "frame rate 0"},
        {"picture moved right past the frame", 20, {8}, "picture past its frame's edge"},
        {"picture taller than the frame", 17, {0, 0, 17}, "picture past its frame's edge"},
        {"frames of no width", 10, {0, 0}, "frames of no size"},
    };
    for (const Case& c : cases)
    {
        LogCapture::instance().clear();
        boost::intrusive_ptr<VideoPlayer> player(new VideoPlayer);
        try
        {
            player->init(files_.add("refused.ogv", TheoraTestVideo::withInfoHeaderBytes(good, c.offset, c.bytes)),
                         false);
            ADD_FAILURE() << c.what << ": started";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ(error.what(), c.error) << c.what;
        }
        EXPECT_FALSE(LogCapture::instance().hasNoEntry()) << c.what;
        EXPECT_EQ(player->readData(buffer_.data(), buffer_.size(), 0.1f), 0u) << c.what;
    }
    EXPECT_NO_THROW(VideoPlayer().init(
        files_.add("unchanged.ogv", TheoraTestVideo::withInfoHeaderBytes(good, 22, {0, 0, 0, 25})), false))
        << "the same rate written again";
}

TEST_F(VideoPlayerTest, AMissingFileLeavesThePlayerUninitialised)
{
    VideoPlayer player;
    player.init("videos/missing.ogv", false);
    EXPECT_TRUE(LogCapture::instance().contains("VideoPlayer::init : failed to open file 'videos/missing.ogv'"));
    EXPECT_THROW(player.getVideoParameters(), std::runtime_error);
    EXPECT_EQ(player.readData(buffer_.data(), buffer_.size(), 0.0f), 0u);
}

// Before its first frame the decoder hands out pointers left in its memory.
TEST_F(VideoPlayerTest, AVideoWithoutFramesDeliversNothing)
{
    auto player = open("headers_only.ogv", markedFrames(0));
    EXPECT_EQ(player->readData(buffer_.data(), buffer_.size(), 0.0f), 0u);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->readData(buffer_.data(), buffer_.size(), 0.5f), 0u);
}

// A looped file that holds headers but no frames used to start over for ever.
TEST_F(VideoPlayerTest, ALoopedVideoWithoutFramesFailsInsteadOfStartingOverForEver)
{
    auto player = open("empty_loop.ogv", markedFrames(0), true);
    EXPECT_EQ(player->getVideoParameters().width, 16u);
    try
    {
        player->readData(buffer_.data(), buffer_.size(), 0.1f);
        ADD_FAILURE() << "a frame was delivered";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "looped video holds no frames");
    }
}

TEST_F(VideoPlayerTest, ACorruptFrameRaisesAnErrorAndStopEndsThePlayer)
{
    Clip clip = markedFrames(4);
    clip.corruptFrame = 2;
    auto player = open("corrupt.ogv", clip);
    EXPECT_EQ(advance(*player, 0.0f), 0);
    EXPECT_EQ(advance(*player, 0.05f), 1);
    EXPECT_THROW(player->readData(buffer_.data(), buffer_.size(), 0.04f), std::runtime_error);
    player->stop();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->readData(buffer_.data(), buffer_.size(), 0.04f), 0u);
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(VideoPlayerTest, AFrameLargerThanTheBufferIsRefused)
{
    auto player = open("marked.ogv", markedFrames(1));
    std::vector<std::uint8_t> small(16 * 16 * 4 - 1);
    EXPECT_THROW(player->readData(small.data(), small.size(), 0.0f), std::runtime_error);
}

// The sample's lens video, 4 s in a hundred frames over many pages.
std::vector<std::uint8_t> lensVideo()
{
    std::ifstream file(ORB_SAMPLE_DATA_DIR "/cutscenes/lens/lens.ogv", std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A cut file used to play out to its last whole frame with nothing logged.
TEST_F(VideoPlayerTest, AVideoCutShortIsLoggedOnceByName)
{
    const std::vector<std::uint8_t> whole = lensVideo();
    // Where the last two pages start: each page begins with its capture pattern.
    const std::string pattern = "OggS";
    std::vector<std::size_t> pages;
    for (auto at = whole.begin(); (at = std::search(at, whole.end(), pattern.begin(), pattern.end())) != whole.end();
         ++at)
        pages.push_back(std::size_t(at - whole.begin()));
    ASSERT_GT(pages.size(), 4u);
    const std::size_t lastPage = pages.back();
    const std::size_t insidePage = (pages[pages.size() - 2] + lastPage) / 2;
    struct Case
    {
        const char* what;
        std::size_t keep;
        bool looped;
        std::size_t errors;
    };
    const Case cases[] = {
        {"whole", whole.size(), false, 0},
        {"cut inside a page", insidePage, false, 1},
        {"cut before the last page", lastPage, false, 1},
        {"cut and looped", insidePage, true, 1},
    };
    for (const Case& c : cases)
    {
        LogCapture::instance().clear();
        boost::intrusive_ptr<VideoPlayer> player(new VideoPlayer);
        player->init(
            files_.add("lens.ogv", std::vector<std::uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(c.keep))),
            c.looped);
        const VideoParameters size = player->getVideoParameters();
        std::vector<std::uint8_t> frame(std::size_t(size.width) * size.height * 4);
        for (int update = 0; update < 200 && (update == 0 || player->isPlaying()); ++update)
            player->readData(frame.data(), frame.size(), 0.1f);
        EXPECT_EQ(player->isPlaying(), c.looped) << c.what;
        EXPECT_EQ(LogCapture::instance().count("VideoPlayer: video 'videos/lens.ogv' is cut short"), c.errors)
            << c.what;
    }
}

// A garbled file used to play on past its damage, decoding what was left,
// with nothing logged. Now the damage is its end, logged once by name: an
// unlooped video stops there, a looped one starts over.
TEST_F(VideoPlayerTest, AGarbledVideoEndsAtItsDamageLoggedOnceByName)
{
    std::vector<std::uint8_t> garbled = lensVideo();
    ASSERT_GT(garbled.size(), 10000u);
    for (std::size_t i = garbled.size() / 2; i < garbled.size() / 2 + 64; ++i)
        garbled[i] ^= 0x5A;
    for (const bool looped : {false, true})
    {
        LogCapture::instance().clear();
        boost::intrusive_ptr<VideoPlayer> player(new VideoPlayer);
        player->init(files_.add("lens.ogv", garbled), looped);
        const VideoParameters size = player->getVideoParameters();
        std::vector<std::uint8_t> frame(std::size_t(size.width) * size.height * 4);
        float played = 0.0f;
        for (int update = 0; update < 200 && (update == 0 || player->isPlaying()); ++update)
        {
            player->readData(frame.data(), frame.size(), 0.04f);
            played += 0.04f;
        }
        EXPECT_EQ(player->isPlaying(), looped) << looped;
        if (!looped)
        {
            // About a second of frames lies before the middle of the file: they play.
            EXPECT_GT(played, 0.5f);
            EXPECT_LT(played, 3.0f) << "played on past the damage";
        }
        const std::vector<std::string> logged{
            "VideoPlayer: video 'videos/lens.ogv' is damaged: pages are missing or garbled"};
        EXPECT_EQ(LogCapture::instance().errors(), logged) << looped;
    }
}
