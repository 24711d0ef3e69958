#pragma once

#include "game/src/spec/minigames/09_safe_cracking/fsm/fsm_pz09.h"

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/gameplay_events.h"
#include "game/src/fsm/location/location_events.h"

#include "fini/event.h"
#include "fini/ex/abstract_state.h"
#include "fini/ex/state_impl.h"
#include "fini/result.h"
#include "engine/internals/math/vector2.h"

namespace Gamecore::Puzzles::SafeCracking
{
class SafeDisk;
}

namespace FsmStates::LocationStates::Puzzles::SafeCracking
{
// One disk dragged round its knob. The disk follows the mouse's angle about
// its centre, except while the mouse is within the danger radius of it; on
// release it snaps a degree a frame to the nearest sixth of a turn, and the
// turn goes into the model. The disk takes over the shared windows it
// touches while it turns and hands the left one back when it stops.
class RotateSafeDiskBase : public Fini::Ex::AbstractState<RotateSafeDiskBase>
{
public:
    // The press on the knob.
    struct Parameters
    {
        float x = 0.0f;
        float y = 0.0f;
    };
    struct EventGoToInitState : Fini::EventTyped<EventGoToInitState>
    {
    };
    struct EventGoToSolvedIdleState : Fini::EventTyped<EventGoToSolvedIdleState>
    {
    };

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const LocationEvents::MouseEvent& event);
    Fini::Result react(const LocationEvents::UpdateCursor& event);
    Fini::Result react(const GameplayEvents::QueryExitCurrentSection&) { return Fini::Result::handled(); }
    Fini::Result react(const EventGoToInitState& event);
    Fini::Result react(const EventGoToSolvedIdleState& event);

    float getDragAngle() const { return dragAngle_; }
    bool isSnapping() const { return snapping_; }

protected:
    RotateSafeDiskBase(int disk, const Fini::StateDesc& init, const Fini::StateDesc& solvedIdle);

private:
    void turnTo(float dragAngle);
    void detachSharedDigits();
    void commitRotation();
    void passDigitToLeftNeighbour();

    Puzzle& puzzle_;
    const int diskIndex_;
    Gamecore::Puzzles::SafeCracking::SafeDisk& disk_;
    const Fini::StateDesc& init_;
    const Fini::StateDesc& solvedIdle_;
    Vector2 reference_;
    float dragAngle_ = 0.0f;
    bool snapping_ = false;
    bool sharedDigitsDetached_ = false;
    bool inDeadZone_ = false;
    float keptAngle_ = 0.0f;
};

class RotateLeftSafeDisk : public Fini::Ex::State<Puzzle, RotateLeftSafeDisk, 0, RotateSafeDiskBase>
{
public:
    RotateLeftSafeDisk();
};

class RotateCentralSafeDisk : public Fini::Ex::State<Puzzle, RotateCentralSafeDisk, 0, RotateSafeDiskBase>
{
public:
    RotateCentralSafeDisk();
};

class RotateRightSafeDisk : public Fini::Ex::State<Puzzle, RotateRightSafeDisk, 0, RotateSafeDiskBase>
{
public:
    RotateRightSafeDisk();
};
}
