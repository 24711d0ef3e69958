#pragma once

#include "game/src/fsm/location/puzzles/minigame_base.h"
#include "game/src/fsm/location/puzzles/puzzle_active.h"
#include "game/src/fsm/location/puzzles/puzzle_init.h"
#include "game/src/fsm/location/puzzles/puzzle_solved.h"
#include "game/src/spec/location/location.h"
#include "game/src/spec/minigames/24_opening_bolt_bar_lock/fsm/lockpick_slide.h"

#include "fini/ex/state_impl.h"
#include "engine/internals/math/vector2.h"
#include "engine/internals/math/vector3.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class Scene2d;
class SceneObject2d;

namespace Gamecore::Puzzles::OpeningBoltBarLock
{
class Model;
}

namespace FsmStates::LocationStates::Puzzles::OpeningBoltBarLock
{
// The lock-pick and the invisible grab area that follows it at an offset.
struct LockpickView
{
    SceneObject2d* pick = nullptr;
    SceneObject2d* mask = nullptr;
    Vector3 maskOffset{0.0f, 0.0f, 0.0f};

    // At its own depth.
    void place(float x, float y) const;
    void place(float x, float y, float z) const;
};

// One slot's pictures; the spring's rest height is its picture's.
struct SlotView
{
    SceneObject2d* lock = nullptr;
    SceneObject2d* spring = nullptr;
    float springRestHeight = 0.0f;
    bool pushed = false;
    SceneObject2d* lamp = nullptr;
};

// The bolt-bar lock: a lock part under a spring in each slot and a lock-pick
// that slides from slot to slot below them and pushes the part above it up.
// The puzzle builds all of them itself; without a scene it shows nothing and
// every move is refused.
class Puzzle : public Fini::Ex::State<Location, Puzzle, 1, MinigameBase>
{
public:
    using Model = Gamecore::Puzzles::OpeningBoltBarLock::Model;

    Puzzle();

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const HudEvents::HintRequested& event);

    Model& model() const { return *model_; }
    std::recursive_mutex& viewLock() const;
    std::size_t slotCount() const { return slotViews_.size(); }
    const SlotView& slotView(std::size_t index) const { return slotViews_[index]; }
    const LockpickView& lockpick() const { return lockpick_; }

    // Where the lock-pick's top-left corner stands at slot i: 15 left of the
    // spring's centre line and 15 above the resting lock part's bottom edge.
    float targetX(std::size_t slot) const;
    float baseY(std::size_t slot) const;

    // False, with nothing changed, for a slot the lock does not have.
    bool moveLockpickToSlot(std::int32_t index, bool instantly);
    // The lock-pick pushed up by shift at the current slot, with its part
    // unless that is up already.
    void liftLockpick(std::int32_t shift);
    void lowerLockpick();
    void setSlotPushed(std::int32_t index);
    void releaseSlot(std::int32_t index, bool keepPushedFlag);
    bool isSlotPushed(std::int32_t index) const;
    // Placing it while it slides is a failed check; it is placed all the same.
    void setLockpickPos(const Vector2& position);
    Vector2 getLockpickPos() const;
    bool isSliding() const { return slide_.isMoving(); }
    // Whether the section's point lies on an opaque pixel of the grab area.
    bool hitsGrabArea(int x, int y) const;

    std::int32_t getVerticalShift() const { return verticalShift_; }
    void setVerticalShift(std::int32_t shift) { verticalShift_ = shift; }
    const Vector2& getGrabPoint() const { return grabPoint_; }
    void setGrabPoint(const Vector2& point) { grabPoint_ = point; }

    int playSound(const std::string& path) const;
    bool isSoundPlaying(int id) const;

private:
    void buildScene(Scene2d& scene);
    SceneObject2d& addObject(Scene2d& scene, const char* name, const std::string& texture) const;
    bool hasSlot(std::int32_t index) const { return index >= 0 && std::size_t(index) < slotViews_.size(); }

    Model* model_;
    LockpickView lockpick_;
    std::vector<SlotView> slotViews_;
    LockpickSlide slide_;
    std::int32_t verticalShift_ = 0;
    Vector2 grabPoint_{0.0f, 0.0f};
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

// The play: the lock-pick rests, slides or pushes. A default child too, but
// Init, registered after it, is entered first.
class Active : public Fini::Ex::DefaultState<Puzzle, Active, 0, PuzzleActive>
{
public:
    Active();

protected:
    // The skipped lock shows every part up with its lamp, as a later entry would.
    Fini::Result afterSkip() override;
};

// Opened and resting. Mouse events go on to the puzzle, as nothing here takes them.
class Solved : public Fini::Ex::State<Puzzle, Solved, 0, PuzzleSolved>
{
public:
    Solved();
};
}
