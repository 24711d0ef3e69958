// The location's render region in the running program, read back from the
// window: the main view, a full-screen section, an inset clipped by its mask
// and framed by the inset back scene, the cross-fade from the previous
// location with the input it swallows, its screen-effect switch and the
// effects it draws through, and the inset frame over the main view.
#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/fsm_transiter.h"
#include "game/src/fsm/location/empty.h"
#include "game/src/fsm/location/explore.h"
#include "game/src/fsm/location/fade_hidden.h"
#include "game/src/fsm/location/inset_frame.h"
#include "game/src/fsm/location/location_events.h"
#include "game/src/fsm/location/render.h"
#include "game/src/fsm/location/screen_effect_none.h"
#include "game/src/fsm/location/screen_effect_switcher.h"
#include "game/src/fsm/location/transit_inactive.h"
#include "game/src/spec/game.h"
#include "game/src/spec/location/location.h"
#include "game/src/spec/location/screen_effect/screen_effect_gray.h"
#include "game/src/spec/menu/menu_main.h"
#include "game/testing/background_loading.h"
#include "game/testing/colour_near.h"
#include "game/testing/harness_steps.h"

#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine_dx/render_system_dx.h"
#include "fini/state_registration.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/section.h"
#include "engine/internals/logger/testing/temporary_folder.h"
#include "platform/gpu/device.h"
#include "engine/externals/rs/resource_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using FsmStates::Location;
using FsmStates::MenuStates::ActiveStates::Main;
namespace States = FsmStates::LocationStates;
using namespace Harness;

// Colours of the sample pictures (tools/make-scene-pictures, make-desk-pictures).
constexpr std::uint32_t YardSky = 0x87b5d8;
constexpr std::uint32_t WellBottom = 0x23272b;
constexpr std::uint32_t WorkshopWall = 0xa08060;
constexpr std::uint32_t DeskTop = 0x7b5a3a;
constexpr std::uint32_t Hook = 0xb0b8c0;
// The well's inset: its rectangle and its round opening.
constexpr int InsetLeft = 312;
constexpr int InsetTop = 184;
constexpr int InsetCentreX = InsetLeft + 200;
constexpr int InsetCentreY = InsetTop + 200;

// The section's view is built and shown, with nothing on the way.
bool showsSection(const GameHarness& game, const std::string& name)
{
    const Location* location = active<Location>(game);
    const States::Render* render = active<States::Render>(game);
    const Gamecore::Section* section = location ? location->getCurrentSection() : nullptr;
    return section && section->getName() == name && section->isLoaded() && section->isViewInited() && render &&
           render->getContentMode().has_value() && !render->isCrossfading() &&
           active<States::TransitStates::Inactive>(game) && active<States::FadeHidden>(game);
}

// A new game in the yard, its main view shown.
bool startInYard(GameHarness& game)
{
    if (!reachMainMenu(game))
        return false;
    post(game, Main::EventStartNewGame());
    return stepUntil(
               game, [&] { return showsSection(game, "yard"); }, 300) &&
           Harness::leaveOpeningCutscene(game);
}

using Harness::colourNear;

// Half of each channel: the inset back scene's dimming.
constexpr std::uint32_t dimmed(std::uint32_t rgb)
{
    return ((rgb >> 1) & 0x7f7f7f);
}

// The over picture laid at opacity over the under one.
std::uint32_t blend(std::uint32_t over, std::uint32_t under, float opacity)
{
    std::uint32_t mixed = 0;
    for (int shift : {0, 8, 16})
    {
        const float o = float((over >> shift) & 0xff);
        const float u = float((under >> shift) & 0xff);
        mixed |= std::uint32_t(std::lround(o * opacity + u * (1.0f - opacity))) << shift;
    }
    return mixed;
}

// The window's picture in the logical 1024 by 768 coordinates of the scenes.
std::uint32_t at(const GameHarness::Frame& picture, int x, int y)
{
    return picture.pixel(std::uint32_t(x) * picture.width / 1024, std::uint32_t(y) * picture.height / 768);
}

