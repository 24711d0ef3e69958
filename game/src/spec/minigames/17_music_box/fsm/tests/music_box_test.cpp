// The music box played in a fixture section with the laboratory's box:
// key k (from 0) centred at (180 + 62k, 395), the coin on the table at
// (180, 680), the slot at (750, 240); the tune is keys 0, 11, 9, 5, 7, 4.
#include "game/src/spec/minigames/17_music_box/fsm/fsm_pz17.h"
#include "game/src/spec/minigames/17_music_box/fsm/fsm_pz17_tune.h"
#include "game/src/spec/minigames/17_music_box/gamecore/gamecore_pz17.h"

#include "game/src/fsm/game_events.h"
#include "game/src/fsm/gameplay.h"
#include "game/src/fsm/location/puzzles/tests/attic_safe.h"
#include "game/src/fsm/location/puzzles/tests/fixture_play.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/spec/minigames/tests/sample_config_text.h"
#include "game/src/spec/minigames/tests/sample_scene_text.h"
#include "game/src/helpers/scene_helpers.h"

#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_object2d.h"
#include "game/src/gamecore/section.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace MusicBoxTests
{
using namespace FsmStates::LocationStates::Puzzles::MusicBox;
using Gamecore::Puzzles::MusicBox::Model;
using LocationPlay::active;
using MinigameTest::HudProbe;

// The whole line the HUD probe records, call name and text path together, so it has to match to
// the letter.
const std::string noCoinText = "ShowReactiveTooltip game/minigames/music_box/reactives/keys_without_coin";
using MinigameTest::Point;
using Strings = std::vector<std::string>;

const std::string soundFolder = "/sound/sfx/minigames/pz17_music_box/";

// Both variants are built on the first call and then shared by the tests; they differ only in
// whether the scene has the "coin_animation" object.
const MinigameTest::FixtureMinigameData& boxData(bool withCoinAnimation = true)
{
    // Declared ahead of the two samples below, which are built from these texts in the order
    // written.
    static const std::string scene = MinigameSample::sampleText("/minigames/pz17_music_box/music_box.scn");
    static const std::string config = MinigameSample::sampleText("/minigames/pz17_music_box/config.xml");
    static const MinigameTest::FixtureMinigameData sample(MinigameTest::FixtureMinigame{registryId, config, scene, {}});
    static const MinigameTest::FixtureMinigameData noAnimation(MinigameTest::FixtureMinigame{
        registryId, config, MinigameSample::withoutObject2d(scene, "coin_animation"), {}});
    return withCoinAnimation ? sample : noAnimation;
}

Point key(unsigned k)
{
    return Point{int(180 + 62 * k), 395};
}

const Point coin{180, 680};
const Point slot{750, 240};
// A point clear of everything that can be clicked: the last key is centred at x = 180 + 62 * 11 =
// 862, y = 395, and the slot is at (750, 240).
const Point wall{950, 100};

// Sound names count from 1 while keys count from 0: key 0 gives "sfx_musicbox_note_01" and key 11
// gives "sfx_musicbox_note_12".
std::string note(unsigned k)
{
    char name[32];
    std::snprintf(name, sizeof name, "sfx_musicbox_note_%02u", k + 1);
    return soundFolder + name;
}

std::string at(Point p)
{
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

// Adds the coin, cursor, hint and sound checks to the common fixture. A test calls start() first,
// since the helpers work on the running game.
class MusicBoxTest : public MinigameTest::FixturePlay<Puzzle, Model>
{
protected:
    // Hides the base start() to choose the scene; setUp is passed on to alter the model, and an
    // empty one is the default.
    void start(const std::function<void(Model&)>& setUp = {}, bool withCoinAnimation = true)
    {
        FixturePlay::start(boxData(withCoinAnimation), setUp);
    }

    // Steps the game until state S is active, failing after maxFrames. The assertion ends this
    // helper alone; the calling test goes on.
    template <class S>
    void waitFor(int maxFrames = 600)
    {
        ASSERT_TRUE(LocationPlay::stepUntil(
            *game_, [&] { return active<S>(*game_) != nullptr; }, maxFrames));
    }

    // Brings the game from NoCoin to the player's turn. The wait covers the coin's animation and
    // the whole tune, which takes over seven seconds: one of delay, five between the six notes and
    // one after the last.
    void insertCoin()
    {
        click(coin);
        ASSERT_NE(active<WithCoin>(*game_), nullptr);
        click(slot);
        waitFor<Play>();
    }

    std::optional<CrcString> cursorAt(Point p)
    {
        // The event carries a pointer to this local, so it is processed directly and not posted:
        // the answer must be written before the function returns. It stays empty when no state
        // sets a cursor.
        std::optional<CrcString> cursor;
        game_->root().getFsm().processEvent(LocationEvents::UpdateCursor(p.x, p.y, &cursor));
        return cursor;
    }
    std::vector<std::string> hint()
    {
        // Cleared first, so that the list returned holds only what this one request caused.
        HudProbe::seen().clear();
        Harness::post(*game_, HudEvents::HintRequested());
        frames();
        return HudProbe::hintsSeen();
    }
    // Looks the node up by name at each call and uses it unchecked, so the scene must contain
    // "coin_down".
    bool coinShows() const
    {
        return Helpers::getSceneNodeSoftChecked<SceneObject2d>(CrcString("coin_down"),
                                                               puzzle().getSection()->getScene()->getWorld())
            ->isVisible();
    }
    std::size_t playing(const std::string& sound) const { return MinigameTest::timesPlaying(*game_, sound); }
    bool mayLeave() const { return active<FsmStates::Gameplay>(*game_)->queryExitCurrentSection(); }
};

// The coin: taken up, held (the exit refused), put back with the right button.
TEST_F(MusicBoxTest, TheCoinIsTakenAndPutBack)
{
    start();
    ASSERT_NE(active<NoCoin>(*game_), nullptr);
    EXPECT_TRUE(coinShows());
    EXPECT_EQ(cursorAt(coin), CrcString("interact"));
    EXPECT_NE(cursorAt(key(0)), CrcString("interact")) << "no coin in, the keys do nothing";
    // A key pressed without the coin only brings up the tooltip; the state stays NoCoin and
    // leaving is still allowed.
    click(key(0));
    EXPECT_EQ(HudProbe::timesSeen(noCoinText), 1u);
    ASSERT_NE(active<NoCoin>(*game_), nullptr);
    EXPECT_TRUE(mayLeave());
    EXPECT_EQ(hint(), (Strings{"PlayHintVfx 0 at 150,650", "NotifyHintUsed"}));

    click(coin);
    ASSERT_NE(active<WithCoin>(*game_), nullptr);
    EXPECT_FALSE(coinShows());
    EXPECT_EQ(playing(soundFolder + "sfx_musicbox_coin_take"), 1u);
    // Over the slot the held coin's cursor is highlighted; elsewhere, as over key 3 below, it is
    // the plain coin.
    EXPECT_EQ(cursorAt(slot), CrcString("coin_highlighted"));
    EXPECT_FALSE(mayLeave()) << "the coin is held";
    EXPECT_EQ(cursorAt(key(3)), CrcString("coin"));
    EXPECT_EQ(hint(), (Strings{"PlayHintVfx 0 at 700,220", "NotifyHintUsed"}));

    // Sent over the bare wall, which shows that the coin goes back wherever the right button is
    // used.
    game_->pushButton(false, SDL_BUTTON_RIGHT, wall.x, wall.y);
    frames();
    ASSERT_NE(active<NoCoin>(*game_), nullptr);
    EXPECT_TRUE(coinShows());
    EXPECT_EQ(playing(soundFolder + "sfx_musicbox_coin_leave"), 1u);
}

// Into the slot: the box plays the tune, a note a second, then the player's turn.
TEST_F(MusicBoxTest, TheBoxPlaysTheTuneThenThePlayerDoes)
{
    start();
    click(coin);
    click(slot);
    EXPECT_EQ(playing(soundFolder + "sfx_musicbox_coin_use"), 1u);
    ASSERT_NE(active<CoinAnim>(*game_), nullptr);
    // No cursor is set while the coin drops in, unlike the held coin's cursor a moment before.
    EXPECT_EQ(cursorAt(wall), std::nullopt);
    EXPECT_EQ(hint(), Strings{"NotifyHintUnavailable"});
    waitFor<Listen>();
    EXPECT_EQ(cursorAt(key(0)), std::nullopt);
    EXPECT_FALSE(mayLeave()) << "the box plays";
    std::vector<unsigned> heard;
    ASSERT_TRUE(LocationPlay::stepUntil(
        *game_,
        [&] {
            // A note sounds for many frames, so each key is noted only when first heard. This
            // gives the full order because the tune repeats no key; a tune with a repeated key
            // would need another check.
            for (unsigned k = 0; k < 12; ++k)
                if (playing(note(k)) != 0 && std::find(heard.begin(), heard.end(), k) == heard.end())
                    heard.push_back(k);
            // Tested after the sounds are gathered, so the last frame's notes are counted too.
            return active<Play>(*game_) != nullptr;
        },
        900));
    EXPECT_EQ(heard, (std::vector<unsigned>{0, 11, 9, 5, 7, 4}));
    EXPECT_EQ(cursorAt(key(2)), CrcString("interact"));
    EXPECT_EQ(hint(), (Strings{"PlayHintVfx 0 at " + std::to_string(152) + ",320", "NotifyHintUsed"}));
}

// A wrong note throws the coin out and the notes start again.
TEST_F(MusicBoxTest, AWrongNoteThrowsTheCoinOut)
{
    start();
    insertCoin();
    click(key(0));
    ASSERT_NE(active<Play>(*game_), nullptr);
    click(key(11));
    // The third note should be key 9, so key 8 is judged wrong after two right ones.
    click(key(8));
    EXPECT_EQ(playing(soundFolder + "sfx_musicbox_coin_drop"), 1u);
    ASSERT_NE(active<CoinAnim>(*game_), nullptr);
    EXPECT_TRUE(coinShows());
    waitFor<NoCoin>();
    insertCoin();
    // The hint points at key 0 again and not at key 9, the third note, so the two right notes were
    // forgotten.
    EXPECT_EQ(hint(), (Strings{"PlayHintVfx 0 at 152,320", "NotifyHintUsed"})) << "from the first note again";
}

// The note pressed counts, released over another key or outside the window.
TEST_F(MusicBoxTest, ThePressedKeyIsJudgedWhereverItIsReleased)
{
    start();
    insertCoin();
    press(key(0));
    ASSERT_NE(active<PlayTone>(*game_), nullptr);
    EXPECT_EQ(cursorAt(key(0)), CrcString("holding"));
    // The left button stays down while the cursor moves from key 0 at x = 180 to key 1 at x = 242.
    game_->pushMouseMove(key(1).x, key(1).y, SDL_BUTTON_LMASK);
    frames();
    ASSERT_NE(active<PlayTone>(*game_), nullptr);
    EXPECT_FALSE(active<PlayTone>(*game_)->isHeld()) << "shown up again off its key";
    // Had the key under the cursor been judged, key 1 would be a wrong first note and the coin
    // would be thrown out instead of Play returning.
    release(key(1));
    ASSERT_NE(active<Play>(*game_), nullptr) << "key 1 was right";

    press(key(11));
    // Leaving the window stands in for the release, which would not arrive there; (-1, -1) lies
    // over no key.
    Harness::post(*game_, LocationEvents::MouseEvent(FsmEvents::MouseEvent::Leave, -1, -1, 0));
    frames();
    ASSERT_NE(active<Play>(*game_), nullptr) << "key 12 was right";
    // Keys 0 and 11 have already counted, so these four complete the tune.
    for (unsigned k : {9u, 5u, 7u, 4u})
        click(key(k));
    waitFor<SolvedIdle>(5);
    EXPECT_TRUE(model().isSolved());
    EXPECT_EQ(playing(soundFolder + "sfx_musicbox_win"), 1u);
    EXPECT_EQ(hint(), Strings{"NotifyHintUnavailable"});
}

TEST_F(MusicBoxTest, WithoutTheAnimatedCoinTheSlotTakesItAtOnce)
{
    // The scene lacks "coin_animation", so there is nothing to wait for and Listen is reached
    // within two frames.
    start({}, false);
    click(coin);
    click(slot);
    frames(2);
    EXPECT_NE(active<Listen>(*game_), nullptr);
}

// Skipped, or entered finished, the box goes on to the section after it.
TEST_F(MusicBoxTest, ASolvedBoxGoesOnToItsExploreSection)
{
    // Marks the model solved and finished through the set-up hook, so no coin or key is touched in
    // this test.
    start([](Model& m) {
        m.skip();
        m.setFinished(true);
    });
    EXPECT_TRUE(LocationPlay::stepUntil(
        *game_, [&] { return game_->log().contains("fixture_explore"); }, 30))
        << ::testing::PrintToString(game_->log().lines());
}
}
