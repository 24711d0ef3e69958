#pragma once

#include "game/src/spec/minigames/23_x_ray/fsm/fsm_pz23.h"

#include "fini/event.h"
#include "fini/state_impl.h"

namespace FsmStates::LocationStates::Puzzles::XRay
{
// The player sets switches and presses the button.
class Idle : public Fini::DefaultState<Active, Idle, 0>
{
public:
    Idle();
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const MinigameEvents::Obj2dClick& event);
    Fini::Result react(const MinigameEvents::Obj2dUpdateCursor& event);
    Fini::Result react(const HudEvents::HintRequested& event);

private:
    Puzzle& puzzle_;
};

// The shot: a second of the effect, a second of a lamp, a second of the
// picture sliding out; the section cannot be left meanwhile.
class Shot : public Fini::State<Active, Shot, 0>
{
public:
    struct Parameters
    {
        bool correct = false;
    };

    struct EventContinue : Fini::EventTyped<EventContinue>
    {
    };

    static constexpr float phaseTime = 1.0f;

    Shot();
    ~Shot() override;
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const FsmEvents::Update& event);
    Fini::Result react(const EventContinue& event);
    Fini::Result react(const LocationEvents::UpdateCursor& event);
    Fini::Result react(const GameplayEvents::QueryExitCurrentSection&) { return Fini::Result::handled(); }

    int getPhase() const { return phase_; }

private:
    Puzzle& puzzle_;
    bool correct_;
    int phase_ = 0;
    float timer_ = phaseTime;
};

// A right shot's picture waits to be taken.
class Reward : public Fini::State<Active, Reward, 0>
{
public:
    Reward();
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const MinigameEvents::Obj2dClick& event);
    Fini::Result react(const MinigameEvents::Obj2dUpdateCursor& event);
    Fini::Result react(const HudEvents::HintRequested& event);

private:
    Puzzle& puzzle_;
};
}
