#pragma once

#include "game/src/fsm/gameplay_events.h"
#include "game/src/fsm/location/puzzles/minigame_base.h"
#include "game/src/fsm/location/puzzles/puzzle_init.h"
#include "game/src/fsm/location/puzzles/puzzle_solved.h"
#include "game/src/fsm/location/puzzles/puzzle_solved_idle.h"
#include "game/src/gamecore/hint_records.h"
#include "game/src/gamecore/hint_vfx_callback.h"
#include "game/src/spec/location/location.h"
#include "game/src/spec/minigames/13_drawing_completion/gamecore/gamecore_pz13_config.h"
#include "game/src/spec/minigames/13_drawing_completion/gamecore/gamecore_pz13_knee_drag.h"
#include "game/src/spec/minigames/13_drawing_completion/gamecore/gamecore_pz13_ruler_line.h"
#include "game/src/spec/minigames/13_drawing_completion/gamecore/gamecore_pz13_ruler_turn.h"
#include "game/src/spec/minigames/13_drawing_completion/gamecore/gamecore_pz13_stroke.h"
#include "game/src/spec/minigames/13_drawing_completion/gamecore/gamecore_pz13_stroke_fade.h"

#include "fini/event.h"
#include "fini/ex/state_impl.h"
#include "engine/internals/math/vector2.h"
#include "engine/internals/math/vector3.h"

#include <boost/intrusive_ptr.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CrcString;
class Material;
class Scene2d;
class SceneObject2d;

namespace Gamecore::Puzzles::DrawingCompletion
{
class Model;
}

namespace FsmStates::LocationStates::Puzzles::DrawingCompletion
{
using Gamecore::Puzzles::DrawingCompletion::Config;

// The drawing on its board and the drawing arm over it: the player drags the
// ruler knee, turns the ruler and draws along it with the pencil. A skip
// draws the missing lines and builds the whole game again.
class Puzzle : public Fini::Ex::State<Location, Puzzle, 1, MinigameBase>, public HintVfxCallback
{
public:
    Puzzle();
    ~Puzzle() override;

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const HudEvents::HintRequested& event);
    Fini::Result react(const GameEvents::SkipMinigame& event);
    // Sends the effect on along the hinted line.
    void onHintVfxFlyFinished(std::int32_t hintId) override;

    Gamecore::Puzzles::DrawingCompletion::Model& model() const;
    // The section's scene; the caller holds the section's view lock.
    Scene2d& scene() const;
    SceneObject2d& part(Config::Part which) const { return *board_[which]; }

    // Places the central knee and turns the bars after the ruler knee moved.
    void updateArm();
    // Moves the ruler knee in the screen's plane, within the arm's reach.
    void moveRulerKnee(float dx, float dy);
    bool isOverRuler(float x, float y) const;
    bool isOverRulerKnee(float x, float y) const;
    enum class ArmPart
    {
        None,
        RulerKnee,
        Ruler,
    };
    // What a press there takes: the knee before the ruler it lies on. Takes the view lock.
    ArmPart armPartAt(float x, float y) const;
    void setRulerAngle(float angle);
    // The ruler's edge as the model has it.
    Gamecore::Puzzles::DrawingCompletion::RulerLine rulerLine() const;

    // A line picture repeating along its length, from start along angle
    // (about z); a negative length lays it backwards from start.
    SceneObject2d& createLine(const CrcString& name, const Vector3& start, float angle, float length);
    static void placeLine(SceneObject2d& line, const Vector3& start, float angle, float length);

    // The root state's mouse position.
    const Vector2& mousePosition() const;
    void playSfx(const char* name) const;
    int playLoop(const char* name) const;
    void stopLoop(int id, float fade) const;

private:
    // A hinted line, in screen points: the first leg flies to its start.
    struct HintLine
    {
        Vector2 start;
        Vector2 end;
    };

    void setup();
    Vector2 screenPoint(const Vector2& scenePoint) const;

