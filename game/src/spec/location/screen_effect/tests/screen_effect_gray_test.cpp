// The gray screen effect in the running game: switched in and out, its
// splashes played and reset, their files' folders, the two render targets it
// keeps across entries and gives back before the device goes, and what it
// draws, read back from the window.
#include "game/src/fsm/location/tests/location_play.h"

#include "game/src/fsm/location/render.h"
#include "game/src/fsm/location/screen_effect_none.h"
#include "game/src/spec/ether/tests/ether_play.h"
#include "game/src/spec/location/screen_effect/screen_effect_gray.h"
#include "game/src/spec/location/screen_effect/screen_effect_gray_events.h"
#include "game/testing/colour_near.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_core.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine_dx/texture_frame_plain_dx.h"
#include "game/src/gamecore/model.h"
#include "engine/internals/logger/testing/temporary_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{
namespace States = FsmStates::LocationStates;
using Gray = States::ScreenEffectGray;
using Harness::colourNear;
using LocationPlay::active;
using LocationPlay::errors;
using LocationPlay::frame;

// The yard's sky (tools/make-scene-pictures) at a point of the window.
constexpr std::uint32_t YardSky = 0x87b5d8;
constexpr int SkyX = 100;
constexpr int SkyY = 100;

std::uint32_t channel(std::uint32_t rgb, int shift)
{
    return (rgb >> shift) & 0xff;
}

// Half the colour, half its gray by luminance.
std::uint32_t halfGrayOf(std::uint32_t rgb)
{
    const float luminance =
        0.299f * float(channel(rgb, 16)) + 0.587f * float(channel(rgb, 8)) + 0.114f * float(channel(rgb, 0));
    std::uint32_t mixed = 0;
    for (int shift : {0, 8, 16})
        mixed |= std::uint32_t(std::lround((float(channel(rgb, shift)) + luminance) / 2.0f)) << shift;
    return mixed;
}

// a and b added at the weights wa and wb, as the additive blend does: each channel stops at 255.
std::uint32_t added(std::uint32_t a, float wa, std::uint32_t b, float wb)
{
    std::uint32_t mixed = 0;
    for (int shift : {0, 8, 16})
    {
        const float sum = float(channel(a, shift)) * wa + float(channel(b, shift)) * wb + 0.5f;
        mixed |= std::uint32_t(std::min(sum, 255.0f)) << shift;
    }
    return mixed;
}

std::uint32_t at(const GameHarness::Frame& picture, int x, int y)
{
    return picture.pixel(std::uint32_t(x) * picture.width / 1024, std::uint32_t(y) * picture.height / 768);
}

Gray* gray(const GameHarness& game)
{
    return active<Gray>(game);
}

bool switchTo(GameHarness& game, int effect)
{
    Harness::post(game, LocationEvents::SwitchScreenEffect(effect));
    return LocationPlay::stepUntil(
        game,
        [&] {
            const States::Render* render = active<States::Render>(game);
            return render && render->getScreenEffect() && render->getScreenEffect()->getType() == effect;
        },
        10);
}

// Processes the posted event without moving time on.
template <class E>
void deliver(GameHarness& game, const E& event)
{
    Harness::post(game, event);
    game.step(0.0f);
}

SceneNode::AnimationEntry* splashEntry(SceneObject2d& target)
{
    return target.findAnimationSetEntry(CrcString(Gray::splashSet));
}

std::size_t failedLoads(GameHarness& game, const std::string& path)
{
    return game.log().count("Failed to load animset '" + path + "'");
}

// The device's picture behind a render target.
std::weak_ptr<Platform::Gpu::Texture> deviceTexture(Texture& target)
{
    auto* frame = dynamic_cast<TextureFramePlainDX*>(target.getCore()->getFrame(0));
    return frame ? frame->getDeviceTexture() : nullptr;
}

// One game in the yard; each test starts and ends with the gray effect on
// and no splash playing.
class GrayEffectTest : public LocationPlay::GameSuite
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(switchTo(game(), Gray::effectType));
        game().log().clear();
    }
    void TearDown() override
    {
        deliver(game(), ScreenEffectGrayEvents::Reset());
        EXPECT_EQ(errors(game()), "");
    }
};