struct Box
{
    int left = 1024, top = 768, right = -1, bottom = -1;
};

// Where a colour shows within an area of the picture, in logical coordinates.
Box boxOf(const GameHarness::Frame& picture, std::uint32_t colour, const Box& area)
{
    Box box;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (colourNear(at(picture, x, y), colour))
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
    return box;
}

// Steps until the inset shows through its opening with nothing left to load:
// the mask's picture and the section's load in the background, and a frame
// drawn while they do may show the inset before its opening clips it.
bool showsInsetThroughItsOpening(GameHarness& game, GameHarness::Frame& picture)
{
    return stepUntil(
        game,
        [&] {
            if (loadingInBackground(game.root()))
                return false;
            picture = game.captureFrame(frame);
            return bool(colourNear(at(picture, InsetCentreX, InsetCentreY), WellBottom));
        },
        100);
}

// The sample data with another cross-fade time in its configuration.
class DataWithCrossfadeTime
{
public:
    explicit DataWithCrossfadeTime(const char* milliseconds)
    {
        namespace fs = std::filesystem;
        const fs::path resources = folder_.path() / "resources";
        fs::copy(fs::path(ORB_GAME_DATA_DIR) / "resources", resources, fs::copy_options::recursive);
        std::stringstream text;
        text << std::ifstream(resources / "config.xml").rdbuf();
        const std::string changed = std::regex_replace(text.str(), std::regex("<crossfade_time ms=\"[0-9]+\"/>"),
                                                       "<crossfade_time ms=\"" + std::string(milliseconds) + "\"/>");
        std::ofstream(resources / "config.xml") << changed;
    }

    GameHarness::Options options() const
    {
        GameHarness::Options chosen;
        chosen.dataFolder = folder_.path();
        return chosen;
    }

private:
    TemporaryFolder folder_;
};
}

TEST(LocationRender, SectionsDrawInTheirContentModesAndTheInsetIsClippedByItsMask)
{
    GameHarness game;
    ASSERT_TRUE(startInYard(game));
    EXPECT_EQ(active<States::Render>(game)->getContentMode(), Gamecore::Section::CM_Location);
    const GameHarness::Frame yard = game.captureFrame(frame);
    EXPECT_TRUE(colourNear(at(yard, 100, 100), YardSky)) << "the main view, undimmed";
    EXPECT_TRUE(colourNear(at(yard, InsetCentreX, InsetCentreY), YardSky));

    post(game, LocationEvents::GotoSection("well", false, true));
    ASSERT_TRUE(stepUntil(game, [&] { return showsSection(game, "well"); }));
    States::Render& render = *active<States::Render>(game);
    EXPECT_EQ(render.getContentMode(), Gamecore::Section::CM_Inset);
    ASSERT_NE(render.getInsetBackNode(), nullptr);
    EXPECT_TRUE(render.getInsetBackNode()->isEnabled());
    EXPECT_EQ(render.getMaskQuad().getPosition().x, float(InsetLeft));
    EXPECT_EQ(render.getMaskQuad().getWidth(), 400.0f);
    EXPECT_TRUE(render.getMaskQuad().hasTexture());

    GameHarness::Frame well;
    EXPECT_TRUE(showsInsetThroughItsOpening(game, well));
    EXPECT_TRUE(colourNear(at(well, 100, 100), dimmed(YardSky))) << "the frame dims the main view";
    EXPECT_TRUE(colourNear(at(well, InsetLeft + 4, InsetTop + 4), dimmed(YardSky)))
        << "inside the inset's rectangle but outside its opening: clipped away";
    // The hook (62 by 101 of its 104 by 124 picture at 148, 200) is drawn at
    // its own size inside the rectangle, not stretched with the section over
    // the screen. Only the rectangle is searched: the mouse cursor lies elsewhere.
    const Box hook = boxOf(well, Hook, {InsetLeft, InsetTop, InsetLeft + 400, InsetTop + 400});
    ASSERT_GE(hook.right, 0) << "the hook shows";
    EXPECT_GE(hook.left, InsetLeft + 148);
    EXPECT_LE(hook.right, InsetLeft + 148 + 104);
    EXPECT_GE(hook.top, InsetTop + 200);
    EXPECT_LE(hook.bottom, InsetTop + 200 + 124);
    EXPECT_LE(hook.right - hook.left, 66);
    EXPECT_LE(hook.bottom - hook.top, 105);

    // The desk is full-screen: nothing of the workshop shows around it.
    post(game, LocationEvents::GotoLocation("workshop", false, true));
    ASSERT_TRUE(stepUntil(game, [&] { return showsSection(game, "workshop"); }));
    EXPECT_TRUE(colourNear(at(game.captureFrame(frame), 100, 100), WorkshopWall));
    post(game, LocationEvents::GotoSection("desk", false, true));
    ASSERT_TRUE(stepUntil(game, [&] { return showsSection(game, "desk"); }));
    EXPECT_EQ(active<States::Render>(game)->getContentMode(), Gamecore::Section::CM_FullScreen);
    EXPECT_FALSE(active<States::Render>(game)->getInsetBackNode()->isEnabled());
    EXPECT_TRUE(colourNear(at(game.captureFrame(frame), 100, 100), DeskTop)) << "the desk alone, undimmed";
    EXPECT_EQ(errors(game), "");
}

