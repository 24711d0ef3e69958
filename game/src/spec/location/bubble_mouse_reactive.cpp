/*
 * Shows script texts beside the cursor through one ReactiveTextScene, which Update advances,
 * Render draws and ForceHideAllBubbles hides, all three answering unhandled. ShowMouseReactiveText
 * reads the cursor from the root state and starts the text, answering handled.
 */
#include "spec/location/bubble_mouse_reactive.h"

#include "localization/string_base.h"
#include "spec/root.h"

#include "fini/state_registration.h"

namespace FsmStates::LocationStates::BubbleStates
{
namespace
{
const Fini::StateRegistration<MouseReactive> mouseReactiveRegistration;
}

MouseReactive::MouseReactive()
    : root_(ancestor<Root>()), text_(ReactiveTextScene::settingsOf(root_))
{
}

MouseReactive::~MouseReactive() = default;

void MouseReactive::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<MouseReactive, FsmEvents::Update, FsmEvents::Render, LocationBubbleEvents::ForceHideAllBubbles,
                       LocationBubbleEvents::ShowMouseReactiveText>(desc);
}

Fini::Result MouseReactive::react(const FsmEvents::Update& event)
{
    text_.update(event.dt);
    return Fini::Result::unhandled();
}

Fini::Result MouseReactive::react(const FsmEvents::Render&)
{
    text_.render();
    return Fini::Result::unhandled();
}

Fini::Result MouseReactive::react(const LocationBubbleEvents::ForceHideAllBubbles&)
{
    text_.hide();
    return Fini::Result::unhandled();
}

Fini::Result MouseReactive::react(const LocationBubbleEvents::ShowMouseReactiveText& event)
{
    const MouseReactivesConfig& settings = text_.getSettings();
    // Read once per request; Update passes on only the time, so later cursor moves are not handed
    // to the text. With the cursor at (100, 200) and an offset of (10, -5) it shows at (110, 195).
    const Vector2& mouse = root_.getMousePos();
    text_.show(StringBase::instance()->getString(event.textId),
               Vector2(mouse.x + settings.mouseDisplace.x, mouse.y + settings.mouseDisplace.y), settings.showTime);
    return Fini::Result::handled();
}
}
