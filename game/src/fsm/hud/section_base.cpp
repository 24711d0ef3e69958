#include "game/src/fsm/hud/section_base.h"

#include "game/src/fsm/hud/hud_base.h"
#include "game/src/gamecore/reversible_animation.h"

#include "engine/internals/engine/gui/gui_manager.h"
#include "engine/internals/engine/gui/widget.h"
#include "fini/fsm.h"
#include "fini/reaction.h"
#include "fini/state_cast.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <boost/core/demangle.hpp>

#include <typeinfo>

namespace FsmStates::HudStates
{
namespace
{
// Shared by all sections: it tells a section's own EventInit from another's.
int sectionCounter = 0;
}

SectionBase::SectionBase() : gui_(Fini::requireAncestor<HudBase>(*this).getGui()), id_(++sectionCounter)
{
    gui_.addManagerCallback(*this);
    // Handled after the whole HUD has been entered, before the open state's
    // first show, which the open state posts later.
    postEvent(EventInit(id_));
}

SectionBase::~SectionBase() = default;

void SectionBase::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<SectionBase, EventInit, EventAnimate, FsmEvents::Update, HudEvents::PostUpdate>(desc);
}

void SectionBase::onGuiReloaded(Gui::GuiManager& guiManager)
{
    ORB_CHECK(&guiManager == &gui_);
    hiderReady_ = false;
    getFsm().processEvent(EventInit(id_));
}

void SectionBase::animate(bool show, bool immediate)
{
    if (hider_)
    {
        // Forward hides.
        const bool changed = hider_->play(!show, immediate);
        // A move turned around before it left its start changes nothing, yet
        // the move it cancels must not stay pending for ever.
        const bool cancelsPendingMove = show ? hiding_ : showing_;
        if (!changed && !immediate && !cancelsPendingMove)
            return;
    }
    if (show)
    {
        hiding_ = false;
        showing_ = true;
        if (hider_ && hider_->getPos() == hider_->getLength())
            onShowStarted();
    }
    else
    {
        showing_ = false;
        hiding_ = true;
        if (hider_ && hider_->getPos() == 0.0f)
            onHideStarted();
    }
    onAnimate(show, immediate);
    if (!hider_ && !hiderReady_)
        postEvent(EventAnimate(id_, show, immediate));
}

Gui::Widget* SectionBase::findWidget(const char* name) const
{
    return gui_.getRootWidget().findWidget(CrcString(name), false);
}

std::string SectionBase::className() const
{
    return boost::core::demangle(typeid(*this).name());
}

bool SectionBase::reachedEnd(float endProgress) const
{
    // A section without a hider has nothing to wait for once it is bound.
    if (!hider_)
        return hiderReady_;
    return hider_->getProgress() == endProgress;
}

Fini::Result SectionBase::react(const EventInit& event)
{
    if (event.id != id_)
        return Fini::Result::unhandled();
    hider_ = initGuiImpl();
    hiderReady_ = true;
    onGuiInitialized();
    return Fini::Result::handled();
}

Fini::Result SectionBase::react(const EventAnimate& event)
{
    if (event.id != id_)
        return Fini::Result::unhandled();
    ORB_CHECK(hiderReady_);
    animate(event.show, event.immediate);
    return Fini::Result::handled();
}

Fini::Result SectionBase::react(const FsmEvents::Update& event)
{
    if (showing_)
    {
        ORB_CHECK(!hiding_);
        if (reachedEnd(0.0f))
        {
            onShown();
            showing_ = false;
        }
    }
    if (hiding_)
    {
        ORB_CHECK(!showing_);
        if (reachedEnd(1.0f))
        {
            onHidden();
            hiding_ = false;
        }
    }
    update(event.dt);
    return Fini::Result::unhandled();
}

Fini::Result SectionBase::react(const HudEvents::PostUpdate& event)
{
    if (hider_)
        hider_->update(event.dt);
    postUpdate(event.dt);
    return Fini::Result::unhandled();
}
}
