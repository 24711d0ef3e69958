#pragma once

#include "game/src/fsm/location/puzzles/minigame_base.h"
#include "game/src/fsm/location/puzzles/puzzle_active.h"
#include "game/src/fsm/location/puzzles/puzzle_init.h"
#include "game/src/fsm/location/puzzles/puzzle_solved.h"
#include "game/src/fsm/location/puzzles/puzzle_solved_idle.h"
#include "game/src/spec/location/location.h"

#include "engine/internals/engine/animation_set_man.h"
#include "fini/ex/state_impl.h"
#include "fini/state_impl.h"
#include "engine/internals/math/vector2.h"

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class SceneNode;
class SceneObject2d;

namespace Gamecore::Puzzles::XRay
{
class Model;
}

namespace FsmStates::LocationStates::Puzzles::XRay
{
// One switch's looks and the mask it is clicked by.
struct SwitchNodes
{
    SceneObject2d* on = nullptr;
    SceneObject2d* off = nullptr;
    SceneObject2d* mask = nullptr;
};

// The X-ray machine: eight switches, the shot button, the lamps of a right
// and a wrong shot and the two pictures that slide out. A scene that lacks
// some of its objects is set up as far as they were found; what is missing
// is left out of play: without the button no shot starts, without the
// pictures a right shot's picture is taken at once.
class Puzzle : public Fini::Ex::State<Location, Puzzle, 1, MinigameBase>
{
public:
    using Model = Gamecore::Puzzles::XRay::Model;

    Puzzle();

    Model& model() const { return *model_; }
    std::recursive_mutex& viewLock() const;

    // The first switch whose mask or looks the object is.
    std::optional<std::size_t> findSwitch(const SceneObject2d* object) const;
    void updateSwitchNodes();
    void showCorrectReward(bool instant);
    void showWrongReward(bool instant);
    void hideRewards();
    void refreshScene();
    // The wrong picture out, the right one in, as while switches are set.
    void showSettingSwitches();
    // The right picture rewound and the wrong one sliding back in.
    void retractRewards();
    // Each when that lamp was found.
    void showLights(bool correct, bool wrong);
    void setShotEffect(bool on);

    bool isButton(const SceneObject2d* object) const { return object && object == button_; }
    bool isCorrectReward(const SceneObject2d* object) const { return object && object == rewardCorrect_; }
    bool hitsButton(int x, int y) const;
    bool hasRewards() const { return rewardCorrect_ && rewardWrong_; }
    // Where the hint flies in the section's coordinates; none without the node.
    std::optional<Vector2> switchHintTarget(std::size_t index) const;
    std::optional<Vector2> buttonHintTarget() const;
    std::optional<Vector2> rewardHintTarget() const;

    void playSound(const std::string& path) const;

private:
    void setup();
    void findNodes(SceneNode& world);
    // Shows the picture; at its end pose at once, or played from its start.
    void slideOut(SceneObject2d& shown, SceneObject2d& other, bool instant);
    std::optional<Vector2> targetAt(const SceneObject2d* node) const;

    Model* model_;
    std::vector<SwitchNodes> switchNodes_;
    SceneObject2d* button_ = nullptr;
    SceneObject2d* lightCorrect_ = nullptr;
    SceneObject2d* lightWrong_ = nullptr;
    SceneObject2d* rewardCorrect_ = nullptr;
    SceneObject2d* rewardWrong_ = nullptr;
    AnimationSetMan::SetPtr reward_;
    SceneNode* onFx_ = nullptr;
};

class Init;
class Active;
class Idle;
class Shot;
class Reward;
class SolvedIdle;
class Solved;

// After a right shot the picture waits to be taken; taken, the pause after
// solving follows.
class Init : public Fini::Ex::DefaultState<Puzzle, Init, 0, PuzzleInit>
{
public:
    Init();

protected:
    Fini::Result route(const Gamecore::PuzzleModel& model) override;
};

// The play; a skip ends a shot, takes the picture and sets the solution.
class Active : public Fini::Ex::State<Puzzle, Active, 0, PuzzleActive>
{
public:
    Active();

protected:
    Fini::Result afterSkip() override;
};

// No win sound of its own: it played at the shot. Finished, the machine
// shows the solution.
class SolvedIdle : public Fini::Ex::State<Puzzle, SolvedIdle, 0, PuzzleSolvedIdle>
{
public:
    SolvedIdle();

protected:
    void afterFinish() override;
};

class Solved : public Fini::Ex::State<Puzzle, Solved, 0, PuzzleSolved>
{
public:
    Solved();
};
}
