/*
 * Draws the location in its current content mode, either straight to the current target or through
 * the active screen effect. ActivateSection chooses the mode, and renderMain turns it into events
 * for the section states, with a stencil pass in between for an inset. While the effect's type is
 * not 0, RenderToTexture has to come before Render in a frame, because Render then only shows the
 * texture filled there. The crossfade runs beside this: a captured picture lies on a quad that
 * Update fades out, and input is swallowed until the fade is over.
 */
#include "game/src/fsm/location/render.h"

#include "game/src/fsm/game_base.h"
#include "game/src/fsm/gameplay.h"
#include "game/src/fsm/location/inset_stencil.h"
#include "game/src/fsm/location/screen_effect.h"
#include "game/src/fsm/location/screen_effect_switcher.h"

#include "engine/internals/engine/material_inst.h"
#include "engine/internals/engine/material_man.h"
#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/scoped_render_target.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_frame_plain.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/engine_dx/render_system_dx.h"
#include "fini/reaction.h"
#include "fini/state_registration.h"
#include "game/src/gamecore/model.h"
#include "game/src/gamecore/section.h"
#include "game/src/helpers/scene_loader.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <utility>

namespace FsmStates::LocationStates
{
namespace
{
const Fini::StateRegistration<Render> renderRegistration;

constexpr const char* maskMaterial = "/materials/quad_tex_additive";
constexpr unsigned clearColour = 1;
constexpr unsigned clearDepth = 2;

std::unique_ptr<Scene2d> makeScene()
{
    return std::make_unique<Scene2d>("", Render::sceneWidth, Render::sceneHeight);
}

SceneObject2d& addQuad(Scene2d& scene, const char* name)
{
    auto* quad = new SceneObject2d(scene, CrcString(name));
    scene.getWorld().attachChild(*quad);
    return *quad;
}
}

// Half a second gives a speed of 2 per second. The 10000 used for 0 or less covers the whole way
// from 1 to 0 in a ten-thousandth of a second, less than a usual frame.
float Render::fadeSpeed(float seconds)
{
    return seconds > 0.0f ? 1.0f / seconds : 10000.0f;
}

// crossfadeSpeed reads location_, so location_ must stay declared before crossfadeOpacity_.
Render::Render()
    : location_(ancestor<Location>()), gameplay_(ancestor<Gameplay>()),
      crossfadeOpacity_(Vector1(1.0f), Vector1(0.0f), crossfadeSpeed())
{
    insetBackScene_ = makeScene();
    crossfadeScene_ = makeScene();
    maskScene_ = makeScene();
    if (location_.isCrossfade())
    {
        createCrossfadeQuad();
        showCurrentCrossfadePicture();
    }
    maskQuad_ = &addQuad(*maskScene_, "");
    maskQuad_->getMaterialInst()->setMaterial(*MaterialMan::instance()->loadResource(maskMaterial));

    insetRootContainer_ = new SceneNode(*insetBackScene_, CrcString("inset_back_container"));
    insetBackScene_->getWorld().attachChild(*insetRootContainer_);
    // Needs the container attached just above. From here on insetBackNode_ is not null, which
    // ActivateSection relies on when it enables or disables the node.
    loadInsetBackScene(defaultInsetBackScene);

    // Posted instead of switched here, because the default effect below Render has not been
    // entered yet and the reaction needs a current effect to switch from. Type 0 is that default,
    // so there is nothing to restore for it.
    if (const std::uint32_t effect = location_.getModel().getScreenEffect(); effect != 0)
        postEvent(LocationEvents::SwitchScreenEffect(int(effect)));
}

Render::~Render() = default;

void Render::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<Render, FsmEvents::Update, FsmEvents::RenderToTexture, FsmEvents::Render, FsmEvents::MouseEvent,
                       FsmEvents::KeyboardEvent, FsmEvents::UpdateCursor, FsmEvents::UpdateCursorTooltip,
                       LocationEvents::RenderToTexture, LocationEvents::ActivateSection, LocationEvents::InsetIn,
                       LocationEvents::InsetOut, LocationEvents::SwitchScreenEffect, LocationEvents::RestartCrossfade>(
        desc);
}

