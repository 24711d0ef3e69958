#pragma once

#include "game/src/fsm/location/puzzles/minigame_base.h"
#include "game/src/fsm/location/puzzles/puzzle_active.h"
#include "game/src/fsm/location/puzzles/puzzle_init.h"
#include "game/src/fsm/location/puzzles/puzzle_solved.h"
#include "game/src/fsm/location/puzzles/puzzle_solved_idle.h"
#include "game/src/spec/location/location.h"
#include "game/src/spec/minigames/05_opening_veltos_office/fsm/fsm_pz05_lockpick_view.h"
#include "game/src/spec/minigames/05_opening_veltos_office/fsm/fsm_pz05_slot_view.h"
#include "game/src/spec/minigames/05_opening_veltos_office/gamecore/gamecore_pz05_lockpick_motion.h"

#include "fini/ex/state_impl.h"
#include "game/src/helpers/particle_set.h"
#include "engine/internals/math/vector2.h"

#include <cstdint>
#include <string>
#include <vector>

class RenderWnd;
class Scene2d;
class SceneNode;

namespace Gamecore::Puzzles::OpeningVeltosOffice
{
class Model;
}

namespace FsmStates::LocationStates::Puzzles::OpeningVeltosOffice
{
// The lock of Velto's office: a row of slots, each a lock part on a spring
// under a plunger between two planks, and a lock-pick that travels below the
// row on a spring and pushes the lock part of the slot it stands under.
class Puzzle : public Fini::Ex::State<Location, Puzzle, 1, MinigameBase>
{
public:
    using Model = Gamecore::Puzzles::OpeningVeltosOffice::Model;

    Puzzle();
    ~Puzzle() override;

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const HudEvents::HintRequested& event);

    Model& getLock() const { return *lock_; }

    // Carries the lock-pick to slot k, on its spring or at once; false, with
    // nothing changed, for a slot outside the row.
    bool moveLockpickToSlot(std::int32_t k, bool immediate);
    // The lock-pick pushed up by s under the current slot, and that slot's
    // parts with it.
    void applyShift(std::int32_t s);
    void setLockAndSpring(std::size_t slot, std::int32_t s);
    // Shows the slot set, with sparks.
    void raiseSlot(std::size_t slot);
    void resetSlot(std::size_t slot, bool keepPlunger);
    // The lock-pick sinks back to rest under the current slot.
    void resetLockpick();
    void showDust(std::size_t slot);
    // The solved lock's parts and lock-pick as far up as the pause after
    // solving has still to run, or at rest.
    void showSolvedShift(bool atRest);

    bool isRaised(std::size_t slot) const { return slot < slotViews_.size() && slotViews_[slot].raised; }
    bool isDragMask(const SceneObject2d* object) const { return object && object == lockpickView_.mask; }
    bool isTravelling() const { return motion_.isTravelling(); }
    void stopSinking() { motion_.stopSinking(); }
    std::int32_t getShift() const { return shift_; }
    void setShift(std::int32_t shift) { shift_ = shift; }
    const Vector2& getPressPoint() const { return pressPoint_; }
    void setPressPoint(const Vector2& point) { pressPoint_ = point; }

    // An effect of the game's folder, by name; its id.
    int playSound(const char* name) const;
    bool isSoundPlaying(int id) const;
    RenderWnd& getWindow() const;

private:
    void buildSlots(Scene2d& scene);
    void buildLockpick(Scene2d& scene);
    void buildParticles(Scene2d& scene);
    SceneObject2d& addObject(Scene2d& scene, const char* name, const std::string& texture);
    float slotX(std::size_t slot) const;
    float restY(std::size_t slot) const;
    // Lifts the slot's plunger with its lock part when the lock part reaches it.
    void carryPlunger(std::size_t slot);
    void tiltPlanks(std::size_t slot);
    void spawnAtPlunger(const ParticleSetPtr& set, std::size_t slot) const;
    std::size_t currentSlot() const;

    Model* lock_;
    LockpickView lockpickView_;
    std::vector<LockSlotView> slotViews_;
    Gamecore::Puzzles::OpeningVeltosOffice::LockpickMotion motion_;
    std::int32_t shift_ = 0;
    Vector2 pressPoint_;
    SceneNode* particleNode_ = nullptr;
    Scene2d* scene_ = nullptr;
    ParticleSetPtr sparks_;
    ParticleSetPtr dust_;
};

class Init;
class Active;
class SolvedIdle;
class Solved;

class Init : public Fini::Ex::DefaultState<Puzzle, Init, 0, PuzzleInit>
{
public:
    Init();
};

// Play: the lock-pick rests, travels or pushes.
class Active : public Fini::Ex::State<Puzzle, Active, 0, PuzzleActive>
{
public:
    Active();
};

// The lock parts and the lock-pick sink from the top back to rest while the
// pause after solving runs out.
class SolvedIdle : public Fini::Ex::State<Puzzle, SolvedIdle, 0, PuzzleSolvedIdle>
{
public:
    SolvedIdle();
    static void declare(Fini::StateDesc& desc);
    Fini::Result react(const FsmEvents::Update& event);
};

class Solved : public Fini::Ex::State<Puzzle, Solved, 0, PuzzleSolved>
{
public:
    Solved();
};
}
