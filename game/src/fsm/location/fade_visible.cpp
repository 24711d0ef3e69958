#include "fsm/location/fade_visible.h"

#include "fsm/location/fade_hidden.h"

#include "engine/material_inst.h"
#include "engine/material_man.h"
#include "engine/render_system.h"
#include "engine/scene2d.h"
#include "engine/scene_camera.h"
#include "engine/scene_object2d.h"
#include "engine/texture.h"
#include "engine/texture_inst.h"
#include "engine/texture_man.h"
#include "fini/state_registration.h"
#include "logger/logger.h"

namespace FsmStates::LocationStates
{
namespace
{
const Fini::StateRegistration<FadeVisible> fadeVisibleRegistration;

constexpr std::uint32_t clearDepth = 2;
}

FadeVisible::FadeVisible()
    : configuredFadeInTime_(ancestor<Location>().getLocationsConfig().fadeInTime)
    , configuredFadeOutTime_(ancestor<Location>().getLocationsConfig().fadeOutTime)
    , scene_(std::make_unique<Scene2d>("scene_location_fade_in", 1024, 768))
{
    const Parameters* parameters = getFsm().getParameters<Parameters>();
    ORB_CHECK(parameters);
    const Parameters request = parameters ? *parameters : Parameters{};
    startFade(request.kind == fadeInKind, request.duration, request.texture, request.material);
}

FadeVisible::~FadeVisible() = default;

void FadeVisible::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<FadeVisible, FsmEvents::Render, FsmEvents::Update, FsmEvents::MouseEvent,
                       FsmEvents::KeyboardEvent, FsmEvents::UpdateCursor, GameplayEvents::QueryPuzzleSkipOrHint,
                       LocationEvents::FadeIn, LocationEvents::FadeOut, EventGotoHidden>(desc);
}

void FadeVisible::startFade(bool fadeIn, std::optional<float> duration, const std::string& texture,
                            const std::optional<std::string>& material)
{
    fadeObj_ = scene_->createObject2d(CrcString(fadeIn ? "fade_in" : "fade_out"));
    scene_->getWorld().attachChild(*fadeObj_);
    fadeObj_->setTexture(TextureMan::instance()->loadResource(texture)->createInst().get());
    fadeObj_->setSize(1024.0f, 768.0f);
    if (material)
        fadeObj_->getMaterialInst()->setMaterial(*MaterialMan::instance()->loadResource(*material));

    const float time = duration.value_or(fadeIn ? configuredFadeInTime_ : configuredFadeOutTime_);
    const float start = fadeIn ? 1.0f : 0.0f;
    opacity_.init(Vector1(start), Vector1(1.0f - start), speedFor(time));
    fadeObj_->setAlphaBase(start);
}

Fini::Result FadeVisible::react(const FsmEvents::Render&)
{
    RenderSystem::instance()->clear(clearDepth, 0, 1.0f, std::nullopt);
    if (SceneCamera* camera = scene_->getCamera())
        camera->render(1.0f);
    return Fini::Result::unhandled();
}

Fini::Result FadeVisible::react(const FsmEvents::Update& event)
{
    opacity_.update(event.dt);
    ORB_CHECK(fadeObj_);
    if (fadeObj_)
        fadeObj_->setAlphaBase(getOpacity());
    scene_->update(event.dt);
    if (opacity_.isFinished(0.0f))
    {
        if (getTargetOpacity() != 0.0f)
            postEvent(LocationEvents::FadeOutFinished());
        else
            postEvent(LocationEvents::FadeInFinished());
        postEvent(EventGotoHidden());
    }
    return Fini::Result::unhandled();
}

Fini::Result FadeVisible::react(const FsmEvents::MouseEvent&)
{
    return Fini::Result::handled();
}

Fini::Result FadeVisible::react(const FsmEvents::KeyboardEvent&)
{
    return Fini::Result::handled();
}

Fini::Result FadeVisible::react(const FsmEvents::UpdateCursor& event)
{
    event.cursor->reset();
    return Fini::Result::handled();
}

Fini::Result FadeVisible::react(const GameplayEvents::QueryPuzzleSkipOrHint&)
{
    // No skip or hint is offered while the screen is fading.
    return Fini::Result::handled();
}

template <class Request>
Fini::Result FadeVisible::restart(bool fadeIn, const Request& event)
{
    const float target = fadeIn ? 0.0f : 1.0f;
    if (getTargetOpacity() == target)
    {
        ORB_LOG_WARNING(fadeIn ? "ignoring location fade-in attempt (already fading in)"
                               : "ignoring location fade-out attempt (already fading out)");
        return Fini::Result::unhandled();
    }
    if (fadeIn)
        postEvent(LocationEvents::FadeOutFinished());
    else
        postEvent(LocationEvents::FadeInFinished());

    const float reached = getOpacity();
    ORB_CHECK(fadeObj_);
    if (fadeObj_)
        fadeObj_->markForDestruction();
    startFade(fadeIn, event.duration, event.texture.value_or(defaultTexture), event.material);
    opacity_.setValue(Vector1(reached));
    fadeObj_->setAlphaBase(reached);
    return Fini::Result::handled();
}

Fini::Result FadeVisible::react(const LocationEvents::FadeIn& event)
{
    return restart(true, event);
}

Fini::Result FadeVisible::react(const LocationEvents::FadeOut& event)
{
    return restart(false, event);
}

Fini::Result FadeVisible::react(const EventGotoHidden&)
{
    return transit<FadeHidden>();
}
}
