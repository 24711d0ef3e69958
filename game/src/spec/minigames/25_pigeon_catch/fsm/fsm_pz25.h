#pragma once

#include "game/src/fsm/location/puzzles/minigame_base.h"
#include "game/src/fsm/location/puzzles/puzzle_active.h"
#include "game/src/fsm/location/puzzles/puzzle_init.h"
#include "game/src/fsm/location/puzzles/puzzle_solved.h"
#include "game/src/fsm/location/puzzles/puzzle_solved_idle.h"
#include "game/src/spec/location/location.h"
#include "game/src/spec/minigames/25_pigeon_catch/gamecore/gamecore_pz25_chase.h"

#include "fini/ex/state_impl.h"

#include <array>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

class SceneNode;
class SceneObject2d;
namespace Gamecore::Puzzles::PigeonCatch
{
class Model;
}

namespace FsmStates::LocationStates::Puzzles::PigeonCatch
{
using Gamecore::Puzzles::PigeonCatch::HexCoords;

namespace Const
{
inline constexpr std::size_t maxNumHexHints = 6;
}

// The pigeon on its board of hexes: clicks next to it scare it onto a hex
// away from the click until it steps into the cage. The hint points at the
// click that drives it nearest to the cage on average.
class Puzzle : public Fini::Ex::State<Location, Puzzle, 1, MinigameBase>
{
public:
    Puzzle();

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const HudEvents::HintRequested& event);

    Gamecore::Puzzles::PigeonCatch::Model& model() const;
    std::recursive_mutex& viewLock() const;

    SceneObject2d* getPigeonNode() const { return pigeonNode_; }
    SceneObject2d* getPigeonShadowNode() const { return pigeonShadowNode_; }
    SceneObject2d* getHexHoverNode() const { return hexHoverNode_; }
    // The mark on the hex the pigeon just left, which it does not fly back to; none in a scene without it.
    SceneObject2d* getLeftHexNode() const { return leftHexNode_; }
    // An index from 6 on is a failed check answering none.
    SceneObject2d* getHexHintNode(std::size_t index) const;
    const std::vector<SceneObject2d*>& getCcwAnimNodes() const { return ccwAnimNodes_; }
    const std::vector<SceneObject2d*>& getCwAnimNodes() const { return cwAnimNodes_; }
    const Gamecore::Puzzles::PigeonCatch::HexRanks& getHexRanks() const { return hexRanks_; }

    // The mask object of the hex, or none.
    SceneObject2d* findHexMask(const HexCoords& hex) const;
    // The hex an object's name gives, when it lies on the board.
    std::optional<HexCoords> asHex(const SceneNode* object) const;
    // A hex object the player may click now.
    std::optional<HexCoords> asClickableHex(const SceneNode* object) const;

    // The pigeon on its hex with its heading, the hex it left marked; the
    // move animations, the hover highlight and the indicators hidden.
    void updateSceneFromModel();
    void playSound(const char* path) const;

private:
    void setup();
    void findHexMasks(SceneNode& root);
    void rankHexes();

    SceneObject2d* pigeonNode_ = nullptr;
    SceneObject2d* pigeonShadowNode_ = nullptr;
    std::vector<SceneObject2d*> ccwAnimNodes_;
    std::vector<SceneObject2d*> cwAnimNodes_;
    SceneObject2d* hexHoverNode_ = nullptr;
    SceneObject2d* leftHexNode_ = nullptr;
    std::array<SceneObject2d*, Const::maxNumHexHints> hexHintNodes_{};
    std::map<HexCoords, SceneObject2d*> hexMasks_;
    Gamecore::Puzzles::PigeonCatch::HexRanks hexRanks_;
};

class Active;
class SolvedIdle;
class Solved;

class Init : public Fini::Ex::DefaultState<Puzzle, Init, 0, PuzzleInit>
{
public:
    Init();
};

// The play; a skip puts the pigeon into the cage at once.
class Active : public Fini::Ex::State<Puzzle, Active, 0, PuzzleActive>
{
public:
    Active();
};

class SolvedIdle : public Fini::Ex::State<Puzzle, SolvedIdle, 0, PuzzleSolvedIdle>
{
public:
    SolvedIdle();
};

class Solved : public Fini::Ex::State<Puzzle, Solved, 0, PuzzleSolved>
{
};
}
