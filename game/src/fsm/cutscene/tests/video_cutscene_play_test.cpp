// The sample's video cutscene in the running game: its lens drawn in the
// layout's image, the location and the loaders waiting while it plays,
// its video held by the game's pause, and its end closing it.
#include <gtest/gtest.h>

#include "game/src/fsm/cutscene/cutscene_core.h"
#include "game/src/fsm/cutscene/tests/cutscene_game.h"
#include "game/src/fsm/game_base.h"
#include "game/src/spec/menu/menu_active.h"

#include "engine/externals/rs/resource_system.h"
#include "engine/internals/video/yuv_to_bgra.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace CutsceneTesting
{
namespace
{
// Where "cutscenes/lens/lens.gui" puts the video, and what the video shows
// (tools/make-lens-video): the lens centred at (256, 176) of the video, pale
// glass inside a brass rim that ends 150 pixels out, on a dark ground, and a
// white glint crossing the glass along the centre's row.
constexpr int videoX = 256;
constexpr int videoY = 160;
constexpr int lensX = videoX + 256;
constexpr int lensY = videoY + 176;
constexpr unsigned glass = 0xA8D8F0;
constexpr unsigned brass = 0xB08A3A;
constexpr unsigned ground = 0x2A2018;
constexpr int squareRow = lensY;

// What the video player draws for a colour: the colour as the encoder stored
// it (video-range BT.601 luma and chroma), converted back by the player.
unsigned drawnColour(unsigned rgb)
{
    const double r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    const auto byte = [](double value) { return std::uint8_t(std::lround(value)); };
    const std::uint8_t y = byte(16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255);
    const std::uint8_t u = byte(128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255);
    const std::uint8_t v = byte(128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255);
    const std::uint8_t luma[4] = {y, y, y, y};
    const YuvFrame frame{2, 2, 2, 1, 1, 1, luma, &u, &v};
    std::uint8_t bgra[16];
    YuvToBgra::convert(frame, {0, 0, 2, 2}, YuvRange::Video, bgra);
    return unsigned(bgra[2]) << 16 | unsigned(bgra[1]) << 8 | bgra[0];
}

bool near(unsigned argb, unsigned rgb, int tolerance)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((argb >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

class VideoCutscene : public CutsceneSuite
{
protected:
    FsmStates::CutsceneOpened* startLens()
    {
        game().game().process(GameEvents::StartCutscene("/cutscenes/lens.xml"));
        return game().opened();
    }

    // The left edge of the glint in the drawn frame; none when not seen.
    static std::optional<int> squareAt(const GameHarness::Frame& frame)
    {
        for (int x = videoX; x < videoX + 512; ++x)
            if (near(frame.pixel(x, squareRow), 0xFFFFFF, 24))
                return x - videoX;
        return std::nullopt;
    }

    FsmStates::GameBase& gameState() { return Harness::gameState(game().harness()); }
};

TEST_F(VideoCutscene, TheLensVideoPlaysInItsImageWhileTheLocationWaitsThenEndsByItself)
{
    FsmStates::CutsceneOpened* lens = startLens();
    ASSERT_NE(lens, nullptr);
    ASSERT_NE(lens->getCore(), nullptr);
    EXPECT_TRUE(lens->getCore()->isVideo());
    EXPECT_TRUE(game().gameplay().isVideoCutsceneShown());
    EXPECT_TRUE(Rs::ResourceSystem::instance().isSuspended()) << "loaders work during the video";

    const GameHarness::Frame frame = game().harness().captureFrame(0.04f);
    const struct
    {
        const char* what;
        int x;
        int y;
        unsigned colour;
    } points[] = {
        {"glass below the middle", lensX, lensY + 60, glass},
        {"glass left of the middle", lensX - 90, lensY + 30, glass},
        {"the rim's lower edge", lensX, lensY + 148, brass},
        {"the rim's right edge", lensX + 148, lensY, brass},
        {"the ground above the lens", lensX, videoY + 12, ground},
        {"the ground in a corner", videoX + 12, videoY + 372, ground},
    };
    for (const auto& point : points)
        EXPECT_TRUE(near(frame.pixel(point.x, point.y), drawnColour(point.colour), 8))
            << point.what << " at (" << point.x << ", " << point.y << ") is " << std::hex
            << frame.pixel(point.x, point.y);
    EXPECT_TRUE(near(frame.pixel(100, 100), 0x000000, 2)) << "the location is drawn";
    EXPECT_TRUE(squareAt(frame).has_value());
    EXPECT_TRUE(gameState().isPauseFlagSet()) << "the location runs under the video";

    const bool ended = game().game().stepUntil([&] { return game().opened() == nullptr; }, 80);
    ASSERT_TRUE(ended) << "the video's end did not close the cutscene";
    const std::vector<std::string>& noted = CutsceneProbe::noted();
    EXPECT_NE(std::find(noted.begin(), noted.end(), "FinishCutscene(skip)"), noted.end())
        << testing::PrintToString(noted);
    EXPECT_FALSE(Rs::ResourceSystem::instance().isSuspended()) << "the loaders were not woken";
    EXPECT_FALSE(gameState().isPauseFlagSet());
    EXPECT_FALSE(game().gameplay().isVideoCutsceneShown());
    EXPECT_EQ(Harness::errors(game().harness()), "");
}

// The pause menu holds the video: the picture under it stands still; closing
// the menu lets the video run on.
TEST_F(VideoCutscene, TheGamesPauseHoldsTheVideo)
{
    ASSERT_NE(startLens(), nullptr);
    game().step(0.1f, 3);
    const std::optional<int> before = squareAt(game().harness().captureFrame(0.1f));
    ASSERT_TRUE(before.has_value());
    game().game().process(FsmStates::MenuStates::Events::OpenOptions());
    ASSERT_TRUE(Harness::active<FsmStates::MenuStates::Active>(game().harness()));
    game().step(0.1f);
    const GameHarness::Frame held = game().harness().captureFrame(0.1f);
    game().step(0.1f, 5);
    EXPECT_TRUE(game().harness().captureFrame(0.1f).pixels == held.pixels) << "the video ran during the pause";

    game().game().process(FsmStates::MenuStates::Events::Close());
    game().step(0.1f, 2);
    const std::optional<int> after = squareAt(game().harness().captureFrame(0.1f));
    ASSERT_TRUE(after.has_value());
    EXPECT_GT(*after, *before) << "the video stands still after the pause";
}

// As the video manager reports it: a video it cannot open has stopped, which
// closes the cutscene through its skip script before the first frame is over.
TEST_F(VideoCutscene, AVideoThatCannotBeOpenedEndsItsCutscene)
{
    game().write("missing_video.gui", R"(<gui><image id="screen"><position x="0" y="0"/></image>
      <label id="subtitles"><position x="0" y="0"/></label></gui>)");
    ASSERT_NE(game().start(R"(<skip_script src="calls.lua#skip"/><gui_layout src="missing_video.gui"/>)"
                           R"(<subtitles/><video><gui_layout_image id="screen"/>)"
                           R"(<video_file src="nothing_here.ogv"/></video>)"),
              nullptr);
    game().step(0.1f);
    EXPECT_EQ(game().opened(), nullptr);
    EXPECT_EQ(game().calls(), "skip;");
    EXPECT_TRUE(game().harness().log().contains("video '/cutscenes/test/nothing_here.ogv' cannot be played: "));
    EXPECT_FALSE(Rs::ResourceSystem::instance().isSuspended());
    EXPECT_FALSE(gameState().isPauseFlagSet());
}
}
}
