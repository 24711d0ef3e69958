/*
 * Turns a configured rectangle of the screen into a way out of the current section. Mouse, cursor
 * and tooltip events are returned unhandled while the location's fade is active, when the point
 * lies outside the rectangle, or when the gameplay state refuses the exit. A left press inside
 * sets a flag, and a release inside that finds it set posts ExitCurrentSection. The sign widget is
 * switched on and off with the lifetime of the state.
 */
#include "game/src/fsm/hud/exit_section_open.h"

#include "game/src/fsm/gameplay.h"
#include "game/src/fsm/hud/exit_section_closed.h"
#include "game/src/fsm/hud/hud_base.h"
#include "game/src/fsm/location/fade_visible.h"
#include "game/src/fsm/location/location_events.h"
#include "game/src/fsm/root_base.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/section.h"
#include "game/src/localization/string_base.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/widget.h"
#include "fini/fsm.h"
#include "fini/state_cast.h"
#include "fini/state_registration.h"
#include "engine/internals/logger/logger.h"

namespace FsmStates::HudStates
{
namespace
{
const Fini::StateRegistration<ExitSectionOpen> exitSectionOpenRegistration;
}

ExitSectionOpen::ExitSectionOpen()
    : gameplay_(ancestor<Gameplay>()), model_(Fini::requireAncestor<HudBase>(*this).getModel()),
      hudSettings_(Fini::requireAncestor<HudBase>(*this).getRoot().getConfig().hud_),
      exitSign_(
          Fini::requireAncestor<HudBase>(*this).getGui().getRootWidget().findWidget(CrcString(exitSignName), false))
{
    // A layout without the sign leaves the pointer null, and the zone then works unmarked.
    if (exitSign_)
        exitSign_->setVisible(true);
}

ExitSectionOpen::~ExitSectionOpen()
{
    if (exitSign_)
        exitSign_->setVisible(false);
}

void ExitSectionOpen::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<ExitSectionOpen, HudEvents::HideExitSection, HudEvents::MouseEvent, HudEvents::UpdateCursor,
                       HudEvents::UpdateCursorTooltip>(desc);
}

bool ExitSectionOpen::isInExitZone(int x, int y) const
{
    const FsmConfigValues::Rect& zone = hudSettings_.fullscreenExitRect;
    return x >= zone.left && x <= zone.right && y >= zone.top && y <= zone.bottom;
}

bool ExitSectionOpen::isLocationFadeShowing() const
{
    return getFsm().findActiveState(&LocationStates::FadeVisible::getStateDescriptor()) != nullptr;
}

bool ExitSectionOpen::canExit() const
{
    // Sends a query event through the gameplay regions at once, so the conditions below call it
    // last, after the cheaper tests.
    return gameplay_.queryExitCurrentSection();
}

Fini::Result ExitSectionOpen::react(const HudEvents::HideExitSection&)
{
    return transit<ExitSectionClosed>();
}

Fini::Result ExitSectionOpen::react(const HudEvents::MouseEvent& event)
{
    if (isLocationFadeShowing())
        return Fini::Result::unhandled();
    bool releasedInZone = false;
    // A left release that gets past the fade test ends the press, wherever it happens, so a later
    // release can't pair with an old press. Press inside, drag out and release: the flag is
    // cleared, releasedInZone stays false and nothing is posted.
    if (event.kind == FsmEvents::MouseEvent::LeftRelease && exitZoneLeftMouseDown_)
    {
        releasedInZone = isInExitZone(event.x, event.y);
        exitZoneLeftMouseDown_ = false;
    }
    if (event.guiHandled || !isInExitZone(event.x, event.y) || !canExit())
        return Fini::Result::unhandled();
    if (event.kind == FsmEvents::MouseEvent::LeftPress)
    {
        exitZoneLeftMouseDown_ = true;
        return Fini::Result::handled();
    }
    if (event.kind == FsmEvents::MouseEvent::LeftRelease)
    {
        // Holds because the block above has already cleared the flag on a left release.
        ORB_CHECK(!exitZoneLeftMouseDown_);
        if (releasedInZone)
        {
            postEvent(LocationEvents::ExitCurrentSection());
            return Fini::Result::handled();
        }
    }
    return Fini::Result::unhandled();
}

Fini::Result ExitSectionOpen::react(const HudEvents::UpdateCursor& event)
{
    if (isLocationFadeShowing() || event.overHud || !isInExitZone(event.x, event.y) || !canExit())
        return Fini::Result::unhandled();
    *event.cursor = CrcString(exitCursor);
    return Fini::Result::handled();
}

Fini::Result ExitSectionOpen::react(const HudEvents::UpdateCursorTooltip& event)
{
    if (isLocationFadeShowing() || !isInExitZone(event.x, event.y) || !canExit())
        return Fini::Result::unhandled();
    // Either output pointer may be null, so each is tested by itself. Without a matching string
    // the tooltip is set to none, yet the event still counts as handled.
    if (event.tooltip)
        *event.tooltip = tooltip();
    if (event.text)
        *event.text = tooltipOwner;
    return Fini::Result::handled();
}

std::optional<CrcString> ExitSectionOpen::tooltip() const
{
    const Gamecore::LocationBase* location = model_.getLocation(model_.getCurrentLocationName());
    const Gamecore::Section* main = location ? location->getMainSection() : nullptr;
    if (!main)
        return std::nullopt;
    // A main section named "hall" gives the id of "tooltips/exit/hall"; the strings are asked for
    // it first, so a section without a text gets no tooltip.
    const CrcString id(tooltipPrefix + main->getName());
    if (!StringBase::instance()->hasString(id))
        return std::nullopt;
    return id;
}
}
