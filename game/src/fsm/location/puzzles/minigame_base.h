#pragma once

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/game_events.h"
#include "game/src/fsm/hud/hud_events.h"
#include "game/src/fsm/location/location_events.h"
#include "game/src/fsm/location/puzzles/minigame_events.h"
#include "game/src/fsm/location/section_base.h"
#include "game/src/gamecore/minigame_reload_callback.h"

#include "fini/ex/abstract_state.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class Scene2d;
class SceneNode;
class SceneObject2d;
namespace Gamecore
{
class PuzzleModel;
class Section;
namespace Sections
{
class Minigame;
}
}

namespace FsmStates
{
class GameBase;
class Gameplay;
}

namespace FsmStates::LocationStates::Puzzles
{
// The base of every mini-game state in the location's section region. It binds
// the state to its mini-game section and model, runs the configuration's
// enter and exit scripts, turns the location's input into MinigameEvents on
// the 2D object under the cursor, draws the section's scene in the front pass,
// keeps the HUD's puzzle panel up and grows the skip progress while the
// game's time runs. Scene nodes the mini-game adds to the section's scene are
// removed when the state is left. A reset of the model enters the state anew.
// Once it sees the model solved it floats the game's solved line,
// "solved/<type>", over the board, when the strings hold one; a node named
// "solved" in the scene shows exactly while the model is solved.
class MinigameBase : public Fini::Ex::AbstractState<MinigameBase, SectionBase>, public Gamecore::MinigameReloadCallback
{
public:
    // Set by the location before it transits into a mini-game state.
    struct Parameters
    {
        // A mini-game section.
        Gamecore::Section* section = nullptr;
    };

    static void declare(Fini::StateDesc& desc);

    ~MinigameBase() override;

    // Leaves the state and enters it again with the same section.
    Fini::Result restart();
    void onMinigameReload() override;

    // None when the state was entered with a section of another kind.
    Gamecore::Sections::Minigame* getMinigameSection() const { return section_; }
    Gamecore::PuzzleModel* getModel() const { return model_; }
    SceneObject2d* getPressedObject() const { return pressedObject_; }
    bool isDragHandled() const { return dragHandled_; }

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const LocationEvents::RenderFrontExplore& event);
    Fini::Result react(const LocationEvents::GotoSection& event);
    Fini::Result react(const LocationEvents::MouseEvent& event);
    Fini::Result react(const LocationEvents::DragAndDrop& event);
    Fini::Result react(const LocationEvents::UpdateCursor& event);
    Fini::Result react(const LocationEvents::UpdateCursorTooltip& event);
    // Events no mini-game took stop here.
    Fini::Result react(const MinigameEvents::Obj2dPress&) { return Fini::Result::handled(); }
    Fini::Result react(const MinigameEvents::Obj2dUnpress&) { return Fini::Result::handled(); }
    Fini::Result react(const MinigameEvents::Obj2dClick&) { return Fini::Result::handled(); }
    Fini::Result react(const MinigameEvents::Obj2dDragAndDrop&) { return Fini::Result::handled(); }
    Fini::Result react(const MinigameEvents::Obj2dUpdateCursor&) { return Fini::Result::handled(); }
    Fini::Result react(const MinigameEvents::Obj2dUpdateCursorTooltip&) { return Fini::Result::handled(); }
    Fini::Result react(const GameEvents::HelpMinigame& event);
    Fini::Result react(const GameEvents::ReinitMinigame& event);
    Fini::Result react(const GameEvents::FillSkipProgress& event);
    Fini::Result react(const HudEvents::HintRequested& event);

    GameBase& getGame() const { return game_; }
    // Runs a script reference of the configuration; an empty one names none.
    void runScript(const std::string& script) const;

protected:
    // How a game's setup meets a lookup that throws: the exception goes on to
    // the caller, or setup ends there quietly and the game goes on without
    // the rest of it (the lookup has logged what was missing).
    enum class SetupFailure
    {
        Thrown,
        EndsSetup,
    };

    // Reads the machine's Parameters.
    MinigameBase();

    // The most derived class's name, for log lines.
    const std::string& className() const;
    // Runs a game's setup under the log prefix "<class>::setup()"; the game's
    // state calls it last in its constructor.
    void runSetup(const std::function<void()>& setup, SetupFailure failure = SetupFailure::Thrown) const;

    // How a game's setup takes the section's scene: only once its view is
    // built, or as the section holds it (a failed check when it holds none).
    enum class SceneTaken
    {
        Built,
        AsHeld,
    };
    // Runs work on the section's scene with the section's view lock held;
    // does nothing without a section, a model or a scene.
    void withScene(const std::function<void(Scene2d&)>& work, SceneTaken taken = SceneTaken::Built) const;

private:
    // The section's scene once its view is built; the caller holds the view lock.
    Scene2d* readyScene() const;
    // Every node of the scene's world not marked for destruction, in tree order.
    std::vector<SceneNode*> collectSceneNodes() const;
    void markNodesCreatedSinceEntry();
    // The 2D object under a point of the section, or none.
    SceneObject2d* objectAt(int x, int y) const;
    // Floats the solved line the first time the state sees its model solved.
    void remarkSolved();
    // Shows or hides the scene's "solved" node when the model's state changed.
    void showSolvedNode();

    GameBase& game_;
    Gameplay& gameplay_;
    const Fini::StateDesc* ownDescriptor_;
    Gamecore::Sections::Minigame* section_;
    Gamecore::PuzzleModel* model_;
    SceneObject2d* pressedObject_ = nullptr;
    bool dragHandled_ = false;
    // A game entered finished has nothing left to say.
    bool solvedRemarked_ = false;
    // What the "solved" node was last set to; none before the scene was ready.
    std::optional<bool> solvedNodeShown_;
    std::vector<SceneNode*> sceneNodesOnEnter_;
    mutable std::string className_;
};

// The mini-game a state of its chain belongs to: the nearest enclosing
// mini-game state.
MinigameBase& enclosingMinigame(const Fini::StateBase& state);

// The cursor of a mini-game that takes no input.
const CrcString& idleCursor();
// The cursor over a part that takes a click or a drag now.
const CrcString& interactCursor();
// The cursor while a part is carried.
const CrcString& holdingCursor();
}