TEST(LocationRender, TheCrossfadeLaysThePreviousPictureOverTheNewLocationAndSwallowsInput)
{
    // The cross-fade lays the last picture drawn before it.
    GameHarness game({.rasterizeEveryFrame = true});
    ASSERT_TRUE(startInYard(game));
    EXPECT_EQ(active<States::Render>(game)->getCrossfadeQuad(), nullptr) << "no cross-fade into a new game";
    EXPECT_FALSE(active<States::Render>(game)->isCrossfading());
    // The workshop's main view is built in the background as the yard's
    // neighbour; once it is, entering lays the cross-fade at once instead of
    // starting it again after waiting for the view.
    ASSERT_TRUE(stepUntil(game, [&] {
        const Gamecore::LocationBase* workshop = active<FsmStates::Game>(game)->getModel().findLocation("workshop");
        return workshop && workshop->isLoaded() && workshop->getMainSection()->isLoaded();
    })) << "the workshop's view is ready";

    post(game, LocationEvents::GotoLocation("workshop", true, false));
    ASSERT_TRUE(stepUntil(game, [&] {
        const Location* location = active<Location>(game);
        return location && location->getLocation() && location->getLocation()->getName() == "workshop";
    }));
    States::Render* render = active<States::Render>(game);
    ASSERT_NE(render, nullptr);
    ASSERT_TRUE(render->isCrossfading());
    ASSERT_NE(render->getCrossfadeQuad(), nullptr);

    // Clicks and keys reach nothing behind Render; the cursor is idle.
    FsmStates::Game& gameState = *active<FsmStates::Game>(game);
    game.pushMouseMove(500, 400);
    game.pushButton(true, SDL_BUTTON_LEFT, 500, 400);
    game.pushButton(false, SDL_BUTTON_LEFT, 500, 400);
    const GameHarness::Frame early = game.captureFrame(0.0f);
    EXPECT_EQ(game.root().getCurrentCursor(), CrcString("idle"));
    EXPECT_TRUE(colourNear(at(early, 100, 100), YardSky)) << "the yard's picture lies over the workshop";
    std::optional<CrcString> tooltip = CrcString("tooltips/gate_closed");
    std::string tooltipText;
    game.root().getFsm().processEvent(FsmEvents::UpdateCursorTooltip(500, 400, &tooltip, &tooltipText));
    EXPECT_FALSE(tooltip.has_value());
    EXPECT_EQ(tooltipText, States::Render::crossfadeTooltip);

    // The configured 0.8 s: most of the yard gone at 0.6 s, all of it after 0.8 s.
    game.step(0.2f, 2);
    const float opacity = render->getCrossfadeOpacity();
    EXPECT_GT(opacity, 0.3f);
    EXPECT_LT(opacity, 0.7f);
    EXPECT_TRUE(colourNear(at(game.captureFrame(0.0f), 100, 100), blend(YardSky, WorkshopWall, opacity)))
        << "half-way, the two pictures mix";
    game.step(0.2f);
    ASSERT_TRUE(render->isCrossfading());
    EXPECT_NEAR(render->getCrossfadeOpacity(), 0.2f, 0.05f);
    game.step(0.2f);
    EXPECT_FALSE(render->isCrossfading());
    EXPECT_EQ(render->getCrossfadeQuad(), nullptr);
    game.step(frame);
    EXPECT_TRUE(colourNear(at(game.captureFrame(frame), 100, 100), WorkshopWall));
    // The workshop's section may still be loading; once it shows, the click has taken the player nowhere else.
    ASSERT_TRUE(stepUntil(game, [&] { return showsSection(game, "workshop"); }));
    EXPECT_EQ(gameState.getModel().getCurrentSectionName(), std::optional<std::string>("workshop"));

    // A restart lays the last captured picture over the view again.
    post(game, LocationEvents::RestartCrossfade());
    game.step(0.0f);
    EXPECT_TRUE(render->isCrossfading());
    ASSERT_NE(render->getCrossfadeQuad(), nullptr);
    EXPECT_EQ(errors(game), "");
}