float Render::crossfadeSpeed() const
{
    return fadeSpeed(location_.getLocationsConfig().crossfadeTime);
}

// The opacity starts at 1 even in a location without a crossfade, where Update never moves it, so
// the location has to be asked as well. Otherwise input would stay swallowed.
bool Render::isCrossfading() const
{
    return location_.isCrossfade() && !crossfadeOpacity_.isFinished(0.0f);
}

void Render::createCrossfadeQuad()
{
    crossfadeQuad_ = &addQuad(*crossfadeScene_, "crossfade_source");
}

void Render::showCurrentCrossfadePicture()
{
    crossfadeQuad_->setTexture(location_.getGame().getCurrentCrossfadeRTT().createInst().get());
}

void Render::loadInsetBackScene(const std::string& file)
{
    ORB_CHECK(insetRootContainer_ && "insetRootContainer_");
    if (!insetRootContainer_)
        return;
    // Noted before the load is tried, so InsetIn does not read a broken file again each time the
    // same name is asked for.
    insetBackFile_ = file;
    // The new frame takes over the enabled state of the old one, so a change of file neither shows
    // nor hides it.
    const bool enabled = insetBackNode_ && insetBackNode_->isEnabled();
    for (SceneNode& child : insetRootContainer_->getChildren())
        child.markForDestruction();
    // The old node hangs below the children just marked, so the pointer must not outlive them.
    insetBackNode_ = nullptr;

    if (!file.empty())
    {
        // A missing or broken file leaves the inset without a frame, not the game without a location.
        try
        {
            // The file is read into a scene of its own, and only a complete result is cloned into
            // the inset scene. A load that throws therefore leaves nothing half built in the
            // container. The clone is needed because this scene dies at the end of the block.
            Scene2d loaded("", sceneWidth, sceneHeight);
            Helpers::loadSceneFromXml(loaded, file);
            SceneNode* copy = loaded.getWorld().clone(*insetBackScene_);
            insetRootContainer_->attachChild(*copy);
            insetBackNode_ = copy->findNode(CrcString("inset_back"));
        }
        catch (const TiXmlExt::Exception&)
        {
            ORB_LOG_ERROR("Render: can't load the inset back scene \"%s\"", file.c_str());
        }
    }
    if (!insetBackNode_)
    {
        insetBackNode_ = new SceneNode(*insetBackScene_, CrcString("inset_back"));
        insetRootContainer_->attachChild(*insetBackNode_);
    }
    insetBackNode_->setEnabled(enabled);
}

// The mask's place comes from the section's rectangle, but its size and texture come from the
// stencil description.
void Render::readInsetMask(const Gamecore::Section& section)
{
    const std::optional<InsetStencil> stencil = InsetStencil::load(section.getInsetGuiPath());
    if (!stencil)
        return;
    const auto& inset = section.getRect();
    maskQuad_->setPosition(Vector3(float(inset.left), float(inset.top), 0.0f));
    maskQuad_->setSize(float(stencil->width), float(stencil->height));
    maskQuad_->setTexture(TextureMan::instance()->loadResource(stencil->texturePath.c_str())->createInst().get());
}

void Render::renderScene(Scene2d& scene)
{
    if (SceneCamera* camera = scene.getCamera())
        camera->render(1.0f);
}

bool Render::drawsThroughEffect() const
{
    return screenEffect_ && screenEffect_->getType() != 0;
}

