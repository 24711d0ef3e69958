/*
 * Ties a section's music and a few shared event answers to the lifetime of the state that shows
 * it. Construction pushes a music player on the root if the section has a playlist, updates feed
 * that player, and destruction pops it again. The event handlers first ask whether the section is
 * the location's current one where that matters, and leave most events unhandled so that other
 * states can still get them.
 */
#include "game/src/fsm/location/section_base.h"

#include "game/src/fsm/fsm_transiter.h"
#include "game/src/spec/location/location.h"
#include "game/src/spec/root.h"

#include "fini/reaction.h"
#include "game/src/gamecore/section.h"
#include "engine/internals/logger/logger.h"
#include "game/src/snd/music_player.h"

namespace FsmStates::LocationStates
{
SectionBase::SectionBase(Gamecore::Section* section) : section_(section)
{
    // Without a section there is neither log line nor music, and the destructor returns early in
    // the same way.
    if (!section_)
        return;
    ORB_LOG_DEBUG("Entering section '%s'", section_->getName().c_str());
    // A section without a playlist pushes nothing, so musicPlayer_ stays empty and tells the
    // destructor that there is nothing to pop.
    if (const boost::intrusive_ptr<MusicPlaylist>& playlist = section_->getMusicPlaylist())
    {
        RootBase& root = ancestor<Root>();
        musicPlayer_ = new MusicPlayer(root.getMusicThread(), musicForcedFadeOut);
        root.pushMusicPlaylist(musicPlayer_);
        musicPlayer_->setPlaylist(playlist);
    }
}

SectionBase::~SectionBase()
{
    if (!section_)
        return;
    ORB_LOG_DEBUG("Exiting section '%s'", section_->getName().c_str());
    if (musicPlayer_)
    {
        // The pop comes before the reset because it needs the pointer to name the player it takes
        // off.
        ancestor<Root>().popMusicPlaylist(musicPlayer_);
        musicPlayer_.reset();
    }
}

void SectionBase::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<SectionBase, HudEvents::HintRequested, FsmEvents::Update, LocationEvents::BeforeExitSection,
                       LocationEvents::ApplyTransit>(desc);
}

bool SectionBase::isCurrentSection() const
{
    // The null test keeps a state without a section from matching a location whose current section
    // is null too.
    return section_ && ancestor<Location>().getCurrentSection() == section_;
}

Fini::Result SectionBase::applyTransit(const LocationEvents::ApplyTransit& event, Fini::StateBase& state)
{
    // The event carries the state it is meant for; any other state passes it on, as does the right
    // one when there is no transiter to run.
    if (event.target != &state || !event.transiter)
        return Fini::Result::unhandled();
    return event.transiter->transit(state);
}

Fini::Result SectionBase::react(const HudEvents::HintRequested&)
{
    // isCurrentSection is false for a null section, so the view is asked only when there is one.
    if (!isCurrentSection() || !section_->isViewInited())
        return Fini::Result::unhandled();
    postEvent(HudEvents::NotifyHintUnavailable());
    return Fini::Result::handled();
}

Fini::Result SectionBase::react(const FsmEvents::Update& event)
{
    if (musicPlayer_)
        musicPlayer_->update(event.dt);
    // Left unhandled even when the player took the time, so the update is not used up here.
    return Fini::Result::unhandled();
}

Fini::Result SectionBase::react(const LocationEvents::BeforeExitSection&)
{
    if (isCurrentSection())
        onBeforeExitSection();
    return Fini::Result::unhandled();
}

Fini::Result SectionBase::react(const LocationEvents::ApplyTransit& event)
{
    return applyTransit(event, *this);
}
}
