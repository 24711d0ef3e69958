#pragma once

#include "game/src/fsm/location/puzzles/tests/attic_safe.h"
#include "game/src/fsm/location/puzzles/tests/fixture_minigame.h"
#include "game/src/fsm/location/tests/location_play.h"
#include "game/src/gamecore/puzzle_model.h"

#include "engine/internals/math/random15.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace MinigameTest
{
// A point of the section, in its logical pixels.
struct Point
{
    int x;
    int y;
};

// A test of one mini-game's states, played in the fixture section with the
// player's input: P is the game's top state, M its model. Each pointer step
// ends with a frame.
template <class P, class M>
class FixturePlay : public ::testing::Test
{
protected:
    void TearDown() override { Random15::setSource({}); }

    // A new game on the data, entered in the fixture section; the model can
    // be set up first, as a saved game would leave it.
    void start(const FixtureMinigameData& data, const std::function<void(M&)>& setUp = {})
    {
        // One game at a time: a test that starts again ends the last first.
        game_.reset();
        game_ = std::make_unique<GameHarness>(data.options());
        enterFixtureMinigame(*game_, [&](Gamecore::PuzzleModel& entered) {
            if (setUp)
                setUp(static_cast<M&>(entered));
        });
        ASSERT_FALSE(HasFatalFailure());
        HudProbe::seen().clear();
    }

    P& puzzle() const { return *LocationPlay::active<P>(*game_); }
    M& model() const { return puzzle().model(); }
    void frames(int count = 1) { game_->step(LocationPlay::frame, count); }

    void moveTo(Point at)
    {
        game_->pushMouseMove(at.x, at.y);
        frames();
    }
    void press(Point at)
    {
        game_->pushMouseMove(at.x, at.y);
        game_->pushButton(true, SDL_BUTTON_LEFT, at.x, at.y);
        frames();
    }
    void release(Point at)
    {
        game_->pushButton(false, SDL_BUTTON_LEFT, at.x, at.y);
        frames();
    }
    void click(Point at)
    {
        press(at);
        release(at);
    }

    std::unique_ptr<GameHarness> game_;
};
}
