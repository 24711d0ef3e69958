#pragma once

#include "fsm/location/puzzles/minigame_base.h"
#include "gamecore/puzzle_config.h"
#include "gamecore/puzzle_model.h"
#include "spec/location/location.h"

#include "fini/ex/state_impl.h"
#include "fini/state_impl.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class SceneObject2d;

// A mini-game for the player's steps on its own 2D objects, registered as
// "player_board" and shown by the attic's safe in a copy of the sample data.
namespace PlayerTest
{
// A copy of the sample data whose attic safe is the board, with the cheat
// word "toattic", whose script goes to the attic.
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
// held, no further right than `sliderMostX`. It notes what reaches it.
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
    BoardModel& boardModel() const { return static_cast<BoardModel&>(*getModel()); }

    std::vector<SceneObject2d*> pegs_;
    SceneObject2d* cap_ = nullptr;
    SceneObject2d* slider_ = nullptr;
    bool sliding_ = false;
    std::string lastOver_;
};

// Until the board is solved; the update goes on to the states above.
class Active : public Fini::DefaultState<Board, Active, 0>
{
public:
    struct EventSolved : Fini::EventTyped<EventSolved>
    {
    };

    static void declare(Fini::StateDesc& desc);
    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const EventSolved& event);
};

// Finishes the model a moment after it was solved.
class Solved : public Fini::State<Board, Solved, 0>
{
public:
    static constexpr float pause = 0.3f;

    static void declare(Fini::StateDesc& desc);
    Fini::Result react(const FsmEvents::Update& event);

private:
    float left_ = pause;
};
}
