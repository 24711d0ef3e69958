// The crypto book played in a fixture section of the running game.
#include "game/src/spec/minigames/12_crypto_book/fsm/fsm_pz12.h"
#include "game/src/spec/minigames/12_crypto_book/gamecore/gamecore_pz12.h"

#include "game/src/fsm/game_events.h"
#include "game/src/fsm/location/puzzles/tests/attic_safe.h"
#include "game/src/fsm/location/puzzles/tests/fixture_play.h"
#include "game/src/fsm/location/tests/location_play.h"

#include "engine/internals/engine/render_wnd.h"
#include "engine/internals/engine/scene_object2d.h"
#include "game/src/spec/root.h"
#include "game/src/spec/spec_fsm_config.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace CryptoBookTests
{
using namespace FsmStates::LocationStates::Puzzles::CryptoBook;
using Gamecore::Puzzles::CryptoBook::Model;
using LocationPlay::active;
using LocationPlay::frame;
using MinigameTest::HudProbe;
using MinigameTest::Point;
using Strings = std::vector<std::string>;

// The fixture's on_finish script raises an error with this text, so counting it in the log tells
// how often the script ran.
const char* const finishMark = "book on_finish ran";
const std::string missedRemark = "ShowReactiveTooltip game/minigames/crypto_book/reactives/missed";

std::string bookConfig()
{
    // The start has fractions on purpose: the tests tell the model's exact position from the whole
    // units at which the object is shown. The 0.5 idle time is what the solved pause has to wait
    // out.
    return "<config><scripts><on_enter src=''/><on_exit src=''/><on_finish src='on_finish.lua'/><on_help src=''/>"
           "</scripts><skip allow_after_seconds='10'/><after_solved_idle_time value='0.5'/>"
           "<extra_resource_dependencies/>"
           "<stencil x_start='100.5' y_start='120.25' x_end='500' y_end='320' snap_distance='10'/></config>";
}

// The page, and a 100 by 100 stencil with its pivot in the middle.
std::string bookScene(bool withStencil)
{
    std::string scene = "<scene><object2d name='page'><texture src='/scenes/attic/attic_back.png'/>"
                        "<position x='0' y='0' z='10'/></object2d>";
    if (withStencil)
        scene += "<object2d name='stencil'><texture src='/scenes/attic/safe.png'/><pivot x='50' y='50'/>"
                 "<position x='0' y='0' z='5'/></object2d>";
    return scene + "</scene>";
}

MinigameTest::FixtureMinigame fixture(bool withStencil)
{
    return {"crypto_book",
            bookConfig(),
            bookScene(withStencil),
            {{"minigames/fixture/on_finish.lua", std::string("error(\"") + finishMark + "\")\n"}}};
}

// Built on first use and then shared by the tests that start without data of their own.
const MinigameTest::FixtureMinigameData& bookData()
{
    static const MinigameTest::FixtureMinigameData data(fixture(true));
    return data;
}

// Plays the book through real clicks and frames. Its start() takes the setup function first and
// the data second, the reverse of the base's order, so a test can give a setup alone or nothing at
// all.
class CryptoBookTest : public MinigameTest::FixturePlay<Puzzle, Model>
{
protected:
    void start(const std::function<void(Model&)>& setUp = {},
               const MinigameTest::FixtureMinigameData& data = bookData())
    {
        FixturePlay::start(data, setUp);
    }

    // Needs a scene with a stencil: puzzle().stencil() is null without one.
    Vector3 stencilAt() const { return puzzle().stencil()->getPosition(); }
    // The clip rectangle set on the window itself, nullopt while the cursor is free. The first
    // test compares it with the one the Move state reports.
    const std::optional<Rect>& clip() const { return puzzle().window().getClipRect(); }
    int exitTop() const { return puzzle().exitTop(); }

    float flightTime() const { return static_cast<FsmStates::Root&>(game_->root()).getSpecConfig().hintsVfx_.moveTime; }
};

// Grabbed 9.5 and 9.75 from its position, the stencil keeps the cursor
// within 59 and 59 of the top left corner and 40 off the right and the exit
// rectangle's top; put down far away it stays there, fractions included.
TEST_F(CryptoBookTest, TheStencilIsTakenUpHeldOnTheScreenAndPutDownWhereItIsLetGo)
{
    start();
    EXPECT_EQ(stencilAt(), Vector3(100, 120, 5)) << "at whole units";
    EXPECT_EQ(clip(), std::nullopt);
    click({110, 130});
    ASSERT_NE(active<Move>(*game_), nullptr);
    // The grab offset is (110, 130) - (100.5, 120.25) = (9.5, 9.75). Left and top are 50 + 9.5 and
    // 50 + 9.75, both cut to 59. Right and bottom lose 100 - 50 - 9.5 = 40.5 and 100 - 50 - 9.75 =
    // 40.25, both cut to 40.
    const Rect held(59, 59, 1024 - 40, exitTop() - 40);
    EXPECT_EQ(active<Move>(*game_)->getClipRect(), held);
    EXPECT_EQ(clip(), held);
    frames(3);
    EXPECT_EQ(clip(), held) << "while the location asks for the cursor";
    std::optional<CrcString> cursor;
    // The event carries a pointer to the answer, so the cursor can be read as soon as processEvent
    // returns.
    game_->root().getFsm().processEvent(LocationEvents::UpdateCursor(300, 250, &cursor));
    EXPECT_EQ(cursor->text, "holding");

    moveTo({300, 250});
    // The cursor less the grab offset is (290.5, 240.25). The object is shown at whole units,
    // while the model is checked for the fractions after the drop.
    EXPECT_EQ(stencilAt(), Vector3(290, 240, 5));
    game_->pushButton(true, SDL_BUTTON_RIGHT, 300, 250);
    game_->pushButton(false, SDL_BUTTON_RIGHT, 300, 250);
    press({300, 250});
    EXPECT_NE(active<Move>(*game_), nullptr) << "presses do nothing while it is held";
    // The press before it left the Move state active, so it is the release that puts the stencil
    // down.
    release({300, 250});
    ASSERT_NE(active<Active>(*game_), nullptr);
    EXPECT_EQ(model().getStencilPos(), Vector2(290.5f, 240.25f));
    EXPECT_EQ(stencilAt(), Vector3(290, 240, 5));
    EXPECT_EQ(clip(), std::nullopt) << "let go with the stencil";
    EXPECT_EQ(HudProbe::timesSeen(missedRemark), 1u) << "put down off its place";
    EXPECT_EQ(Harness::errors(*game_), "");
}

TEST_F(CryptoBookTest, PutDownNearItsPlaceTheStencilSnapsOntoItAndThePuzzleEnds)
{
    start();
    click({100, 120});
    ASSERT_NE(active<Move>(*game_), nullptr);
    // Grabbed half a unit and a quarter off its position: put down 9.1 from its place.
    moveTo({505, 327});
    // The grab offset is (-0.5, -0.25), so the drop lands at (505.5, 327.25). That is 5.5 and 7.25
    // off the target, inside the configured 10, and the model moves it onto (500, 320).
    click({505, 327});
    EXPECT_EQ(model().getStencilPos(), Vector2(500, 320));
    EXPECT_TRUE(model().isSolved());
    EXPECT_EQ(HudProbe::timesSeen(missedRemark), 0u);
    ASSERT_NE(active<SolvedIdle>(*game_), nullptr);
    EXPECT_EQ(stencilAt(), Vector3(500, 320, 5));
    EXPECT_EQ(clip(), std::nullopt);
    // Enough frames for the idle time of 0.5 to run out, after which SolvedIdle gives way to
    // Solved.
    frames(40);
    EXPECT_NE(active<Solved>(*game_), nullptr);
    EXPECT_EQ(game_->log().count(finishMark), 1u);
}

// The first flight's user value packs the position; the second flight starts
// where the first went, off the screen too.
TEST_F(CryptoBookTest, TheHintFliesToTheStencilAndOnToItsPlace)
{
    // On the page the value is 120 * 65536 + 100 = 7864420. Off the screen, -20 * 65536 + 70000 =
    // -1240720: x no longer fits its half and runs into y's.
    const struct
    {
        const char* name;
        Vector2 stencil;
        std::string first;
    } cases[] = {
        {"on the page", {100.5f, 120.25f}, "PlayHintVfx 7864420 at 100,120"},
        {"off the screen", {70000, -20}, "PlayHintVfx -1240720 at 70000,-20"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // One game at a time.
        game_.reset();
        start([&](Model& entered) { entered.setStencilPos(c.stencil); });
        // The probe's lists are reached through static functions and not through the game, so they
        // are emptied to count this case's flights alone.
        HudProbe::flightStarts().clear();
        Harness::post(*game_, HudEvents::HintRequested());
        frames();
        EXPECT_EQ(HudProbe::hintsSeen(), (Strings{c.first, "NotifyHintUsed"}));
        HudProbe::seen().clear();
        // The flight time in whole frames, rounded up, and two more, so that the first flight has
        // ended and the second has been posted.
        frames(int(std::ceil(flightTime() / frame)) + 2);
        EXPECT_EQ(HudProbe::hintsSeen(), Strings{"PlayHintVfx 0 at 500,320"});
        ASSERT_EQ(HudProbe::flightStarts().size(), 2u);
        // The first flight names no start of its own. The second must name the point the first
        // flew to, or the two would not join.
        EXPECT_EQ(HudProbe::flightStarts()[0], std::nullopt);
        EXPECT_EQ(HudProbe::flightStarts()[1], c.stencil);
    }
    // Goes on with the last case's game: once the skip has solved the book there is nothing left
    // to show, and a hint is answered as unavailable.
    Harness::post(*game_, GameEvents::SkipMinigame());
    frames(2);
    HudProbe::seen().clear();
    Harness::post(*game_, HudEvents::HintRequested());
    frames();
    EXPECT_EQ(HudProbe::hintsSeen(), Strings{"NotifyHintUnavailable"});
}

// Entered again, a finished book passes through the solved pause, which ends
// at once and finishes nothing again.
TEST_F(CryptoBookTest, AFinishedBookEnteredAgainGoesOnToSolvedWithoutFinishingAgain)
{
    // The setup brings the model to the state of a book finished earlier. The zero idle time lets
    // two frames reach Solved.
    start([](Model& entered) {
        entered.skip();
        entered.finish();
        entered.setAfterSolvedIdleTime(0.0f);
    });
    frames(2);
    EXPECT_NE(active<Solved>(*game_), nullptr);
    // No mark in the log means on_finish did not run again, and the check on finished_ did not
    // fail either.
    EXPECT_EQ(game_->log().count(finishMark), 0u);
    EXPECT_FALSE(game_->log().hasFailedCheck("!finished_"));
    EXPECT_EQ(stencilAt(), Vector3(500, 320, 5));
}

TEST_F(CryptoBookTest, WithoutAStencilOnlyASkipSolvesTheBook)
{
    // Static because the fixture's game_ is destroyed after the test body's locals, so a local
    // here would be gone before the game is.
    static const MinigameTest::FixtureMinigameData data(fixture(false));
    start({}, data);
    EXPECT_EQ(puzzle().stencil(), nullptr);
    EXPECT_TRUE(game_->log().contains("scene node \"stencil\" not found"));
    // The click falls where the stencil would have started. With nothing to take up, the state
    // stays Active.
    click({100, 120});
    EXPECT_NE(active<Active>(*game_), nullptr);
    Harness::post(*game_, GameEvents::SkipMinigame());
    frames(2);
    EXPECT_NE(active<SolvedIdle>(*game_), nullptr);
    EXPECT_TRUE(model().isSolved());
}
}
