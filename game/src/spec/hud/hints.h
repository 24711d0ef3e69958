#pragma once

#include "game/src/fsm/gameplay_events.h"
#include "game/src/fsm/hud/hints_base.h"
#include "game/src/fsm/hud/hud_events.h"
#include "game/src/gamecore/hint_vfx_callback.h"
#include "engine/internals/interp/value_changer.h"
#include "engine/internals/math/vector1.h"
#include "game/src/spec/hud/hint_vfx.h"
#include "game/src/spec/hud/held_sounds.h"
#include "game/src/spec/hud/hud.h"

#include "fini/ex/state_impl.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <list>
#include <memory>
#include <optional>

class Scene2d;
class SceneObject2d;
struct FlyVfxConfig;
struct HintsLampConfig;
struct TransitHintsVfxConfig;
struct HintBottleTextConfig;

namespace Gui
{
class Button;
class Widget;
}

namespace FsmStates
{
class Game;
class Root;
}

namespace FsmStates::HudStates
{
// The product's hint bottle: the charge picture, the lamp of a full bottle
// with its refill and ready particles, the hover effect with its looping
// sound, interference that refuses hints, the bottle's messages, and every
// hint effect of the game flying from the bottle in its own 2D scene, with
// the arrow that ends a flight to an exit.
class Hints : public Fini::Ex::DefaultState<Hud, Hints, HudBase::HintsRegion, HintsBase>, public HintVfxCallback
{
public:
    static constexpr const char* hintUnavailableMessage = "game/messages/hint_unavailable";
    static constexpr const char* hintNotChargedMessage = "game/messages/hint_not_charged";
    static constexpr const char* hintDisabledMessage = "game/messages/hint_disabled";

    Hints();
    ~Hints() override;

    static void declare(Fini::StateDesc& desc);

    Fini::Result react(const HudEvents::NotifyHintUnavailable& event);
    Fini::Result react(const HudEvents::PlayHintVfx& event);
    Fini::Result react(const HudEvents::PlayTransitHintVfx& event);
    Fini::Result react(const HudEvents::ForceHideAllHintVfx& event);
    Fini::Result react(const GameplayEvents::NotifyLocationChanged& event);
    Fini::Result react(const GameplayEvents::NotifySectionChanging& event);
    Fini::Result react(const HudEvents::Render& event);
    Fini::Result react(const HudEvents::UpdateCursorTooltip& event);

    // The transit flight arrived: its arrow shows.
    void onHintVfxFlyFinished(std::int32_t userData) override;

    CrcString getHintUnavailableMessageId() const;

    const std::list<HintVfx>& getFlights() const { return flights_; }
    SceneObject2d* getTransitArrow() const { return transitArrow_ ? transitArrow_->node : nullptr; }
    bool isHover() const { return hover_; }
    std::optional<int> getHoverSound() const { return hoverSound_; }

protected:
    std::unique_ptr<Gamecore::ReversibleAnimation> initGuiImpl() override;
    void update(float dt) override;
    void onHintUsed() override;
    std::unique_ptr<Gamecore::ReversibleAnimation> createHider() override;
    void updateHintProgressImpl() override;
    void onHintButtonMouseEnter() override;
    void onHintButtonMouseLeave() override;
    void afterHintButtonClick() override;
    bool isHintUseAllowed() override;
    bool onTryUseHintWhenNotAllowed(bool beforeChargeTest) override;

private:
    struct TransitArrow
    {
        SceneObject2d* node = nullptr;
        ValueChanger<Vector1> value{Vector1(0.0f), Vector1(1.0f), 1.0f};
        float holdTime = 0.0f; // seconds
    };

    void startHoverFx();
    void stopHoverFx();
    void showBottleMessage(const char* textId);
    void setParticlesShown(Gui::Widget* widget, bool shown);
    float charge() const;
    bool isHeld() const;
    // Null when the request's path is refused.
    std::shared_ptr<Math::Func<float, Vector2>> flightPath(const HudEvents::PlayHintVfx& event);
    void advanceFlights(float dt);
    // Switches the particles off and starts the configured final effects.
    void finishFlight(HintVfx& flight);
    void advanceTransitArrow(float dt);
    void removeTransitArrow();
    // Every flight's node goes and its target hears it is deleted; the arrow
    // and the pending transit request go too.
    void dropAll();

    Root& root_;
    Game& game_;
    const HintsLampConfig& lampConfig_;
    const FlyVfxConfig& flightConfig_;
    const TransitHintsVfxConfig& transitConfig_;
    const HintBottleTextConfig& messageConfig_;
    HeldSounds sounds_;
    Gui::Widget* chargeWidget_ = nullptr;
    Gui::Widget* lampWidget_ = nullptr;
    Gui::Widget* refillFxWidget_ = nullptr;
    Gui::Widget* readyFxWidget_ = nullptr;
    Gui::Widget* usedFxWidget_ = nullptr;
    Gui::Button* hintButton_ = nullptr;
    std::optional<float> refillTimer_;
    std::unique_ptr<Gamecore::ReversibleAnimation> lampAnim_;
    std::unique_ptr<Gamecore::ReversibleAnimation> hoverAnim_;
    bool hover_ = false;
    std::optional<int> hoverSound_;
    std::unique_ptr<Gamecore::ReversibleAnimation> interferenceAnim_;
    bool interference_ = false;
    bool held_ = false;
    std::unique_ptr<Scene2d> effectScene_;
    std::list<HintVfx> flights_;
    // Flights are being advanced or dropped: dropped ones are erased after.
    bool iteratingFlights_ = false;
    std::optional<HudEvents::PlayTransitHintVfx> transitVfxEvent_;
    std::unique_ptr<TransitArrow> transitArrow_;
};
}
