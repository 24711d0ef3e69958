/*
 * Answers yes or no about the HUD by looking up its active states through the harness; a state,
 * widget or arrow that isn't there reads as "no".
 */
#include "game/testing/player/hud_sections_view.h"

#include "game/src/gamecore/model.h"
#include "game/src/spec/hud/hints.h"
#include "game/src/spec/hud/journal.h"
#include "game/src/spec/root.h"
#include "game/src/spec/spec_fsm_config.h"
#include "game/testing/harness_steps.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/renderable_widget.h"
#include "engine/internals/engine/gui/widget.h"
#include "engine/internals/engine/scene_object2d.h"

namespace Player
{
bool hintBottleCharged(const GameHarness& game)
{
    const auto* hud = Harness::active<FsmStates::Hud>(game);
    // The negated comparison also turns a NaN progress into "not charged".
    if (!hud || !Harness::active<FsmStates::HudStates::Hints>(game) || !(hud->getModel().getHintProgress() >= 1.0f))
        return false;
    // The cast gives null both for a missing widget and for one of another type, so the check
    // below covers both.
    const auto* lamp = dynamic_cast<const Gui::RenderableWidget*>(
        hud->getGui().getRootWidget().findWidget(CrcString("hint_lamp_on"), false));
    return lamp && lamp->isVisible() && lamp->getAlpha() >= 1.0f;
}

bool journalButtonGlowing(const GameHarness& game)
{
    const auto* journal = Harness::active<FsmStates::HudStates::Journal>(game);
    return journal && journal->getUnreadGlow() >= 1.0f;
}

bool hintArrowShown(const GameHarness& game)
{
    const auto* hints = Harness::active<FsmStates::HudStates::Hints>(game);
    const auto* root = Harness::active<FsmStates::Root>(game);
    // The final scale comes from the root state's config, so a growing arrow counts only once it
    // reaches that value.
    const SceneObject2d* arrow = hints ? hints->getTransitArrow() : nullptr;
    return arrow && root && arrow->getScale() >= root->getSpecConfig().transitHintsVfx_.appearMaxScale;
}
}