Texture& Render::renderMainToTexture()
{
    Texture& view = gameplay_.getLocationEffectTexture();
    const TextureCore* core = view.getCore();
    TextureFrame* frame = core ? core->getFrame(0) : nullptr;
    TextureFramePlain* target = frame ? frame->asPlain() : nullptr;
    ORB_CHECK(target);
    // Without a plain first frame nothing is drawn, and the caller gets the texture with whatever
    // it held before.
    if (!target)
        return view;
    const ScopedRenderTarget into(*target);
    // Colour too: without a section nothing is drawn over the last picture.
    RenderSystem::instance()->clear(clearColour | clearDepth, 0, 1.0f, std::nullopt);
    renderMain();
    return view;
}

// With no active section contentMode_ is empty and equals none of the modes, so only the crossfade
// layer is drawn.
void Render::renderMain()
{
    if (contentMode_ == Gamecore::Section::CM_Location)
        getFsm().processEvent(LocationEvents::RenderMainExplore());
    else if (contentMode_ == Gamecore::Section::CM_FullScreen)
        getFsm().processEvent(LocationEvents::RenderFrontExplore());
    else if (contentMode_ == Gamecore::Section::CM_Inset)
    {
        RenderSystemDX& renderSystem = *RenderSystemDX::instance();
        getFsm().processEvent(LocationEvents::RenderMainExplore());
        renderScene(*insetBackScene_);
        // No colour or depth flag is given, so only the stencil is reset, to 0. The main view and
        // the frame already drawn stay.
        renderSystem.clear(0, 0, 1.0f, 0u);
        renderSystem.setStencilWriteState();
        // With the alpha test on, only those parts of the mask that pass it mark the stencil, so
        // the inset takes the shape of the mask's picture and not of its quad.
        renderSystem.setAlphaTestState();
        renderScene(*maskScene_);
        renderSystem.setAlphaTestOffState();
        renderSystem.setStencilTestState();
        // The stencil test must be on by now, since it is what limits the front view to the marked
        // shape.
        getFsm().processEvent(LocationEvents::RenderFrontExplore());
        // The crossfade quad drawn next has to cover the whole screen, so neither the stencil test
        // nor a viewport changed by the front view may stay in force.
        renderSystem.setStencilOffState();
        renderSystem.setViewport(0, 0, sceneWidth, sceneHeight);
    }
    renderScene(*crossfadeScene_);
}

Fini::Result Render::react(const FsmEvents::Update& event)
{
    if (location_.isCrossfade())
    {
        crossfadeOpacity_.update(event.dt);
        if (crossfadeQuad_)
        {
            crossfadeQuad_->setAlphaBase(crossfadeOpacity_.current_.x);
            if (crossfadeOpacity_.isFinished(0.0f))
            {
                // The pointer is dropped together with the mark, so no later update touches a quad
                // that is about to go. RestartCrossfade sees the null and makes a new one.
                crossfadeQuad_->markForDestruction();
                crossfadeQuad_ = nullptr;
            }
        }
    }
    insetBackScene_->update(event.dt);
    crossfadeScene_->update(event.dt);
    maskScene_->update(event.dt);
    return Fini::Result::unhandled();
}

Fini::Result Render::react(const FsmEvents::RenderToTexture&)
{
    // The argument is evaluated first, so the effect's pass gets the view already drawn for this
    // frame.
    if (drawsThroughEffect())
        screenEffect_->renderToTexture(renderMainToTexture());
    return Fini::Result::unhandled();
}

Fini::Result Render::react(const FsmEvents::Render&)
{
    // The view is not drawn again here; the effect reads the texture that RenderToTexture filled.
    if (drawsThroughEffect())
        screenEffect_->render(gameplay_.getLocationEffectTexture());
    else
        renderMain();
    return Fini::Result::unhandled();
}

Fini::Result Render::react(const FsmEvents::MouseEvent&)
{
    return isCrossfading() ? Fini::Result::handled() : Fini::Result::unhandled();
}

Fini::Result Render::react(const FsmEvents::KeyboardEvent&)
{
    return isCrossfading() ? Fini::Result::handled() : Fini::Result::unhandled();
}

