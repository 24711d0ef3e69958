/*
 * Keeps the hint charge in the model and mirrors it on an indicator widget. IncrementHintProgress
 * raises the charge, and a click at full charge merely posts HintRequested; the charge falls to
 * zero when NotifyHintUsed comes back. Virtual hooks let a derived section refuse a click or add
 * its own effects around these steps.
 */
#include "game/src/fsm/hud/hints_base.h"

#include "game/src/fsm/fsm_events.h"
#include "game/src/fsm/hud/hud_base.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/reversible_animation.h"

#include "engine/internals/engine/gui/progress_indicator.h"
#include "fini/fsm.h"
#include "fini/reaction.h"
#include "fini/state_cast.h"
#include "engine/internals/logger/logger.h"

#include <algorithm>

namespace FsmStates::HudStates
{
HintsBase::HintsBase() : hud_(Fini::requireAncestor<HudBase>(*this)), model_(hud_.getModel()) {}

void HintsBase::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<HintsBase, HudEvents::IncrementHintProgress, HudEvents::NotifyHintUsed>(desc);
}

std::uint32_t HintsBase::indicatorValue(float charge)
{
    // A charge of 0.5 gives 500 and 0.9999 gives 999, so an almost full bottle doesn't show as
    // full.
    return static_cast<std::uint32_t>(charge * indicatorScale);
}

Fini::Result HintsBase::react(const HudEvents::IncrementHintProgress& event)
{
    // Dropped, not kept for later, while the HUD is away.
    if (!hud_.isShown() || !model_.isHudEnabled())
        return Fini::Result::handled();
    // Clamped to 0..1: 0.95 plus 0.1 is stored as 1, and a negative amount can't go below 0.
    const float charge = std::max(std::min(model_.getHintProgress() + event.amount, 1.0f), 0.0f);
    model_.setHintProgress(charge);
    if (model_.getHintProgress() >= 1.0f)
        model_.setForcedHintRefill(false);
    showCharge();
    updateHintProgressImpl();
    return Fini::Result::handled();
}

Fini::Result HintsBase::react(const HudEvents::NotifyHintUsed&)
{
    model_.setHintProgress(0.0f);
    showCharge();
    updateHintProgressImpl();
    onHintUsed();
    postEvent(FsmEvents::Callbacks::IngameHintUsed());
    return Fini::Result::handled();
}

std::unique_ptr<Gamecore::ReversibleAnimation> HintsBase::initGuiImpl()
{
    progressIndicator_ = dynamic_cast<Gui::ProgressIndicator*>(findWidget(hintProgressName));
    if (progressIndicator_)
        showCharge();
    else
        ORB_LOG_ERROR("%s: progress indicator \"%s\" not found!", className().c_str(), hintProgressName);
    // Runs even when the indicator was not found, so an override has to allow for a null
    // getProgressIndicator().
    updateHintProgressImpl();
    return createHider();
}

std::unique_ptr<Gamecore::ReversibleAnimation> HintsBase::createHider()
{
    return nullptr;
}

void HintsBase::onHintButtonClicked()
{
    const bool allowed = isHintUseAllowed();
    // A click that is not allowed may reach the refusal hook twice: with true before the charge is
    // looked at, where returning true settles the click, and with false once the charge proves
    // full.
    if (allowed || !onTryUseHintWhenNotAllowed(true))
    {
        // A charge that is not a number counts as not full.
        if (model_.getHintProgress() >= 1.0f)
        {
            if (allowed)
                postEvent(HudEvents::HintRequested());
            else
                onTryUseHintWhenNotAllowed(false);
        }
        else
        {
            postEvent(FsmEvents::Callbacks::IngameHintUseFailed());
            onHintNotCharged();
        }
    }
    afterHintButtonClick();
}

void HintsBase::showCharge()
{
    // Compares truncated values, so a step from 0.5001 to 0.5004, both 500, leaves the widget
    // alone.
    if (progressIndicator_ && progressIndicator_->getState() != indicatorValue(model_.getHintProgress()))
        progressIndicator_->setState(indicatorValue(model_.getHintProgress()));
}
}
