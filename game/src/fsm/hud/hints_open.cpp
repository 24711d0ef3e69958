/*
 * Connects the hint button's hover and click events to the section's hooks while this state
 * exists. The constructor attaches the callbacks and the destructor takes them off again, both by
 * the button's name.
 */
#include "game/src/fsm/hud/hints_open.h"

#include "game/src/fsm/hud/hints_closed.h"
#include "game/src/fsm/hud/hud_base.h"
#include "game/src/gamecore/reversible_animation.h"

#include "engine/internals/engine/gui/gui_callbacks.h"
#include "engine/internals/engine/gui/gui_manager.h"
#include "fini/state_registration.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

namespace FsmStates::HudStates
{
namespace
{
// HintsClosed is registered here too, as its class adds nothing to its template base.
const Fini::StateRegistration<HintsOpen> hintsOpenRegistration;
const Fini::StateRegistration<HintsClosed> hintsClosedRegistration;
}

HintsOpen::HintsOpen() : hintsSection_(getSection())
{
    attachGuiCallbacks();
}

HintsOpen::~HintsOpen()
{
    // The callbacks capture this, so they must be gone before the object is.
    hintsSection_.getHud().getGui().removeWidgetEventCallbacks(CrcString(HintsBase::hintButtonName));
}

void HintsOpen::attachGuiCallbacks()
{
    ORB_CHECK(!callbacksAttached_);
    callbacksAttached_ = true;
    Gui::GuiManager& gui = hintsSection_.getHud().getGui();
    const CrcString button(HintsBase::hintButtonName);
    // A lambda's type has no name, so each one is stored first and decltype hands its type to the
    // reaction template.
    auto enter = [this](const CrcString&) { hintsSection_.onHintButtonMouseEnter(); };
    gui.addWidgetEventCallback(button, *new Gui::WidgetMouseEnterReaction<decltype(enter)>(enter), true);
    auto leave = [this] { hintsSection_.onHintButtonMouseLeave(); };
    gui.addWidgetEventCallback(button, *new Gui::WidgetMouseLeaveReaction<decltype(leave)>(leave), true);
    auto click = [this] { hintsSection_.onHintButtonClicked(); };
    gui.addWidgetEventCallback(button, *new Gui::WidgetClickReaction<decltype(click)>(click), true);
}
}