TEST_F(GrayEffectTest, EnteringBuildsTheSceneWithSplashFourAndLeavingHandsBackToThePlainEffect)
{
    ASSERT_TRUE(switchTo(game(), States::ScreenEffectNone::effectType));
    EXPECT_EQ(gray(game()), nullptr);
    ASSERT_TRUE(switchTo(game(), Gray::effectType));
    Gray& effect = *gray(game());
    EXPECT_EQ(active<States::Render>(game())->getScreenEffect(), static_cast<States::ScreenEffect*>(&effect));
    EXPECT_EQ(effect.getSplashIndex(), 4);
    EXPECT_FALSE(effect.isSplashPlaying());
    for (SceneObject2d* target : {&effect.getGrayscaleTarget(), &effect.getColoredTarget()})
    {
        SCOPED_TRACE(target->getName().text);
        ASSERT_NE(splashEntry(*target), nullptr);
        EXPECT_FALSE(splashEntry(*target)->instance->isPlaying());
        EXPECT_EQ(target->getWidth(), 1024.0f);
        EXPECT_EQ(target->getPivot().x, 512.0f);
        EXPECT_EQ(target->getPosition().y, 384.0f);
    }
    EXPECT_EQ(&effect.getGrayscaleTarget().getTexture()->getTextureResource(), &Gray::grayscaleTexture());
    EXPECT_EQ(&effect.getColoredTarget().getTexture()->getTextureResource(), &Gray::coloredTexture());
    EXPECT_EQ(active<FsmStates::Game>(game())->getModel().getScreenEffect(), 100u);
}

TEST_F(GrayEffectTest, PlayStartsTheSplashFromItsStartAndItEndsByItself)
{
    Gray& effect = *gray(game());
    deliver(game(), ScreenEffectGrayEvents::Play());
    EXPECT_TRUE(effect.isSplashPlaying());
    game().step(0.5f);
    EXPECT_NEAR(splashEntry(effect.getColoredTarget())->instance->getTime(), 0.5f, 1e-4f);

    // The same splash again is not read again and starts over.
    SceneNode::AnimationEntry* before = splashEntry(effect.getColoredTarget());
    const void* instanceBefore = before->instance.get();
    deliver(game(), ScreenEffectGrayEvents::Play(4));
    EXPECT_EQ(splashEntry(effect.getColoredTarget())->instance.get(), instanceBefore);
    EXPECT_EQ(splashEntry(effect.getColoredTarget())->instance->getTime(), 0.0f);
    EXPECT_TRUE(effect.isSplashPlaying());

    game().step(0.5f, 4);
    EXPECT_FALSE(effect.isSplashPlaying()) << "1.5 s long";
    EXPECT_EQ(gray(game()), &effect) << "no event needed to show the grayed view again";
}

TEST_F(GrayEffectTest, PlayWithoutANumberMeansSplashFourNotTheOneUsedLast)
{
    Gray& effect = *gray(game());
    // Splash 5 lasts 2 s, splash 4 1.5 s.
    deliver(game(), ScreenEffectGrayEvents::Play(5));
    EXPECT_EQ(effect.getSplashIndex(), 5);
    ASSERT_NE(splashEntry(effect.getGrayscaleTarget()), nullptr);
    EXPECT_EQ(splashEntry(effect.getGrayscaleTarget())->instance->getLength(), 2.0f);
    deliver(game(), ScreenEffectGrayEvents::Play());
    EXPECT_EQ(effect.getSplashIndex(), 4);
    for (SceneObject2d* target : {&effect.getGrayscaleTarget(), &effect.getColoredTarget()})
    {
        ASSERT_NE(splashEntry(*target), nullptr);
        EXPECT_EQ(splashEntry(*target)->instance->getLength(), 1.5f);
    }
    EXPECT_TRUE(effect.isSplashPlaying());
}

TEST_F(GrayEffectTest, ResetStopsTheSplashAndWithoutOneChangesNothing)
{
    Gray& effect = *gray(game());
    const GameHarness::Frame before = game().captureFrame(0.0f);
    deliver(game(), ScreenEffectGrayEvents::Reset());
    EXPECT_FALSE(effect.isSplashPlaying());
    EXPECT_EQ(effect.getSplashIndex(), 4);
    ASSERT_NE(splashEntry(effect.getColoredTarget()), nullptr);
    EXPECT_EQ(game().captureFrame(0.0f).pixels, before.pixels);

    deliver(game(), ScreenEffectGrayEvents::Play());
    game().step(0.5f);
    deliver(game(), ScreenEffectGrayEvents::Reset());
    EXPECT_FALSE(effect.isSplashPlaying());
    EXPECT_EQ(splashEntry(effect.getColoredTarget())->instance->getTime(), 0.0f);
    EXPECT_EQ(game().captureFrame(0.0f).pixels, before.pixels) << "the grayed view again";
}

