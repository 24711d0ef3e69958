#pragma once

#include "game/src/fsm/hud/hud_events.h"
#include "game/src/fsm/hud/section_base.h"

#include "fini/ex/abstract_state.h"

#include <cstdint>
#include <memory>

namespace Gamecore
{
class Model;
}

namespace Gui
{
class ProgressIndicator;
}

namespace FsmStates
{
class HudBase;
}

namespace FsmStates::HudStates
{
class HintsOpen;

// The hint bottle: a button with a charge indicator. The charge lives in the
// model, grows while the HUD is shown and enabled, and is emptied only when a
// hint was really shown. A click on a full bottle asks the player's section
// for a hint. The product's section fills the hooks with its look.
class HintsBase : public Fini::Ex::AbstractState<HintsBase, SectionBase>
{
public:
    static constexpr const char* hintButtonName = "hint_button";
    static constexpr const char* hintProgressName = "hint_progress";
    // The indicator's views are keyed on this scale.
    static constexpr float indicatorScale = 1000.0f;

    static void declare(Fini::StateDesc& desc);

    // The charge on the indicator's scale, truncated toward zero.
    static std::uint32_t indicatorValue(float charge);

    Gui::ProgressIndicator* getProgressIndicator() const { return progressIndicator_; }
    // A click on the bottle: asks for a hint when it is full and allowed.
    void onHintButtonClicked();

    Fini::Result react(const HudEvents::IncrementHintProgress& event);
    Fini::Result react(const HudEvents::NotifyHintUsed& event);

protected:
    HintsBase();

    std::unique_ptr<Gamecore::ReversibleAnimation> initGuiImpl() override;

    virtual void onHintUsed() {}
    virtual void onHintNotCharged() {}
    // None: the bare bottle neither slides nor fades.
    virtual std::unique_ptr<Gamecore::ReversibleAnimation> createHider();
    virtual void updateHintProgressImpl() {}
    virtual void onHintButtonMouseEnter() {}
    virtual void onHintButtonMouseLeave() {}
    virtual void afterHintButtonClick() {}
    virtual bool isHintUseAllowed() { return true; }
    // True when the click is settled by the refusal.
    virtual bool onTryUseHintWhenNotAllowed(bool beforeChargeTest) { return false; }

    HudBase& getHud() const { return hud_; }
    Gamecore::Model& getModel() const { return model_; }

private:
    // The open state's callbacks reach the hooks.
    friend class HintsOpen;

    void showCharge();

    HudBase& hud_;
    Gamecore::Model& model_;
    Gui::ProgressIndicator* progressIndicator_ = nullptr;
};
}