TEST(LocationRender, ACrossfadeTimeOfZeroEndsTheCrossfadeOnTheNextFrame)
{
    const DataWithCrossfadeTime data("0");
    GameHarness game(data.options());
    ASSERT_TRUE(startInYard(game));
    post(game, LocationEvents::GotoLocation("workshop", true, false));
    ASSERT_TRUE(stepUntil(
        game,
        [&] {
            const Location* location = active<Location>(game);
            return location && location->getLocation() && location->getLocation()->getName() == "workshop";
        },
        100));
    const States::Render* render = active<States::Render>(game);
    ASSERT_NE(render, nullptr);
    // A paused frame steps by 0 seconds.
    game.step(0.0f);
    EXPECT_FALSE(std::isnan(render->getCrossfadeOpacity()));
    game.step(frame);
    EXPECT_EQ(render->getCrossfadeOpacity(), 0.0f);
    EXPECT_FALSE(render->isCrossfading());
}

TEST(LocationRender, AMissingInsetBackSceneIsLoggedAndTheInsetGoesOnWithAnEmptyFrame)
{
    GameHarness game;
    ASSERT_TRUE(startInYard(game));
    post(game, LocationEvents::GotoSection("well", false, true));
    ASSERT_TRUE(stepUntil(game, [&] { return showsSection(game, "well"); }));

    post(game, LocationEvents::InsetIn(std::string("hud/no_such_back.xml")));
    game.step(frame);
    States::Render& render = *active<States::Render>(game);
    EXPECT_EQ(render.getInsetBackFile(), "hud/no_such_back.xml");
    ASSERT_NE(render.getInsetBackNode(), nullptr);
    EXPECT_EQ(render.getInsetBackNode()->getName(), CrcString("inset_back"));
    EXPECT_TRUE(render.getInsetBackNode()->getChildren().empty());
    EXPECT_EQ(game.log().count("can't load the inset back scene \"hud/no_such_back.xml\""), 1u);

    // Without the dimming frame the main view shows as it is around the inset.
    GameHarness::Frame picture;
    EXPECT_TRUE(showsInsetThroughItsOpening(game, picture));
    EXPECT_TRUE(colourNear(at(picture, 100, 100), YardSky));
    EXPECT_TRUE(colourNear(at(picture, InsetLeft + 4, InsetTop + 4), YardSky)) << "still clipped to the opening";

    // The same file again is not read again.
    const std::size_t logged = game.log().count("can't load the inset back scene");
    post(game, LocationEvents::InsetIn(std::string("hud/no_such_back.xml")));
    game.step(frame);
    EXPECT_EQ(game.log().count("can't load the inset back scene"), logged);
}

