// The post-credits scene stepped with a fixed time from its entry: the lamp,
// its rays and Olvard coming in, his line and voice, the pause while the
// window is inactive, leaving by click and by text auto-advance, the menu
// music held off meanwhile, and what a damaged scene file leaves.
#include "game/src/fsm/tests/root_test_data.h"

#include "game/src/spec/menu/menu_loading_wait.h"
#include "game/src/spec/menu/menu_main.h"
#include "game/src/spec/menu/menu_post_credits.h"
#include "game/src/spec/menu/tests/sample_text.h"
#include "game/testing/harness_steps.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/scene_text_ex.h"
#include "fini/fsm.h"
#include "game/src/snd/music_player_stack.h"
#include "engine/internals/sound/sound_stream.h"
#include "engine/internals/sound/sound_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{
using FsmStates::MenuStates::ActiveStates::LoadingWait;
using FsmStates::MenuStates::ActiveStates::Main;
using FsmStates::MenuStates::ActiveStates::PostCredits;
using Harness::active;

// A step that is no divisor of the timeline's moments, so that each moment
// is checked a frame or more away from the frame that crosses it.
constexpr float step = 0.05f;

using MenuTests::menuLocation;
using MenuTests::sampleText;

constexpr const char* autoPauseOff = "<enable_auto_pause release=\"0\" final=\"1\"/>";
constexpr const char* autoPauseOn = "<enable_auto_pause release=\"1\" final=\"1\"/>";

struct ScreenSetup
{
    bool autoPause = false;
    // Replaces the sample's scene file.
    std::optional<std::string> scene;
    // The window loses its focus before the screen opens.
    bool inactiveAtEntry = false;
};

class PostCreditsScreen : public testing::Test
{
protected:
    void open(const ScreenSetup& setup = {})
    {
        const std::string sceneFile = std::string("menu/post_credits/scene.xml");
        game_.reset();
        screen_ = nullptr;
        elapsed_ = 0.0f;
        const std::string pause = setup.autoPause ? autoPauseOn : autoPauseOff;
        if (setup.scene)
            data_.emplace(RootTestData::Edits{{autoPauseOff, pause}},
                          RootTestData::Edits{{"splashes/splashes.xml", "<splashes/>"},
                                              {menuLocation, sampleText(menuLocation)},
                                              {sceneFile, *setup.scene}});
        else
            data_.emplace(RootTestData::Edits{{autoPauseOff, pause}},
                          RootTestData::Edits{{"splashes/splashes.xml", "<splashes/>"},
                                              {menuLocation, sampleText(menuLocation)}});
        game_.emplace(GameHarness::Options{data_->path()});
        ASSERT_TRUE(Harness::reachMainMenu(game()));
        if (setup.inactiveAtEntry)
            setWindowActive(false);
        musicPlayers_ = root().getMusicStack().size();
        root().getFsm().transit(*active<Main>(game()), &PostCredits::getStateDescriptor());
        screen_ = active<PostCredits>(game());
        ASSERT_NE(screen_, nullptr);
    }

    GameHarness& game() { return *game_; }
    FsmStates::RootBase& root() { return game_->root(); }
    PostCredits& screen() { return *screen_; }
    SoundThread& effects() { return root().getSoundFxThread(); }

    // Steps the screen on to that many seconds after its entry.
    void stepTo(float seconds)
    {
        while (elapsed_ + step / 2 < seconds)
        {
            game().step(step);
            elapsed_ += step;
        }
    }

    template <class T = SceneObject2d>
    T& node(const char* name)
    {
        auto* found = dynamic_cast<T*>(screen().getScene().getWorld().findNode(CrcString(name)));
        if (!found)
            throw std::runtime_error(std::string("no node ") + name);
        return *found;
    }

    std::vector<SceneNode*> nodes(const char* name)
    {
        std::vector<SceneNode*> found;
        screen().getScene().getWorld().findAllNodes(CrcString(name), found);
        return found;
    }

    SceneTextEx& speech() { return node<SceneTextEx>("olvard_speech"); }

    // A left click anywhere, pressed and released within the next frame.
    void click()
    {
        game().pushButton(true, SDL_BUTTON_LEFT, 500, 400);
        game().pushButton(false, SDL_BUTTON_LEFT, 500, 400);
        game().step(step);
        elapsed_ += step;
    }

    // The window's focus, as the window reports it: a lost one half a second
    // of frames late, a regained one at once, in a frame of no time.
    void setWindowActive(bool active)
    {
        game().pushWindowEvent(active ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST);
        for (int i = 0; i < 40 && root().isActive() != active; ++i)
            game().step(active ? 0.0f : 0.1f);
        ASSERT_EQ(root().isActive(), active);
    }

    std::optional<bool> voicePaused()
    {
        std::optional<bool> paused;
        effects().useSound(screen().getVoice(), [&](SoundStream& stream) { paused = stream.isPaused(); });
        return paused;
    }

