#include "spec/topmost_bubbles/topmost_bubbles.h"

#include "engine/scene_text.h"
#include "fsm/fsm_game_script_context.h"
#include "gamecore/explore_object.h"
#include "gamecore/explore_object_state.h"
#include "gamecore/model.h"
#include "localization/string_base.h"
#include "logger/logger.h"
#include "spec/root.h"

#include "fini/state_registration.h"

namespace FsmStates
{
namespace
{
const Fini::StateRegistration<TopmostBubbles> topmostBubblesRegistration;
}

TopmostBubbles::TopmostBubbles()
    : root_(ancestor<Root>()), tooltip_(LocationStates::ReactiveTextScene::settingsOf(root_))
{
}

TopmostBubbles::~TopmostBubbles() = default;

void TopmostBubbles::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<TopmostBubbles, FsmEvents::Update, FsmEvents::Render, TopmostBubbleEvents::ShowReactiveTooltip>(
        desc);
}

Fini::Result TopmostBubbles::react(const FsmEvents::Update& event)
{
    tooltip_.update(event.dt);
    return Fini::Result::unhandled();
}

Fini::Result TopmostBubbles::react(const FsmEvents::Render&)
{
    tooltip_.render();
    return Fini::Result::unhandled();
}

Fini::Result TopmostBubbles::react(const TopmostBubbleEvents::ShowReactiveTooltip& event)
{
    const std::string text = StringBase::instance()->getString(event.textId);
    ORB_LOG_INFO("Showing reactive tooltip (%s, min mouse move hide time overridden? %s): '%s'",
                 isRepeatable(event) ? "REPEATABLE" : "NON-REPEATABLE", event.minMouseMoveHideTime ? "YES" : "NO",
                 text.c_str());
    SceneText& node = tooltip_.getText();
    node.setAutoWidth(!event.width);
    if (event.width)
        node.setWidth(*event.width);
    const MouseReactivesConfig& settings = tooltip_.getSettings();
    const Vector2& mouse = root_.getMousePos();
    tooltip_.show(text, Vector2(mouse.x + settings.mouseDisplace.x, mouse.y + settings.mouseDisplace.y),
                  event.minMouseMoveHideTime.value_or(settings.showTime));
    return Fini::Result::handled();
}

bool TopmostBubbles::isRepeatable(const TopmostBubbleEvents::ShowReactiveTooltip& event)
{
    const GameScriptContext* context = GameScriptContext::scriptContextInstance;
    if (!event.ownerState || !context || context->isJournalUpdatePending() != event.journalUpdatePending ||
        context->getQueuedNewGoals() != event.queuedNewGoals)
        return false;
    const Gamecore::Model* model = context->findModel();
    const Gamecore::Sections::ExploreObject* owner = model ? event.owner.resolve(*model) : nullptr;
    const Gamecore::Sections::ExploreObjectState* state = owner ? owner->getCurrentState() : nullptr;
    return state && state->getName() == *event.ownerState;
}
}