TEST(LocationRender, TheSavedScreenEffectIsRestoredOnEntryAndAnUnknownOneIsLoggedAndIgnored)
{
    GameHarness game;
    ASSERT_TRUE(startInYard(game));
    ASSERT_NE(active<States::ScreenEffectNone>(game), nullptr);
    EXPECT_EQ(active<States::Render>(game)->getScreenEffect(),
              static_cast<States::ScreenEffect*>(active<States::ScreenEffectNone>(game)));
    const char* const ignored =
        "ScreenEffectSwitcher::switch(): invalid screen effect type 7 - ignoring switch attempt";
    EXPECT_EQ(game.log().count(ignored), 0u) << "effect 0 is not switched to on entry";

    // The location read again finds effect 7 in the model, as a saved game would leave it.
    active<FsmStates::Game>(game)->getModel().setScreenEffect(7);
    post(game, Location::EventReset());
    ASSERT_TRUE(stepUntil(
        game, [&] { return game.log().count(ignored) == 1; }, 20));
    EXPECT_NE(active<States::ScreenEffectNone>(game), nullptr);
    EXPECT_NE(active<States::Render>(game)->getScreenEffect(), nullptr);
}

namespace ScreenEffectDrawing
{
using namespace Harness;
namespace States = FsmStates::LocationStates;

// The window's picture after one draw call, on a magenta ground that shows
// whatever the call left undrawn.
std::vector<std::uint8_t> drawnAlone(const std::function<void()>& draw)
{
    RenderSystem& renderSystem = *RenderSystem::instance();
    renderSystem.setWindowRenderTargets();
    renderSystem.clear(3, 0xffff00ffu, 1.0f, 0u);
    draw();
    return RenderSystemDX::instance()->getDevice()->readPixels(
        {0, 0, States::Render::sceneWidth, States::Render::sceneHeight});
}

std::size_t differingPixels(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i + 3 < std::min(a.size(), b.size()); i += 4)
        count += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
    return count + (a.size() != b.size() ? 1 : 0);
}

// The rows come from the top, 4 bytes each in blue, green, red, alpha order.
std::uint32_t rgbAt(const std::vector<std::uint8_t>& pixels, int x, int y)
{
    const std::uint8_t* p = &pixels[(std::size_t(y) * States::Render::sceneWidth + std::size_t(x)) * 4];
    return (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
}

// The gray effect's picture of a colour: half the colour, half its gray by luminance.
std::uint32_t halfGrayOf(std::uint32_t rgb)
{
    const float luminance =
        0.299f * float((rgb >> 16) & 0xff) + 0.587f * float((rgb >> 8) & 0xff) + 0.114f * float(rgb & 0xff);
    std::uint32_t mixed = 0;
    for (int shift : {0, 8, 16})
        mixed |= std::uint32_t(std::lround((float((rgb >> shift) & 0xff) + luminance) / 2.0f)) << shift;
    return mixed;
}

bool switchTo(GameHarness& game, int effect, const std::function<bool()>& shown)
{
    post(game, LocationEvents::SwitchScreenEffect(effect));
    return stepUntil(game, shown, 10);
}
}

