/*
 * Plays the splash screens in a whole running program and checks when each gives way to the next
 * and at last to the game. A test builds a GameHarness, on the sample data or on a RootTestData
 * folder edited beforehand, feeds it input and frames of fixed length, and asks the state machine
 * which state is active. The folder has to be finished before the harness is built, as the first
 * splash is already chosen when its constructor returns. Splashes advance with the stepped frames,
 * whereas the end of a sound is awaited by the real clock.
 */
#include "game/src/fsm/tests/root_test_data.h"

#include "game/src/fsm/splash.h"
#include "game/src/fsm/system.h"
#include "game/src/spec/game.h"
#include "game/testing/game_harness.h"

#include "engine/internals/engine/texture_man.h"
#include "engine/internals/sound/sound_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace
{
namespace fs = std::filesystem;
using FsmStates::Splash;

// Sixty steps of this length make one second, so the step counts below read as time: 30 steps are
// half a second, 240 are four.
constexpr float frame = 1.0f / 60.0f;

// The cast holds because the state is looked up by Splash's own descriptor. The result is null
// once no splash is active, and it belongs to the state active at the call, so the tests ask again
// after stepping.
const Splash* activeSplash(const GameHarness& game)
{
    return static_cast<const Splash*>(game.root().getFsm().findActiveState(&Splash::getStateDescriptor()));
}

bool inGame(const GameHarness& game)
{
    return game.root().getFsm().findActiveState(&FsmStates::Game::getStateDescriptor()) != nullptr;
}

// The splash's index, or -1 once no splash shows.
int shownIndex(const GameHarness& game)
{
    const Splash* splash = activeSplash(game);
    return splash ? static_cast<int>(splash->getIndex()) : -1;
}

// A scene of one picture, with the animation set given (none when empty).
std::string scene(const std::string& animation = {})
{
    return R"(<scene><object2d name="picture"><texture src="/common/white.png"/>)" +
           (animation.empty() ? std::string() : "<animation src=\"" + animation + "\"/>") + "</object2d></scene>";
}

// A set that moves its node for a second, looped or not.
std::string moveSet(bool looped)
{
    // The flag goes on both the set and its one animation. The two keys carry x from 0 to 10
    // between time 0 and 1, so an unlooped set has a definite end to wait for and a looped one has
    // none.
    const std::string loop = looped ? "\"1\"" : "\"0\"";
    return "<animation_set looped=" + loop + "><animation applier=\"position\" priority=\"0\" weight=\"1\" " +
           "start=\"0\" looped=" + loop + " type=\"keys\"><keys type=\"vector3\"><vector3>" +
           "<key time=\"0\">0 0 0</key><key time=\"1\">10 0 0</key></vector3></keys></animation></animation_set>";
}

// Whether the effects thread lets go of the sound within the limit.
bool soundEndsWithin(GameHarness& game, SoundStreamHandle sound, std::chrono::milliseconds limit)
{
    // The sound is looked for before the clock is read, so a sound already gone passes even with a
    // limit of zero. Otherwise the clock is read about every 10 milliseconds, and no game frame is
    // stepped meanwhile.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (game.root().getSoundFxThread().hasSound(sound))
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Red, green and blue within two steps.
bool near(uint32_t argb, uint32_t expected)
{
    // Shifts 0, 8 and 16 take blue, green and red; alpha is left out. Against 0x102040 a pixel of
    // 0x12203E passes, being 2 off in red and blue, while 0x132040 fails with 3 in red.
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((argb >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > 2)
            return false;
    return true;
}

boost::intrusive_ptr<Rs::Resource> texture(const char* name)
{
    return TextureMan::instance()->findOrCreateResource(CrcString(name));
}
}

TEST(Splash, TheSampleSplashesPlayInTurnAndThenTheGameStarts)
{
    GameHarness game;
    EXPECT_TRUE(game.log().messagesAtLevel(3).empty());
    const Splash* studio = activeSplash(game);
    ASSERT_NE(studio, nullptr);
    EXPECT_EQ(studio->getIndex(), 0u);
    ASSERT_NE(studio->getSound(), nullptr) << "the studio splash has its sound";
    EXPECT_TRUE(game.root().getSoundFxThread().hasSound(studio->getSound()));

    // Each ends with its animation; the studio's logo shows at full strength
    // in the middle of its second second.
    game.step(frame, 60);
    EXPECT_EQ(shownIndex(game), 0);
    const GameHarness::Frame shown = game.captureFrame(frame);
    ASSERT_EQ(shown.width, 1024u);
    EXPECT_TRUE(near(shown.pixel(400, 330), 0x102040)) << std::hex << shown.pixel(400, 330);
    EXPECT_TRUE(near(shown.pixel(20, 20), 0x000000)) << std::hex << shown.pixel(20, 20);
    // With the 60 frames before and the captured one this makes 180, three seconds, by which the
    // studio splash has given way.
    game.step(frame, 119);
    EXPECT_EQ(shownIndex(game), 1);
    EXPECT_EQ(activeSplash(game)->getSound(), nullptr) << "the title splash plays silently";
    game.step(frame, 240);
    EXPECT_EQ(shownIndex(game), -1);
    EXPECT_TRUE(inGame(game));
}

TEST(Splash, AKeyPressOrALeftClickSkipsTheSplash)
{
    struct Case
    {
        const char* name;
        std::function<void(GameHarness&)> input;
        bool skips;
    };
    const Case cases[] = {
        {"a key press", [](GameHarness& game) { game.pushKey(true, SDL_SCANCODE_SPACE); }, true},
        {"a left click",
         [](GameHarness& game) {
             // Press and release arrive within one frame. It is the release that skips, as the
             // case with the press alone expects the splash to stay.
             game.pushButton(true, SDL_BUTTON_LEFT, 100, 100);
             game.pushButton(false, SDL_BUTTON_LEFT, 100, 100);
         },
         true},
        {"a left press alone", [](GameHarness& game) { game.pushButton(true, SDL_BUTTON_LEFT, 100, 100); }, false},
        {"a right click",
         [](GameHarness& game) {
             game.pushButton(true, SDL_BUTTON_RIGHT, 100, 100);
             game.pushButton(false, SDL_BUTTON_RIGHT, 100, 100);
         },
         false},
        {"a mouse move", [](GameHarness& game) { game.pushMouseMove(300, 200); }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameHarness game;
        game.step(frame);
        ASSERT_EQ(shownIndex(game), 0);
        // Taken before the input: after the skip the active splash is the title, which has no
        // sound to ask for.
        SoundStreamHandle const sound = activeSplash(game)->getSound();
        c.input(game);
        game.step(frame);
        EXPECT_EQ(shownIndex(game), c.skips ? 1 : 0);
        if (!c.skips)
            continue;
        EXPECT_TRUE(soundEndsWithin(game, sound, std::chrono::milliseconds(800)))
            << "the studio's chime, longer than a second, is cut short";
        c.input(game);
        game.step(frame);
        EXPECT_TRUE(inGame(game)) << "skipping the last splash starts the game";
    }
}

TEST(Splash, WithoutSplashesTheGameStartsAtOnce)
{
    struct Case
    {
        const char* name;
        std::string list; // empty: no file
        std::string logged;
    };
    const Case cases[] = {
        {"an empty list", "<splashes/>", ""},
        {"no list", "", "FsmStates::System: could not open file \"splashes/splashes.xml\""},
        {"a list that does not parse", "<splashes>",
         "FsmStates::System: could not parse file \"splashes/splashes.xml\": "},
        {"a list of another root", "<screens/>",
         "FsmStates::System: could not parse file \"splashes/splashes.xml\": TiXmlExt::ElementException caught"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RootTestData data({}, {{"splashes/splashes.xml", c.list}});
        // RootTestData has written the file even for an empty text, so the case without a list
        // must delete it again before the game starts.
        if (c.list.empty())
            fs::remove(data.path() / "resources/splashes/splashes.xml");
        GameHarness game({data.path(), {}});
        EXPECT_EQ(shownIndex(game), -1);
        EXPECT_TRUE(inGame(game));
        if (!c.logged.empty())
        {
            EXPECT_TRUE(game.log().contains(c.logged)) << c.logged;
        }
    }
}

TEST(Splash, SplashesThatCannotWaitForAnAnimationAreSkipped)
{
    // Only the last waits: the others miss their scene, do not parse, have
    // no animation or only a looped one.
    RootTestData data({}, {{"splashes/splashes.xml", R"(<splashes><splash name="missing"/><splash name="broken"/>
                                <splash name="still"/><splash name="looping"/><splash name="timed"/></splashes>)"},
                           {"splashes/broken/splash.scn", "<scene><object2d>"},
                           {"splashes/still/splash.scn", scene()},
                           {"splashes/looping/splash.scn", scene("loop.animset")},
                           {"splashes/looping/loop.animset", moveSet(true)},
                           {"splashes/timed/splash.scn", scene("once.animset")},
                           {"splashes/timed/once.animset", moveSet(false)}});
    GameHarness game({data.path(), {}});
    // The index counts places in the list, skipped entries included, so the fifth entry, timed,
    // has index 4.
    EXPECT_EQ(shownIndex(game), 4);
    EXPECT_TRUE(game.log().contains("splash \"missing\" not shown"));
    EXPECT_TRUE(game.log().contains("splash \"broken\" not shown"));
    game.step(frame, 30);
    EXPECT_EQ(shownIndex(game), 4);
    // 30 and 36 frames make 66, or 1.1 seconds, just past the one second that the animation in
    // once.animset lasts.
    game.step(frame, 36);
    EXPECT_TRUE(inGame(game));
}

TEST(Splash, TheScreensaverSkipsEverySplash)
{
    // The splash list is left as it is, so it is the edition that keeps the splashes away. The
    // configuration's edition counts in development mode, hence the /dev option.
    RootTestData data({{"<edition type=\"original\"/>", "<edition type=\"screensaver\"/>"}});
    GameHarness game({data.path(), {"/dev"}});
    EXPECT_TRUE(inGame(game));
}

TEST(Splash, TheSplashPicturesAreUnloadedAfterTheLastSplash)
{
    GameHarness game;
    const boost::intrusive_ptr<Rs::Resource> logo = texture("/splashes/studio_logo");
    const boost::intrusive_ptr<Rs::Resource> title = texture("/splashes/title/title");
    const boost::intrusive_ptr<Rs::Resource> common = texture("/common/black");
    EXPECT_TRUE(logo->isLoaded()) << "loaded before the first splash shows";
    EXPECT_TRUE(title->isLoaded());
    game.pushKey(true, SDL_SCANCODE_SPACE);
    game.step(frame);
    ASSERT_EQ(shownIndex(game), 1);
    game.step(frame, 5);
    EXPECT_TRUE(logo->isLoaded()) << "kept until the last splash ends";
    EXPECT_NE(logo->getGroupMask(), 0u);

    game.pushKey(true, SDL_SCANCODE_SPACE);
    game.step(frame);
    ASSERT_TRUE(inGame(game));
    // Unloading may take several frames after the game starts. The loop ends when both pictures
    // are gone, and after 100 frames at the latest, so a picture that stays fails the checks below
    // instead of hanging the test.
    for (int i = 0; i < 100 && (logo->isLoaded() || title->isLoaded()); ++i)
        game.step(frame);
    EXPECT_FALSE(logo->isLoaded());
    EXPECT_FALSE(title->isLoaded());
    EXPECT_EQ(logo->getGroupMask(), 0u);
    EXPECT_NE(common->getGroupMask(), 0u) << "the common resources stay";
}