// Folders are named with at least two digits; a splash that does not exist
// is logged for each file and leaves its targets without a set to play.
TEST_F(GrayEffectTest, SplashNumbersNameTheirFoldersAndMissingOnesAreLogged)
{
    struct Case
    {
        int splash;
        const char* folder;
        bool exists;
    };
    const Case cases[] = {{5, "hud/gray_splash/05/", true},
                          {12, "hud/gray_splash/12/", false},
                          {-3, "hud/gray_splash/-3/", false},
                          {4, "hud/gray_splash/04/", true}};
    Gray& effect = *gray(game());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.splash);
        game().log().clear();
        deliver(game(), ScreenEffectGrayEvents::Play(c.splash));
        EXPECT_EQ(effect.getSplashIndex(), c.splash);
        for (const char* file : {"grayscale.animset", "colored.animset"})
            EXPECT_EQ(failedLoads(game(), std::string(c.folder) + file), c.exists ? 0u : 1u) << file;
        EXPECT_EQ(splashEntry(effect.getGrayscaleTarget()) != nullptr, c.exists);
        EXPECT_EQ(splashEntry(effect.getColoredTarget()) != nullptr, c.exists);
        EXPECT_EQ(effect.isSplashPlaying(), c.exists);
        if (!c.exists)
            EXPECT_EQ(game().log().count("ScreenEffectGray::attachAnimsets() : Failed to load animset"), 2u);
        // Without a splash the grayed view shows; the game goes on.
        EXPECT_TRUE(colourNear(at(game().captureFrame(frame), SkyX, SkyY), halfGrayOf(YardSky)) || c.exists);
    }
    game().log().clear();
}

TEST_F(GrayEffectTest, PlayAndResetReachNothingWhileThePlainEffectShows)
{
    ASSERT_TRUE(switchTo(game(), States::ScreenEffectNone::effectType));
    deliver(game(), ScreenEffectGrayEvents::Play(5));
    deliver(game(), ScreenEffectGrayEvents::Reset());
    game().step(frame);
    EXPECT_EQ(gray(game()), nullptr);
    EXPECT_NE(active<States::ScreenEffectNone>(game()), nullptr);
    EXPECT_EQ(active<FsmStates::Game>(game())->getModel().getScreenEffect(), 0u);
    EXPECT_TRUE(colourNear(at(game().captureFrame(frame), SkyX, SkyY), YardSky));

    // Nothing was kept for later either.
    ASSERT_TRUE(switchTo(game(), Gray::effectType));
    EXPECT_EQ(gray(game())->getSplashIndex(), 4);
    EXPECT_FALSE(gray(game())->isSplashPlaying());
}

TEST_F(GrayEffectTest, TheTargetsAreMadeOnceAndKeptAcrossEntries)
{
    Texture* grayscale = &Gray::grayscaleTexture();
    Texture* colored = &Gray::coloredTexture();
    for (int entry = 0; entry < 2; ++entry)
    {
        ASSERT_TRUE(switchTo(game(), States::ScreenEffectNone::effectType));
        ASSERT_TRUE(switchTo(game(), Gray::effectType));
        EXPECT_EQ(&gray(game())->getGrayscaleTarget().getTexture()->getTextureResource(), grayscale);
        EXPECT_EQ(&gray(game())->getColoredTarget().getTexture()->getTextureResource(), colored);
    }
}

TEST_F(GrayEffectTest, TheViewShowsHalfGray)
{
    const std::uint32_t shown = at(game().captureFrame(frame), SkyX, SkyY);
    EXPECT_TRUE(colourNear(shown, halfGrayOf(YardSky)));
    EXPECT_FALSE(colourNear(shown, YardSky));
}

// Splash 4 at 0.75 s of its 1.5: half the grayed picture added to half the
// coloured one, which has grown about the middle without uncovering the sky.
TEST_F(GrayEffectTest, ASplashFrameBlendsTheGrayedAndTheColouredPictures)
{
    deliver(game(), ScreenEffectGrayEvents::Play());
    game().step(0.25f, 3);
    ASSERT_TRUE(gray(game())->isSplashPlaying());
    const GameHarness::Frame picture = game().captureFrame(0.0f);
    EXPECT_TRUE(colourNear(at(picture, SkyX, SkyY), added(halfGrayOf(YardSky), 0.5f, YardSky, 0.5f)));
    EXPECT_NEAR(gray(game())->getColoredTarget().getScale(), 1.125f, 1e-3f);

    // Near its start the colours are nearly all there.
    deliver(game(), ScreenEffectGrayEvents::Play());
    game().step(0.15f);
    EXPECT_TRUE(colourNear(at(game().captureFrame(0.0f), SkyX, SkyY), added(halfGrayOf(YardSky), 0.1f, YardSky, 0.9f)));
}

