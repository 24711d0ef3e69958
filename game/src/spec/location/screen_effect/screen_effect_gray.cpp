/*
 * Draws the location's view grayed and, on Play, a splash of two animated quads over copies of
 * that view. renderToTexture puts the view on two picture quads and, during a splash, draws each
 * of them into its own render target; render then draws either the splash quads or the grayed
 * picture, so it relies on renderToTexture having run first. All passes draw the same Scene2d and
 * differ in what show() leaves visible. Play and Reset drive the animation set whose playing state
 * picks the branch.
 */
#include "game/src/spec/location/screen_effect/screen_effect_gray.h"

#include "game/src/fsm/fsm_transiter.h"
#include "game/src/fsm/location/screen_effect_switcher.h"
#include "game/src/fsm/location/screen_picture.h"

#include "engine/internals/engine/animation_set_man.h"
#include "engine/internals/engine/material_inst.h"
#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/scoped_render_target.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_core.h"
#include "engine/internals/engine/texture_frame_plain.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_man.h"
#include "fini/reaction.h"
#include "fini/state_registration.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/physfs_ext.h"

#include <cstdio>

namespace FsmStates::LocationStates
{
namespace
{
const Fini::StateRegistration<ScreenEffectGray> screenEffectGrayRegistration;
// The constant exists to run this call during static initialization, which files a transiter to
// this state under the effect type.
const bool screenEffectGrayRegistered = ScreenEffectSwitcher::instance().registerEffect(
    ScreenEffectGray::effectType, std::make_unique<FsmTransiterTyped<ScreenEffectGray>>());

constexpr unsigned grayPassClearFlags = 2;
constexpr float grayFullOpacity = 1.0f;
constexpr float grayEffectWidth = float(Render::sceneWidth);
constexpr float grayEffectHeight = float(Render::sceneHeight);

// Kept by the texture manager, which goes while the device still exists, and
// shared by every entry into the effect.
Texture& splashTexture(const char* name)
{
    return TextureMan::instance()->keptPlainTexture(name, TF_X8R8G8B8);
}

// Compares the underlying texture, not the instance, because each setTexture here is given a fresh
// instance. A quad with no texture yet answers false before getTexture is used.
bool quadShowsPicture(const SceneObject2d& quad, const Texture& picture)
{
    return quad.hasTexture() && &quad.getTexture()->getTextureResource() == &picture;
}
}

Texture& ScreenEffectGray::grayscaleTexture()
{
    return splashTexture(grayscaleTarget);
}

Texture& ScreenEffectGray::coloredTexture()
{
    return splashTexture(coloredTarget);
}

ScreenEffectGray::ScreenEffectGray()
    : StateImpl(effectType), scene_(std::make_unique<Scene2d>("", Render::sceneWidth, Render::sceneHeight))
{
    SceneNode& root = scene_->getWorld();
    grayQuad_ = &createQuad(root);
    plainQuad_ = &createQuad(root);
    // Parent of both animation targets, so it must exist before createAnimTarget runs; show() then
    // switches the pair with one call.
    splashNode_ = new SceneNode(*scene_, CrcString(""));
    root.attachChild(*splashNode_);
    pictureQuads_ = {grayQuad_, plainQuad_};
    // At once: drawn through a material still loading, the first frame would be black.
    grayQuad_->getMaterialInst()->setMaterial(*loadScreenMaterialAtOnce(grayMaterial));
    animTargetGrayscale_ = &createAnimTarget("back_grayscale", grayscaleTexture());
    animTargetColored_ = &createAnimTarget("back_colored", coloredTexture());
    // Needs both targets made. splashIndex_ already holds the default from its member initializer,
    // so a Play that gives no number finds its sets attached.
    attachAnimsets(splashIndex_);
}

// Defaulted here, where Scene2d is a complete type; the header only forward-declares it, and the
// unique_ptr needs the full type to delete it.
ScreenEffectGray::~ScreenEffectGray() = default;

void ScreenEffectGray::declare(Fini::StateDesc& desc)
{
    Fini::addReactions<ScreenEffectGray, ScreenEffectGrayEvents::Play, ScreenEffectGrayEvents::Reset>(desc);
}

SceneObject2d& ScreenEffectGray::createQuad(SceneNode& parent)
{
    auto* quad = new SceneObject2d(*scene_, CrcString(""));
    parent.attachChild(*quad);
    quad->setSize(grayEffectWidth, grayEffectHeight);
    return *quad;
}

SceneObject2d& ScreenEffectGray::createAnimTarget(const char* name, Texture& texture)
{
    auto* target = new SceneObject2d(*scene_, CrcString(name));
    splashNode_->attachChild(*target);
    target->setSize(grayEffectWidth, grayEffectHeight);
    target->getMaterialInst()->setMaterial(*loadScreenMaterialAtOnce(splashMaterial));
    target->setTexture(texture.createInst().get());
    // Centred, so that a scale grows and shrinks the picture about the middle.
    target->setPivot(Vector2(grayEffectWidth / 2.0f, grayEffectHeight / 2.0f));
    target->setPosition(Vector3(grayEffectWidth / 2.0f, grayEffectHeight / 2.0f, 0.0f));
    return *target;
}

void ScreenEffectGray::attachAnimsets(int splash)
{
    const LoggerPrefix prefix("%s::attachAnimsets()", className);
    attachAnimset(*animTargetGrayscale_, grayscaleAnimset, splash);
    attachAnimset(*animTargetColored_, coloredAnimset, splash);
}

void ScreenEffectGray::attachAnimset(SceneObject2d& target, const char* pattern, int splash)
{
    SceneNode::Controller& controller = target.getAnimationController();
    // The old set goes first because old and new share one name. If the load below fails, the
    // target is left with no set.
    if (SceneNode::AnimationEntry* old = target.findAnimationSetEntry(CrcString(splashSet)))
        controller.removeAnimationSet(&old->instance->getSet());

    char path[96];
    // Splash 3 with the grayscale pattern gives "hud/gray_splash/03/grayscale.animset".
    std::snprintf(path, sizeof path, pattern, splash);
    std::size_t size = 0;
    const std::unique_ptr<std::uint8_t[]> bytes = PhysFsExt::bufferFromFile(path, size);
    // An unreadable file yields null bytes and so a null set, ending in the same error as a failed
    // parse.
    const AnimationSetMan::SetPtr set =
        bytes ? AnimationSetMan::loadAnimationSetXml(splashSet, reinterpret_cast<const char*>(bytes.get()), size)
              : nullptr;
    if (!set)
    {
        ORB_LOG_ERROR("Failed to load animset '%s'", path);
        return;
    }
    controller.addAnimationSet(set->createInst(target, nullptr), 1.0f);
}

bool ScreenEffectGray::isSplashPlaying() const
{
    return scene_->getWorld().isAnimationSetPlaying(CrcString(splashSet));
}

void ScreenEffectGray::show(bool gray, bool plain, bool splash)
{
    grayQuad_->setVisible(gray);
    plainQuad_->setVisible(plain);
    splashNode_->setEnabled(splash);
}

void ScreenEffectGray::update(float dt)
{
    // Everything is shown while the scene advances, whatever the last draw left hidden; each later
    // pass makes its own choice before drawing.
    show(true, true, true);
    scene_->update(dt);
}

void ScreenEffectGray::drawScene()
{
    if (SceneCamera* camera = scene_->getCamera())
        camera->render(1.0f, grayFullOpacity);
}

void ScreenEffectGray::drawInto(Texture& target)
{
    // A target lacking a core, a frame or a plain frame ends as null here, and nothing is drawn.
    const TextureCore* core = target.getCore();
    TextureFrame* frame = core ? core->getFrame(0) : nullptr;
    TextureFramePlain* plain = frame ? frame->asPlain() : nullptr;
    ORB_CHECK(plain);
    if (!plain)
        return;
    // Lives until the function returns, so both the clear and the draw go to the target.
    const ScopedRenderTarget into(*plain);
    // The picture covers every pixel; only the depth left by the last frame goes.
    RenderSystem::instance()->clear(grayPassClearFlags, 0, 1.0f, std::nullopt);
    drawScene();
}

void ScreenEffectGray::renderToTexture(Texture& view)
{
    for (SceneObject2d* quad : pictureQuads_)
    {
        // The same view as last time keeps its instance, and the reset and update below are
        // skipped.
        if (quadShowsPicture(*quad, view))
            continue;
        quad->setTexture(view.createInst().get());
        scene_->getWorld().resetAnimAdditionsRecursive(false);
        // Done here because the quads may be drawn later in this same call, with no scene update
        // in between.
        scene_->updateDirtyRecursive(scene_->getWorld());
    }
    // Left only after the picture quads have the view, since render draws the gray one when no
    // splash plays.
    if (!isSplashPlaying())
        return;
    // One picture quad per pass, with the splash node off so that its quads are not drawn into the
    // very textures they show.
    show(true, false, false);
    drawInto(animTargetGrayscale_->getTexture()->getTextureResource());
    show(false, true, false);
    drawInto(animTargetColored_->getTexture()->getTextureResource());
}

void ScreenEffectGray::render(Texture&)
{
    if (isSplashPlaying())
        show(false, false, true);
    else
        show(true, false, false);
    drawScene();
}

Fini::Result ScreenEffectGray::react(const ScreenEffectGrayEvents::Play& event)
{
    // A missing number means the default splash, not the one played last.
    const int splash = event.splash.value_or(ScreenEffectGrayEvents::Play::defaultSplash);
    // Replaying the same splash reuses the attached sets without reading their files again.
    if (splash != splashIndex_)
    {
        attachAnimsets(splash);
        splashIndex_ = splash;
    }
    SceneNode& root = scene_->getWorld();
    // Rewound before playing, so a Play during a running splash starts it over.
    root.setAnimationSetTime(CrcString(splashSet), 0.0f);
    root.playAnimationSetRecursive(CrcString(splashSet), std::nullopt);
    return Fini::Result::handled();
}

Fini::Result ScreenEffectGray::react(const ScreenEffectGrayEvents::Reset&)
{
    SceneNode& root = scene_->getWorld();
    // Once the set is stopped, render goes back to the grayed view; the rewind leaves the set at
    // its start.
    root.stopAnimationSetRecursive(CrcString(splashSet));
    root.setAnimationSetTime(CrcString(splashSet), 0.0f);
    return Fini::Result::handled();
}
}