TEST(LocationRender, ThroughTheNoEffectStateTheViewShowsPixelForPixelAsDrawnDirectly)
{
    using namespace ScreenEffectDrawing;
    // Draws between the frames.
    GameHarness game({.rasterizeEveryFrame = true});
    ASSERT_TRUE(startInYard(game));
    for (const char* section : {"yard", "well"})
    {
        SCOPED_TRACE(section);
        if (std::string(section) == "well")
        {
            post(game, LocationEvents::GotoSection("well", false, true));
            ASSERT_TRUE(stepUntil(game, [&] { return showsSection(game, "well"); }));
            GameHarness::Frame shown;
            ASSERT_TRUE(showsInsetThroughItsOpening(game, shown));
        }
        States::Render& render = *active<States::Render>(game);
        States::ScreenEffectNone& none = *active<States::ScreenEffectNone>(game);
        const std::vector<std::uint8_t> direct = drawnAlone([&] { render.renderMain(); });
        const std::vector<std::uint8_t> through = drawnAlone([&] { none.render(render.renderMainToTexture()); });
        const std::uint32_t sky = std::string(section) == "well" ? dimmed(YardSky) : YardSky;
        EXPECT_TRUE(colourNear(rgbAt(direct, 100, 100), sky)) << "the view was drawn";
        EXPECT_EQ(differingPixels(direct, through), 0u);
    }
}

TEST(LocationRender, TheGrayEffectShowsTheLocationInGrayUntilSwitchedBack)
{
    using namespace ScreenEffectDrawing;
    // Draws between the frames.
    GameHarness game({.rasterizeEveryFrame = true});
    ASSERT_TRUE(startInYard(game));
    ASSERT_TRUE(switchTo(game, States::ScreenEffectGray::effectType,
                         [&] { return active<States::ScreenEffectGray>(game) != nullptr; }));
    const GameHarness::Frame gray = game.captureFrame(frame);
    EXPECT_TRUE(colourNear(at(gray, 100, 100), halfGrayOf(YardSky)));
    EXPECT_EQ(active<FsmStates::Game>(game)->getModel().getScreenEffect(), 100u);

    ASSERT_TRUE(switchTo(game, States::ScreenEffectNone::effectType,
                         [&] { return active<States::ScreenEffectNone>(game) != nullptr; }));
    EXPECT_TRUE(colourNear(at(game.captureFrame(frame), 100, 100), YardSky));
    EXPECT_EQ(active<FsmStates::Game>(game)->getModel().getScreenEffect(), 0u);
    EXPECT_EQ(errors(game), "");
}

TEST(LocationRender, TheInsetFrameDrawsItsCloseButtonOverTheDimmedMainView)
{
    GameHarness game;
    ASSERT_TRUE(startInYard(game));
    // The button's disc just below its top edge, in the inset's corner beside the round opening.
    const int x = InsetLeft + 364 + 16;
    const int y = InsetTop + 4 + 5;
    EXPECT_TRUE(colourNear(at(game.captureFrame(frame), x, y), YardSky)) << "no frame before the inset";

    post(game, LocationEvents::GotoSection("well", false, true));
    ASSERT_TRUE(stepUntil(game, [&] { return showsSection(game, "well"); }));
    ASSERT_NE(active<States::InsetFrame>(game), nullptr);
    GameHarness::Frame picture;
    ASSERT_TRUE(showsInsetThroughItsOpening(game, picture));
    EXPECT_TRUE(colourNear(at(picture, x, y), 0x5a3a28)) << "the close button at rest (tools/make-inset-pictures)";
    EXPECT_TRUE(colourNear(at(picture, x - 40, y), dimmed(YardSky))) << "beside it the dimmed yard";
    EXPECT_EQ(errors(game), "");
}

TEST(LocationRender, AnEffectShowsInItsFirstFrameWhateverTheLoaderThreadsStillHaveToDo)
{
    using namespace ScreenEffectDrawing;
    GameHarness game;
    ASSERT_TRUE(startInYard(game));
    // Held up as behind a location still loading: no background work is done meanwhile.
    Rs::ResourceSystem& resources = Rs::ResourceSystem::instance();
    resources.setSuspended(true);
    post(game, LocationEvents::SwitchScreenEffect(States::ScreenEffectGray::effectType));
    game.step(frame);
    const bool switched = active<States::ScreenEffectGray>(game) != nullptr;
    const GameHarness::Frame gray = game.captureFrame(frame);
    resources.setSuspended(false);
    ASSERT_TRUE(switched);
    EXPECT_TRUE(colourNear(at(gray, 100, 100), halfGrayOf(YardSky))) << "not a black screen while its material loads";
    EXPECT_EQ(errors(game), "");
}

