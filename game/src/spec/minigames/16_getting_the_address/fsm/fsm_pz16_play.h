#pragma once

#include "game/src/spec/minigames/16_getting_the_address/fsm/fsm_pz16.h"

#include "engine/internals/tinyxml_ext/crc_string.h"

#include <cstdint>

namespace FsmStates::LocationStates::Puzzles::GettingTheAddress
{
// The reactive text of a date button pressed when the date is already right.
extern const CrcString dateAlreadyCorrect;

// The device between two runs: its button, the date buttons and the foils.
class Idle : public Fini::DefaultState<Active, Idle, 0>
{
public:
    Idle();
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const MinigameEvents::Obj2dUpdateCursor& event);
    Fini::Result react(const MinigameEvents::Obj2dClick& event);
    Fini::Result react(const MinigameEvents::Obj2dUnpress& event);
    Fini::Result react(const MinigameEvents::Obj2dPress& event);

private:
    Fini::Result turnDigit(std::size_t digit);
    // The foil the click takes: its own node, a pack's free one or a slot's.
    std::optional<std::size_t> foilToTake(const MinigameEvents::Obj2dClick& event) const;
    bool isInteractive(const MinigameEvents::Obj2dUpdateCursor& event) const;

    Puzzle& puzzle_;
};

// A foil in the player's hand follows the pointer until a click puts it down.
class FoilMovement : public Fini::State<Active, FoilMovement, 0>
{
public:
    struct Parameters
    {
        std::uint32_t foil = 0;
    };

    FoilMovement();
    static void declare(Fini::StateDesc& desc);

    // No exit while a foil is in hand.
    Fini::Result react(const GameplayEvents::QueryExitCurrentSection&) { return Fini::Result::handled(); }
    Fini::Result react(const LocationEvents::UpdateCursor& event);
    Fini::Result react(const LocationEvents::MouseEvent& event);

private:
    Fini::Result drop(int x, int y);
    Fini::Result backToPack();

    Puzzle& puzzle_;
    std::size_t foil_;
};

// The dropped foil takes the slot; the one it drove out is in hand next.
class FoilExchange : public Fini::State<Active, FoilExchange, 0>
{
public:
    struct Parameters
    {
        std::uint32_t foil = 0;
        std::uint32_t slot = 0;
    };

    struct EventGoToMoveState : Fini::EventTyped<EventGoToMoveState>
    {
    };

    FoilExchange();
    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const LocationEvents::UpdateCursor& event);
    Fini::Result react(const EventGoToMoveState& event);

private:
    std::optional<std::uint32_t> oldFoil_;
};
}