Fini::Result Render::react(const FsmEvents::UpdateCursor& event)
{
    if (!isCrossfading())
        return Fini::Result::unhandled();
    *event.cursor = CrcString("idle");
    return Fini::Result::handled();
}

Fini::Result Render::react(const FsmEvents::UpdateCursorTooltip& event)
{
    if (!isCrossfading())
        return Fini::Result::unhandled();
    event.tooltip->reset();
    *event.text = crossfadeTooltip;
    return Fini::Result::handled();
}

// Captures the location's picture for a crossfade. The swap comes first, so the picture goes into
// the target that is current afterwards, the one showCurrentCrossfadePicture reads.
Fini::Result Render::react(const LocationEvents::RenderToTexture&)
{
    GameBase& game = location_.getGame();
    game.swapCrossfadeRTT();
    TextureFramePlain* capture = game.getCurrentCrossfadeRTTFrame().asPlain();
    if (!capture)
        return Fini::Result::handled();
    const ScopedRenderTarget into(*capture);
    RenderSystem::instance()->clear(clearColour | clearDepth, 0, 1.0f, std::nullopt);
    if (drawsThroughEffect())
        screenEffect_->render(gameplay_.getLocationEffectTexture());
    else
        renderMain();
    // renderMain does not draw this frame, so it has to be asked for separately to be part of the
    // captured picture.
    getFsm().processEvent(LocationEvents::RenderInsetFrame());
    return Fini::Result::handled();
}

// Without a section the mode is emptied but the frame node keeps its enabled state. That does not
// show, because renderMain draws the frame's scene only in the inset mode.
Fini::Result Render::react(const LocationEvents::ActivateSection& event)
{
    if (event.section && !event.section->getInsetGuiPath().empty())
        readInsetMask(*event.section);
    ORB_CHECK(screenEffect_ && "screenEffect_");
    if (event.section)
    {
        contentMode_ = event.section->getContentMode();
        insetBackNode_->setEnabled(contentMode_ == Gamecore::Section::CM_Inset);
    }
    else
        contentMode_.reset();
    return Fini::Result::unhandled();
}

Fini::Result Render::react(const LocationEvents::InsetIn& event)
{
    ORB_CHECK(location_.getCurrentSection() && "section");
    const std::string file = event.insetBackScenePath.value_or(defaultInsetBackScene);
    // Compares with the last name asked for, so reopening an inset with the same frame does not
    // load it again.
    if (file != insetBackFile_)
        loadInsetBackScene(file);
    // There is no opening animation to wait for, so the end of the opening is announced at once.
    postEvent(LocationEvents::InsetInFinished());
    postEvent(FsmEvents::Callbacks::InsetOpening());
    return Fini::Result::unhandled();
}

// The closing callback is posted before the finished event, and the request to destroy the frame
// comes last.
Fini::Result Render::react(const LocationEvents::InsetOut&)
{
    postEvent(FsmEvents::Callbacks::InsetClosing());
    postEvent(LocationEvents::InsetOutFinished());
    postEvent(LocationEvents::DestroyInsetFrame());
    return Fini::Result::unhandled();
}

Fini::Result Render::react(const LocationEvents::SwitchScreenEffect& event)
{
    ORB_CHECK(screenEffect_ && "screenEffect_");
    if (!screenEffect_)
        return Fini::Result::unhandled();
    return ScreenEffectSwitcher::instance().transit(*screenEffect_, event.effectType, event.parameters);
}

// In the middle of a fade the existing quad is used again with the new picture. After a finished
// fade the pointer is null and a new quad is made.
Fini::Result Render::react(const LocationEvents::RestartCrossfade&)
{
    crossfadeOpacity_.init(Vector1(1.0f), Vector1(0.0f), crossfadeSpeed());
    if (!crossfadeQuad_ || crossfadeQuad_->isMarkedForDestruction())
        createCrossfadeQuad();
    showCurrentCrossfadePicture();
    return Fini::Result::unhandled();
}
}
