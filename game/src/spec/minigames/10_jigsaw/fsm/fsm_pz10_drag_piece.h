#pragma once

#include "game/src/fsm/game_events.h"
#include "game/src/fsm/gameplay_events.h"
#include "game/src/fsm/location/location_events.h"
#include "game/src/spec/minigames/10_jigsaw/fsm/fsm_pz10_states.h"

#include "fini/event.h"
#include "fini/ex/state_impl.h"
#include "engine/internals/math/vector2.h"
#include "engine/internals/math/vector3.h"

#include <optional>
#include <vector>

class SceneObject2d;

namespace FsmStates::LocationStates::Puzzles::Jigsaw
{
// The taken piece's batch follows the cursor; a right release turns it on the
// way, a left release after the drop delay (or a pause) puts it down.
class DragPiece : public Fini::Ex::State<Active, DragPiece, 0>
{
public:
    struct Parameters
    {
        int pieceIndex = 0;
        // The cursor at the take or at the last turn.
        int x = 0;
        int y = 0;
        // The drop delay still to run; none: the configured one.
        std::optional<float> startTime;
    };

    struct EventDrop : Fini::EventTyped<EventDrop>
    {
    };

    DragPiece();

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const LocationEvents::MouseEvent& event);
    Fini::Result react(const GameEvents::Pause& event);
    Fini::Result react(const EventDrop& event);
    Fini::Result react(const LocationEvents::UpdateCursor& event);
    Fini::Result react(const GameplayEvents::QueryExitCurrentSection&) { return Fini::Result::handled(); }

private:
    struct Follower
    {
        SceneObject2d* object;
        int index;
        Vector2 offset;
    };

    void move(int x, int y);
    Fini::Result turn(int x, int y);

    Puzzle& puzzle_;
    SceneObject2d* piece_ = nullptr;
    int pieceIndex_ = 0;
    Vector3 grabOffset_;
    std::vector<Follower> followers_;
    Vector2 batchSize_;
    Vector2 batchOffset_;
    float dropDelay_ = 0.0f;
    bool dropRequested_ = false;
};
}