    // Steps frames, letting the sound thread's wall-clock time pass, until
    // the condition holds; false after the limit.
    bool stepWhileTimePasses(const std::function<bool()>& condition)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            game().step(step);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    // Left for the loading wait and then the main menu over the main-menu game.
    bool reachesTheMainMenu()
    {
        return Harness::stepUntil(
                   game(), [&] { return active<PostCredits>(game()) == nullptr; }, 40) &&
               Harness::stepUntil(
                   game(), [&] { return active<Main>(game()) != nullptr; }, 300) &&
               Harness::gameState(game()).isMainMenuGameLoaded();
    }

    std::optional<RootTestData> data_;
    std::optional<GameHarness> game_;
    PostCredits* screen_ = nullptr;
    std::size_t musicPlayers_ = 0;
    float elapsed_ = 0.0f;
};

TEST_F(PostCreditsScreen, TheLampRaysOlvardAndHisLineComeInOnTheirTimeline)
{
    open();
    const std::vector<SceneNode*> rays = nodes("ray");
    const std::vector<SceneNode*> glows = nodes("panel_glow");
    ASSERT_GE(rays.size(), 2u);
    ASSERT_GE(glows.size(), 2u);
    SceneObject2d& lamp = node("lamp");
    SceneObject2d& olvard = node("olvard");

    struct Row
    {
        float time;
        bool lit;                     // rays grown and the lamp and glows shown
        std::optional<bool> fullyLit; // all of it at full; unsettled within the growth
        bool olvardShown;             // visible at all
        bool olvardFull;
        bool speaking; // the line types and the voice plays
    };
    const Row rows[] = {
        {0.05f, false, false, false, false, false}, {1.0f, false, false, false, false, false},
        {1.1f, true, false, false, false, false},   {1.2f, true, std::nullopt, false, false, false},
        {1.3f, true, true, true, false, false},     {1.65f, true, true, true, false, false},
        {1.8f, true, true, true, true, true},
    };
    for (const Row& row : rows)
    {
        stepTo(row.time);
        SCOPED_TRACE(testing::Message() << "at " << row.time << " s");
        for (const SceneNode* ray : rays)
        {
            EXPECT_EQ(ray->getScale() > 0.0f, row.lit);
            if (row.fullyLit)
            {
                EXPECT_EQ(ray->getScale() == 1.0f, *row.fullyLit);
            }
        }
        for (const SceneNode* glow : glows)
            EXPECT_EQ(static_cast<const SceneObject2d*>(glow)->getAlphaBase() > 0.0f, row.lit);
        EXPECT_EQ(lamp.getAlphaBase() > 0.0f, row.lit);
        EXPECT_EQ(olvard.isVisible(), row.olvardShown);
        if (row.olvardShown)
        {
            EXPECT_GT(olvard.getAlphaBase(), 0.0f);
        }
        EXPECT_EQ(olvard.getAlphaBase() == 1.0f, row.olvardFull);
        EXPECT_TRUE(speech().isFadingIn());
        EXPECT_EQ(speech().isCharacterwiseFadePaused(), !row.speaking);
        EXPECT_EQ(static_cast<bool>(screen().getVoice()), row.speaking);
    }
    EXPECT_EQ(Harness::errors(game()), "");
}

// The click's effect depends on where the line stands.
TEST_F(PostCreditsScreen, AClickWaitsForTheLineThenShowsItWholeThenLeaves)
{
    open();
    stepTo(1.0f);
    click();
    EXPECT_TRUE(speech().isCharacterwiseFadePaused()) << "a click while the line waits does nothing";
    EXPECT_FALSE(screen().isLeaving());

    stepTo(1.9f);
    ASSERT_TRUE(speech().isFadingIn());
    click();
    EXPECT_FALSE(speech().isFadingIn()) << "a click while it types shows the whole line";
    EXPECT_FALSE(screen().isLeaving());

    ASSERT_TRUE(screen().getVoice()) << "the voice still plays";
    click();
    EXPECT_TRUE(screen().isLeaving()) << "a click on the whole line leaves";
    const float before = node("fader").getAlphaBase();
    stepTo(elapsed_ + 0.5f);
    EXPECT_GT(node("fader").getAlphaBase(), before) << "the fader covers the screen";
    EXPECT_TRUE(reachesTheMainMenu());
    EXPECT_EQ(Harness::errors(game()), "");
}

TEST_F(PostCreditsScreen, AfterTheVoiceOlvardIsHeldAndAutoAdvanceAloneLeaves)
{
    for (const bool autoAdvance : {true, false})
    {
        SCOPED_TRACE(autoAdvance ? "auto-advance on" : "auto-advance off");
        open();
        root().setTextAutoAdvanceEnabled(autoAdvance);
        SceneObject2d& olvard = node("olvard");
        stepTo(2.0f);
        ASSERT_TRUE(screen().getVoice());
        const Vector3 moving = olvard.getPosition();
        stepTo(2.5f);
        EXPECT_NE(olvard.getPosition(), moving) << "he sways while he speaks";

        ASSERT_TRUE(stepWhileTimePasses([&] { return !screen().getVoice(); })) << "the voice ends";
        // The line may still be typing when the voice ends: it leaves once whole.
        for (int i = 0; i < 100 && speech().isFadingIn(); ++i)
            stepTo(elapsed_ + step);
        ASSERT_FALSE(speech().isFadingIn());
        stepTo(elapsed_ + step);
        if (autoAdvance)
        {
            EXPECT_TRUE(screen().isLeaving());
            EXPECT_TRUE(reachesTheMainMenu());
            continue;
        }
        EXPECT_FALSE(screen().isLeaving());
        const Vector3 held = olvard.getPosition();
        stepTo(elapsed_ + 0.5f);
        EXPECT_EQ(olvard.getPosition(), held) << "held on the animation's last frame";
        click();
        EXPECT_TRUE(screen().isLeaving());
        EXPECT_TRUE(reachesTheMainMenu());
        EXPECT_EQ(Harness::errors(game()), "");
    }
}

