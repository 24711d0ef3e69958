#pragma once

#include "game/src/fsm/location/puzzles/minigame_base.h"
#include "game/src/fsm/location/puzzles/puzzle_init.h"
#include "game/src/fsm/location/puzzles/puzzle_solved.h"
#include "game/src/fsm/location/puzzles/puzzle_solved_idle.h"
#include "game/src/gamecore/hint_records.h"
#include "game/src/gamecore/hint_vfx_callback.h"
#include "game/src/spec/location/location.h"

#include "engine/internals/engine/texture.h"
#include "fini/event.h"
#include "fini/ex/state_impl.h"
#include "engine/internals/math/vector2.h"
#include "engine/internals/math/vector3.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class SceneObject2d;

namespace Gamecore::Puzzles::SafeCracking
{
class Model;
}

namespace FsmStates::LocationStates::Puzzles::SafeCracking
{
inline constexpr float pi = 3.1415927f;

// The safe's three digit disks in the section's scene: a knob per disk (the
// left one from the scene, the others placed two and four radii to its
// right) and six digit nodes on a circle about each. The disks are drawn
// from the model; the drag states turn them, and a hint flies from the
// digit to move, disk by disk, to its window.
class Puzzle : public Fini::Ex::State<Location, Puzzle, 1, MinigameBase>, public HintVfxCallback
{
public:
    static constexpr int numDisks = 3;
    static constexpr int numDigitsOnDisk = 6;

    // One hint in flight: the screen positions of its digits still to fly
    // through and, for each leg, the disk it turns about.
    struct ActiveHint
    {
        std::vector<Vector2> positions_;
        std::vector<int> diskIndexes_;
    };

    Puzzle();

    // The safe a state of its chain belongs to.
    static Puzzle& enclosing(const Fini::StateBase& state);

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::KeyboardEvent& event);
    Fini::Result react(const GameEvents::SkipMinigame& event);
    Fini::Result react(const HudEvents::HintRequested& event);
    void onHintVfxFlyFinished(std::int32_t hintId) override;

    // None when the state plays another game's section.
    Gamecore::Puzzles::SafeCracking::Model* getSafe() const;
    // False when the scene had no knob to place the disks by.
    bool hasDisks() const { return knobs_[0] != nullptr; }
    SceneObject2d* getKnob(int disk) const;
    // The disk whose knob is at a point of the scene, if any.
    int knobAt(float x, float y) const;
    Vector2 getDiskCenter(int disk) const;
    SceneObject2d* getDiskNumbers(int disk, int slot) const;
    void setDiskNumber(int disk, int slot, SceneObject2d* node);
    // Shows a digit on the disk's node at that slot.
    void showDigit(int disk, int slot, int digit);
    // Leaves the node at that slot without a picture.
    void hideDigit(int disk, int slot);
    // Draws the disk turned by its saved angle plus the drag angle.
    void applyDiskRotation(int disk, float dragAngle);
    // A digit's position on the screen.
    Vector2 getDigitPos(int digit) const;
    // A sound of the safe by its name.
    void playSound(const char* name) const;

    const Gamecore::HintRecords<ActiveHint>& getActiveHints() const { return activeHints_; }

private:
    void buildDisks();
    Vector2 insetOffset() const;

    std::array<SceneObject2d*, numDisks> knobs_{};
    std::array<std::array<SceneObject2d*, numDigitsOnDisk>, numDisks> digitNodes_{};
    std::array<std::array<Vector3, numDigitsOnDisk>, numDisks> restPositions_{};
    std::array<boost::intrusive_ptr<Texture>, 10> digitTextures_;
    Gamecore::HintRecords<ActiveHint> activeHints_;
};

class Init;
class Active;
class RotateLeftSafeDisk;
class RotateCentralSafeDisk;
class RotateRightSafeDisk;
class SolvedIdle;
class Solved;

class Init : public Fini::Ex::DefaultState<Puzzle, Init, 0, PuzzleInit>
{
public:
    Init();
};

// Waits for a press on a knob.
class Active : public Fini::Ex::State<Puzzle, Active, 0>
{
public:
    struct EventGotoInit : Fini::EventTyped<EventGotoInit>
    {
    };

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const EventGotoInit& event);
    Fini::Result react(const LocationEvents::MouseEvent& event);
    Fini::Result react(const LocationEvents::UpdateCursor& event);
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
