/*
 * Registers the puzzle panel's state and builds its hiding animation, a sequence of two steps: the
 * skip progress and the skip button fade together over one configured time, then the hider set
 * plays on the panel's back.
 */
#include "game/src/spec/hud/puzzle.h"

#include "game/src/spec/root.h"
#include "game/src/spec/spec_fsm_config.h"
#include "game/src/gamecore/reversible_animation_pack.h"
#include "game/src/gamecore/reversible_animation_sequence.h"
#include "game/src/gamecore/reversible_widget_fade.h"
#include "game/src/gamecore/reversible_widget_texture_anim.h"

#include "engine/internals/engine/gui/button.h"
#include "engine/internals/engine/gui/progress_indicator.h"
#include "fini/state_registration.h"

namespace FsmStates::HudStates
{
namespace
{
const Fini::StateRegistration<Puzzle> puzzleRegistration;
}

std::unique_ptr<Gamecore::ReversibleAnimation> Puzzle::createHider()
{
    const float fadeTime = ancestor<Root>().getSpecConfig().skipPuzzleFadeTime_;
    auto fades = std::make_unique<Gamecore::ReversibleAnimationPack>();
    fades->add(std::make_unique<Gamecore::ReversibleWidgetFade>(getSkipProgress(), fadeTime));
    fades->add(std::make_unique<Gamecore::ReversibleWidgetFade>(getSkipButton(), fadeTime));
    auto hider = std::make_unique<Gamecore::ReversibleAnimationSequence>();
    hider->add(std::move(fades));
    // The order of adding is the order of play, so this must come after the fades for the controls
    // to be gone before the back starts to move.
    hider->add(
        std::make_unique<Gamecore::ReversibleWidgetTextureAnim>(findWidget(backName), hiderSet, getPanel(), nullptr));
    return hider;
}
}