// The sound thread deletes an ended stream; the screen lets go of the handle
// then, and neither stops nor pauses whatever plays later.
TEST_F(PostCreditsScreen, TheEndedVoiceIsLetGoAndALaterSoundOutlivesTheScreen)
{
    open();
    stepTo(1.9f);
    const SoundStreamHandle voice = screen().getVoice();
    ASSERT_TRUE(voice);
    ASSERT_TRUE(stepWhileTimePasses([&] { return !effects().hasSound(voice); }));
    game().step(step);
    EXPECT_FALSE(screen().getVoice()) << "the handle of the ended voice is cleared";

    const SoundStreamHandle later = effects().playSound(PostCredits::voice, true, 0.0f);
    ASSERT_TRUE(later);
    click();
    click();
    ASSERT_TRUE(screen().isLeaving());
    ASSERT_TRUE(reachesTheMainMenu());
    EXPECT_TRUE(effects().hasSound(later)) << "the screen's end stopped a sound not its own";
    effects().stopSound(later, 0.0f);
    EXPECT_EQ(Harness::errors(game()), "");
}

TEST_F(PostCreditsScreen, WithAutoPauseAnInactiveWindowHoldsTheTimelineAndTheVoice)
{
    open({.autoPause = true, .inactiveAtEntry = true});
    stepTo(3.0f);
    EXPECT_EQ(node("ray").getScale(), 0.0f) << "the rays wait";
    EXPECT_FALSE(node("olvard").isVisible());
    EXPECT_TRUE(speech().isCharacterwiseFadePaused());
    EXPECT_FALSE(screen().getVoice());

    setWindowActive(true);
    const float resumed = elapsed_;
    stepTo(resumed + 1.1f);
    EXPECT_GT(node("ray").getScale(), 0.0f) << "the timeline goes on from where it stood";
    EXPECT_FALSE(node("olvard").isVisible());
    stepTo(resumed + 1.9f);
    ASSERT_TRUE(screen().getVoice());
    EXPECT_EQ(voicePaused(), false);

    // Leaving while the voice plays: the voice and the fader go on together.
    click();
    click();
    ASSERT_TRUE(screen().isLeaving());

    setWindowActive(false);
    game().step(step);
    EXPECT_EQ(voicePaused(), true) << "the voice pauses with the window";
    const float fader = node("fader").getAlphaBase();
    ASSERT_LT(fader, 1.0f);
    game().step(step, 10);
    EXPECT_EQ(node("fader").getAlphaBase(), fader) << "the leaving fade stands still";

    setWindowActive(true);
    game().step(step);
    EXPECT_EQ(voicePaused(), false) << "and goes on with it";
    EXPECT_TRUE(reachesTheMainMenu());
    EXPECT_EQ(Harness::errors(game()), "");
}

TEST_F(PostCreditsScreen, TheMenuMusicIsHeldOffWhileTheScreenShows)
{
    open();
    EXPECT_EQ(root().getMusicStack().size(), musicPlayers_ + 1) << "a player without a playlist on top";
    stepTo(2.0f);
    click();
    click();
    ASSERT_TRUE(reachesTheMainMenu());
    EXPECT_EQ(root().getMusicStack().size(), musicPlayers_);
    EXPECT_EQ(Harness::errors(game()), "");
}

// Scene files that lack the speaking parts: each missing node is logged and
// a click leaves at once.
TEST_F(PostCreditsScreen, AMissingOrDamagedSceneIsLoggedAndAClickLeaves)
{
    struct Case
    {
        const char* name;
        const char* scene;
        const char* logged;
    };
    const Case cases[] = {
        {"no line", "<scene><object2d name=\"olvard\"/><object2d name=\"fader\"/></scene>",
         "scene node \"olvard_speech\" not found"},
        {"a line of the wrong kind", "<scene><object2d name=\"olvard_speech\"/></scene>", "has wrong type"},
        {"no character", "<scene><text_ex name=\"olvard_speech\"/></scene>", "scene node \"olvard\" not found"},
        {"not a scene", "<scene><object2d name=\"fader\"><alpha/></object2d>", "could not be loaded"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        open({.scene = c.scene});
        EXPECT_TRUE(game().log().contains(c.logged)) << Harness::errors(game());
        stepTo(0.5f);
        click();
        EXPECT_TRUE(screen().isLeaving());
        EXPECT_TRUE(reachesTheMainMenu());
    }
}
}
