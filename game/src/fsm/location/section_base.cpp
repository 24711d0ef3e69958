#include "fsm/location/section_base.h"

#include "fsm/fsm_transiter.h"
#include "spec/location/location.h"
#include "spec/root.h"

#include "engine/render_system.h"
#include "engine/scene2d.h"
#include "engine/scene_camera.h"
#include "fini/reaction.h"
#include "gamecore/section.h"
#include "logger/logger.h"
#include "snd/music_player.h"

#include <mutex>

namespace FsmStates::LocationStates
{
SectionBase::SectionBase(Gamecore::Section* section) : section_(section)
{
    if (!section_)
        return;
    ORB_LOG_DEBUG("Entering section '%s'", section_->getName().c_str());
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
    return section_ && ancestor<Location>().getCurrentSection() == section_;
}

void SectionBase::drawSection() const
{
    if (!section_)
        return;
    const std::lock_guard lock(section_->getViewLock());
    if (!section_->isViewInited() || !section_->isLoaded())
        return;
    SceneCamera* camera = section_->getScene()->getCamera();
    if (!camera)
        return;
    // An inset draws into its own rectangle; the render region restores the whole screen.
    const Gamecore::Section::Rect& rect = section_->getRect();
    RenderSystem::instance()->setViewport(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    camera->render(1.0f);
}

Fini::Result SectionBase::applyTransit(const LocationEvents::ApplyTransit& event, Fini::StateBase& state)
{
    if (event.target != &state || !event.transiter)
        return Fini::Result::unhandled();
    return event.transiter->transit(state);
}

Fini::Result SectionBase::react(const HudEvents::HintRequested&)
{
    if (!isCurrentSection() || !section_->isViewInited())
        return Fini::Result::unhandled();
    postEvent(HudEvents::NotifyHintUnavailable());
    return Fini::Result::handled();
}

Fini::Result SectionBase::react(const FsmEvents::Update& event)
{
    if (musicPlayer_)
        musicPlayer_->update(event.dt);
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
