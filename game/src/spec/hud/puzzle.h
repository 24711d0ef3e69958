#pragma once

#include "game/src/fsm/hud/puzzle_base.h"
#include "game/src/spec/hud/hud.h"

#include "fini/ex/state_impl.h"

#include <memory>

namespace FsmStates::HudStates
{
// The product's puzzle panel: hiding fades the skip button and its progress
// out, then plays the panel's hider set on its back; the panel's controls
// show only while it stands fully shown.
class Puzzle : public Fini::Ex::DefaultState<Hud, Puzzle, HudBase::PuzzleRegion, PuzzleBase>
{
public:
    static constexpr const char* backName = "puzzle_panel_anim";
    static constexpr const char* hiderSet = "hud/common/anims/skip_puzzle_hider";

protected:
    std::unique_ptr<Gamecore::ReversibleAnimation> createHider() override;
};
}