    // Loaded before the game shows: a stroke begun while it still loaded
    // would not be drawn.
    const boost::intrusive_ptr<Material> lineMaterial_;
    std::array<SceneObject2d*, Config::PartCount> board_{};
    Gamecore::HintRecords<HintLine> hintRecords_;
};

// The drawing completion a state of its chain belongs to.
Puzzle& puzzleOf(const Fini::StateBase& state);

class Init : public Fini::Ex::DefaultState<Puzzle, Init, 0, PuzzleInit>
{
public:
    Init();
};

// Waits for the player: the pencil beside the ruler, the ruler knee or the
// ruler under the cursor.
class Active : public Fini::Ex::State<Puzzle, Active, 0>
{
public:
    Active();
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const LocationEvents::UpdateCursor& event);
    Fini::Result react(const LocationEvents::MouseEvent& event);

private:
    Puzzle& puzzle_;
    bool canDraw_ = false;
};

// A looped sound that is started and stopped with a fade as play asks.
class LoopedSound
{
public:
    LoopedSound(const Puzzle& puzzle, const char* name, float fade) : puzzle_(puzzle), name_(name), fade_(fade) {}
    ~LoopedSound() { stop(); }
    LoopedSound(const LoopedSound&) = delete;
    LoopedSound& operator=(const LoopedSound&) = delete;

    bool isPlaying() const { return id_.has_value(); }
    void start();
    void stop();
    void play(bool playing) { playing ? start() : stop(); }

private:
    const Puzzle& puzzle_;
    const char* name_;
    float fade_;
    std::optional<int> id_;
};

// While a part of the arm is held the cursor rests and the section cannot be
// left, so the arm's place is saved only when it is let go.
class ArmHeld : public Fini::Ex::AbstractState<ArmHeld>
{
public:
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const LocationEvents::UpdateCursor& event);
    Fini::Result react(const GameplayEvents::QueryExitCurrentSection&) { return Fini::Result::handled(); }

protected:
    ArmHeld() = default;
};

// The ruler knee follows the mouse until the button is let go.
class PanelBoardMovement : public Fini::Ex::State<Puzzle, PanelBoardMovement, 0, ArmHeld>
{
public:
    PanelBoardMovement();
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const LocationEvents::MouseEvent& event);

private:
    Puzzle& puzzle_;
    Gamecore::Puzzles::DrawingCompletion::KneeDrag drag_;
    LoopedSound moveSound_;
};

// The ruler turns about its knee with the mouse until the button is let go.
class PanelBoardRulerRotation : public Fini::Ex::State<Puzzle, PanelBoardRulerRotation, 0, ArmHeld>
{
public:
    PanelBoardRulerRotation();
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const LocationEvents::MouseEvent& event);

private:
    Puzzle& puzzle_;
    Gamecore::Puzzles::DrawingCompletion::RulerTurn turn_;
    LoopedSound rotateSound_;
};

// A pencil stroke along the ruler while the button is held; on release it
// draws the line it matches (or says why not), then fades out. A press on
// the arm while it fades ends the fade and takes the arm.
class Drawing : public Fini::Ex::State<Puzzle, Drawing, 0>
{
public:
    struct EventGoToInitState : Fini::EventTyped<EventGoToInitState>
    {
    };

    Drawing();
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const LocationEvents::MouseEvent& event);
    Fini::Result react(const EventGoToInitState& event);
    Fini::Result react(const LocationEvents::UpdateCursor& event);

private:
    void release();
    Fini::Result takeArm(float x, float y);
    void showStroke();

    Puzzle& puzzle_;
    Gamecore::Puzzles::DrawingCompletion::Stroke stroke_;
    SceneObject2d* strokeObject_ = nullptr;
    float strokeZ_;
    Gamecore::Puzzles::DrawingCompletion::StrokeFade fade_;
    LoopedSound drawingSound_;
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
