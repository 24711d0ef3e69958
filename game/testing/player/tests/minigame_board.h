#pragma once

#include "game/src/fsm/location/puzzles/minigame_base.h"
#include "game/src/fsm/location/puzzles/puzzle_active.h"
#include "game/src/fsm/location/puzzles/puzzle_init.h"
#include "game/src/fsm/location/puzzles/puzzle_solved.h"
#include "game/src/fsm/location/puzzles/puzzle_solved_idle.h"
#include "game/src/gamecore/puzzle_config.h"
#include "game/src/gamecore/puzzle_model.h"
#include "game/src/spec/location/location.h"

#include "fini/ex/state_impl.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class SceneObject2d;

// A mini-game for the player's steps on its own 2D objects, registered as
// "player_board", in the attic's fixture section of a copy of the sample
// data, built on the shared chain of mini-game states.
namespace PlayerTest
{
// The data: the cheat words "toattic", whose script goes to the attic, and
// "tofixture", whose script goes on to the fixture section, are its only ones.
const std::filesystem::path& boardData();

class BoardConfig : public Gamecore::PuzzleConfig
{
public:
    static constexpr const char* folderName = "player_board";

    BoardConfig(Gamecore::PuzzleModel& model, const std::optional<std::string>& path);

protected:
    void resourceChangedImpl(const TiXmlElement& /*root*/, const std::string& /*path*/) override {}
    void clearImpl() override {}
};

// Solved once the slider was dropped far enough right.
class BoardModel : public Gamecore::PuzzleModel
{
public:
    BoardModel(Gamecore::Model& owner, const std::optional<std::string>& configPath);

    bool isSolved() const override { return solved_ || isFinished(); }
    bool isSkipAllowed() const override { return true; }
    void skip() override { solved_ = true; }
    BoardConfig& getConfig() override { return config_; }
    void solve() { solved_ = true; }

protected:
    void serializeImpl(SerializeArchive& arc) override;
    void resetImpl() override { solved_ = false; }

private:
    BoardConfig config_;
    bool solved_ = false;
};

// The board's state: two squares "peg", the second with a small "cap" over
// its middle, and a "slider" whose middle follows the pointer while it is
// held, no further right than `sliderMostX`. It notes what reaches it while
// it is played.
class Board : public Fini::Ex::State<FsmStates::Location, Board, 1, FsmStates::LocationStates::Puzzles::MinigameBase>
{
public:
    static constexpr float sliderMostX = 700.0f;
    // Dropped at or beyond, the slider solves the board.
    static constexpr float sliderSolvesAtX = 600.0f;

    // What the boards noted, across runs: "click peg#2", "right-click cap",
    // "over peg#1", "dropped slider at 300,400".
    static std::vector<std::string>& journal();

    Board();

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const MinigameEvents::Obj2dPress& event);
    Fini::Result react(const MinigameEvents::Obj2dClick& event);
    Fini::Result react(const LocationEvents::MouseEvent& event);

private:
    // "peg#2" for the second peg.
    std::string labelOf(const SceneObject2d* object) const;
    SceneObject2d* objectAt(int x, int y) const;

    std::vector<SceneObject2d*> pegs_;
    SceneObject2d* slider_ = nullptr;
    bool sliding_ = false;
    std::string lastOver_;
};

class Init;
class Active;
class SolvedIdle;
class Solved;

class Init : public Fini::Ex::DefaultState<Board, Init, 0, FsmStates::LocationStates::Puzzles::PuzzleInit>
{
public:
    Init();
};

class Active : public Fini::Ex::State<Board, Active, 0, FsmStates::LocationStates::Puzzles::PuzzleActive>
{
public:
    Active();
};

class SolvedIdle : public Fini::Ex::State<Board, SolvedIdle, 0, FsmStates::LocationStates::Puzzles::PuzzleSolvedIdle>
{
public:
    SolvedIdle();
};

class Solved : public Fini::Ex::State<Board, Solved, 0, FsmStates::LocationStates::Puzzles::PuzzleSolved>
{
};
}