TEST(LocationRender, TheSwitcherKeepsTheFirstRegistrationAndAnUnknownTypeChangesNothing)
{
    using namespace ScreenEffectDrawing;
    States::ScreenEffectSwitcher& switcher = States::ScreenEffectSwitcher::instance();
    EXPECT_TRUE(switcher.isRegistered(States::ScreenEffectNone::effectType));
    EXPECT_TRUE(switcher.isRegistered(States::ScreenEffectGray::effectType));

    GameHarness game;
    ASSERT_TRUE(startInYard(game));
    Gamecore::Model& model = active<FsmStates::Game>(game)->getModel();
    ASSERT_TRUE(switchTo(game, States::ScreenEffectGray::effectType,
                         [&] { return active<States::ScreenEffectGray>(game) != nullptr; }));

    post(game, LocationEvents::SwitchScreenEffect(7));
    game.step(frame);
    EXPECT_EQ(game.log().count("FsmStates::LocationStates::ScreenEffectSwitcher::switch(): invalid screen effect "
                               "type 7 - ignoring switch attempt"),
              1u);
    EXPECT_NE(active<States::ScreenEffectGray>(game), nullptr) << "the effect shown stays";
    EXPECT_EQ(model.getScreenEffect(), 100u) << "and so does the model's type";

    // Type 0 again, into another state: refused, and 0 still means no effect.
    switcher.registerEffect(States::ScreenEffectNone::effectType,
                            std::make_unique<FsmTransiterTyped<States::ScreenEffectGray>>());
    EXPECT_EQ(game.log().count("transiters_.find(effectType) == transiters_.end()"), 1u);
    ASSERT_TRUE(switchTo(game, States::ScreenEffectNone::effectType,
                         [&] { return active<States::ScreenEffectNone>(game) != nullptr; }));

    // Switching to the effect shown enters it anew: the new one has shown no picture yet.
    States::Render& render = *active<States::Render>(game);
    active<States::ScreenEffectNone>(game)->render(render.renderMainToTexture());
    ASSERT_TRUE(active<States::ScreenEffectNone>(game)->getPicture().getQuad().hasTexture());
    post(game, LocationEvents::SwitchScreenEffect(States::ScreenEffectNone::effectType));
    game.step(frame);
    ASSERT_NE(active<States::ScreenEffectNone>(game), nullptr);
    EXPECT_FALSE(active<States::ScreenEffectNone>(game)->getPicture().getQuad().hasTexture());
    EXPECT_EQ(render.getScreenEffect(), static_cast<States::ScreenEffect*>(active<States::ScreenEffectNone>(game)));
}

TEST(LocationRender, TheEffectOfASavedGameComesBackWhenTheGameIsContinued)
{
    using namespace ScreenEffectDrawing;
    TemporaryFolder home;
    GameHarness::Options options;
    options.dataHome = home.path();
    {
        GameHarness game(options);
        ASSERT_TRUE(startInYard(game));
        ASSERT_TRUE(switchTo(game, States::ScreenEffectGray::effectType,
                             [&] { return active<States::ScreenEffectGray>(game) != nullptr; }));
        game.pushQuit();
        game.step(frame, 3);
        ASSERT_TRUE(game.quitRequested());
    }
    GameHarness game(options);
    ASSERT_TRUE(reachMainMenu(game));
    post(game, Main::EventResumeGame());
    ASSERT_TRUE(stepUntil(
        game, [&] { return showsSection(game, "yard"); }, 300));
    EXPECT_NE(active<States::ScreenEffectGray>(game), nullptr);
    EXPECT_EQ(active<States::Render>(game)->getScreenEffect()->getType(), States::ScreenEffectGray::effectType);
    EXPECT_TRUE(colourNear(at(game.captureFrame(frame), 100, 100), halfGrayOf(YardSky)));
    EXPECT_EQ(errors(game), "");
}