// Each game makes its own targets on its own device and gives them back when
// it shuts down, before the render system and its device go.
TEST(GrayEffectTargets, GoWithTheGameThatMadeThem)
{
    std::weak_ptr<Platform::Gpu::Texture> first;
    {
        GameHarness game;
        LocationPlay::enterNewGame(game);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        ASSERT_TRUE(switchTo(game, Gray::effectType));
        first = deviceTexture(Gray::grayscaleTexture());
        ASSERT_FALSE(first.expired());
        EXPECT_FALSE(deviceTexture(Gray::coloredTexture()).expired());
    }
    EXPECT_TRUE(first.expired()) << "released with the game's render system";
}
}

namespace
{
// The first way through the workshop's mirror: the hall grays the view with
// the ether's own splash.
TEST(GrayEtherEntrance, TheHallGraysTheViewWithItsSplash)
{
    GameHarness game;
    LocationPlay::enterNewGame(game);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    LocationPlay::goToLocation(game, "hall");
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    Gray* effect = gray(game);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->getSplashIndex(), 5);
    EXPECT_TRUE(effect->isSplashPlaying()) << "2 s long, longer than the cross-fade";
    ASSERT_TRUE(LocationPlay::stepUntil(
        game, [&] { return !effect->isSplashPlaying(); }, 200));
    // The hunt's rules, shown by the first entry, would cover the hall.
    EtherPlay::closeHuntRules(game);
    ASSERT_FALSE(testing::Test::HasFatalFailure());

    // Time held still: the same picture through either effect. The HUD below
    // the location keeps its colours.
    const GameHarness::Frame grayed = game.captureFrame(0.0f);
    deliver(game, LocationEvents::SwitchScreenEffect(States::ScreenEffectNone::effectType));
    ASSERT_NE(active<States::ScreenEffectNone>(game), nullptr);
    const GameHarness::Frame coloured = game.captureFrame(0.0f);
    int checked = 0;
    for (int y = 40; y < 700; y += 80)
        for (int x = 40; x < 1024; x += 80)
        {
            const std::uint32_t colour = at(coloured, x, y);
            EXPECT_TRUE(colourNear(at(grayed, x, y), halfGrayOf(colour))) << x << ", " << y;
            checked += halfGrayOf(colour) != (colour & 0xffffff);
        }
    EXPECT_GT(checked, 0) << "the hall has colours to lose";
    EXPECT_EQ(errors(game), "");
}

// The sample data with a splash 6 whose grayed half is cut off in the middle.
class DataWithBrokenSplash
{
public:
    DataWithBrokenSplash()
    {
        namespace fs = std::filesystem;
        const fs::path resources = folder_.path() / "resources";
        fs::copy(fs::path(ORB_GAME_DATA_DIR) / "resources", resources, fs::copy_options::recursive);
        const fs::path splash = resources / "hud/gray_splash/06";
        fs::create_directories(splash);
        fs::copy_file(resources / "hud/gray_splash/04/colored.animset", splash / "colored.animset");
        std::ofstream(splash / "grayscale.animset") << "<animation_set looped=\"0\"><animation applier=\"alpha\"";
    }

    GameHarness::Options options() const { return {.dataFolder = folder_.path()}; }

private:
    TemporaryFolder folder_;
};

// The broken file is logged; the coloured picture still plays its part, and
// the game goes on.
TEST(GrayEffectBadSplash, ABrokenFileIsLoggedAndTheOtherHalfStillPlays)
{
    const DataWithBrokenSplash data;
    GameHarness game(data.options());
    LocationPlay::enterNewGame(game);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    ASSERT_TRUE(switchTo(game, Gray::effectType));
    game.log().clear();
    deliver(game, ScreenEffectGrayEvents::Play(6));
    Gray& effect = *gray(game);
    EXPECT_EQ(failedLoads(game, "hud/gray_splash/06/grayscale.animset"), 1u);
    EXPECT_EQ(failedLoads(game, "hud/gray_splash/06/colored.animset"), 0u);
    EXPECT_EQ(splashEntry(effect.getGrayscaleTarget()), nullptr);
    ASSERT_NE(splashEntry(effect.getColoredTarget()), nullptr);
    EXPECT_TRUE(effect.isSplashPlaying());
    game.step(0.25f, 3);
    // The coloured picture at half its opacity; the grayed one stays as the
    // start of splash 4, attached on entry, left it: unseen.
    EXPECT_TRUE(colourNear(at(game.captureFrame(0.0f), SkyX, SkyY), added(YardSky, 0.5f, 0, 0.0f)));
    game.step(frame, 10);
    EXPECT_FALSE(effect.isSplashPlaying());
    EXPECT_TRUE(colourNear(at(game.captureFrame(frame), SkyX, SkyY), halfGrayOf(YardSky)));
}
}
