/*
 * Keeps a scene with one quad of 1024 by 768 and moves the quad's alpha between 0 and 1. A fade
 * begins with start, which makes the quad and sets the opacity's range and speed. After that,
 * update advances the opacity and copies it to the quad, and render draws the scene through its
 * camera. A change of direction goes through reverse, which reuses start and then puts the old
 * opacity back.
 */
#include "game/src/fsm/location/fade_overlay.h"

#include "engine/internals/engine/material_inst.h"
#include "engine/internals/engine/material_man.h"
#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_core.h"
#include "engine/internals/engine/texture_frame_plain.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/logger/logger.h"

#include <algorithm>

namespace FsmStates::LocationStates
{
namespace
{
constexpr std::uint32_t depthClearFlag = 2;
}

FadeOverlay::FadeOverlay(const char* sceneName, float configuredFadeInTime, float configuredFadeOutTime)
    : configuredFadeInTime_(configuredFadeInTime), configuredFadeOutTime_(configuredFadeOutTime),
      scene_(std::make_unique<Scene2d>(sceneName, 1024, 768))
{
}

FadeOverlay::~FadeOverlay() = default;

void FadeOverlay::start(bool fadeIn, std::optional<float> duration, const std::string& texture,
                        const std::optional<std::string>& material)
{
    fadeObj_ = scene_->createObject2d(CrcString(fadeIn ? "fade_in" : "fade_out"));
    scene_->getWorld().attachChild(*fadeObj_);
    fadeObj_->setTexture(TextureMan::instance()->loadResource(texture)->createInst().get());
    fadeObj_->setSize(1024.0f, 768.0f);
    materialChosen_ = material.has_value();
    if (material)
        fadeObj_->getMaterialInst()->setMaterial(*MaterialMan::instance()->loadResource(*material));

    // A duration in the request wins even when it is 0, which speedFor turns into instantSpeed. A
    // fade-in of 0.5 seconds runs from 1 to 0 at 2 per second.
    const float time = duration.value_or(fadeIn ? configuredFadeInTime_ : configuredFadeOutTime_);
    const float start = fadeIn ? 1.0f : 0.0f;
    opacity_.init(Vector1(start), Vector1(1.0f - start), speedFor(time));
    fadeObj_->setAlphaBase(start);
}

void FadeOverlay::reverse(bool fadeIn, std::optional<float> duration, const std::string& texture,
                          const std::optional<std::string>& material)
{
    // Read first, because start resets the opacity to one end of its range.
    const float reached = getOpacity();
    ORB_CHECK(fadeObj_);
    if (fadeObj_)
        fadeObj_->markForDestruction();
    start(fadeIn, duration, texture, material);
    // Only the value moves; the speed stays that of a full fade. Turning back at 0.3 with a
    // duration of 2 seconds gives 0.5 per second, so 0.6 seconds remain.
    opacity_.setValue(Vector1(reached));
    fadeObj_->setAlphaBase(reached);
}

bool FadeOverlay::update(float dt)
{
    opacity_.update(dt);
    ORB_CHECK(fadeObj_);
    if (fadeObj_)
        fadeObj_->setAlphaBase(getOpacity());
    scene_->update(dt);
    return opacity_.isFinished(0.0f);
}

bool FadeOverlay::hidesWhatIsUnder() const
{
    // A chosen material rules out a yes, as the checks below judge the texture alone.
    if (fadeObj_ == nullptr || getOpacity() < 1.0f || materialChosen_)
        return false;
    const TextureInst* texture = fadeObj_->getTexture();
    const TextureCore* core = texture != nullptr ? texture->getTextureResource().getCore() : nullptr;
    // The empty list needs its own test, because all_of is true for an empty range.
    if (core == nullptr || core->getEntries().empty())
        return false;
    return std::all_of(core->getEntries().begin(), core->getEntries().end(), [](const TextureCore::Entry& entry) {
        // A missing frame, or one that is not plain, counts as see-through.
        const TextureFramePlain* plain = entry.frame ? entry.frame->asPlain() : nullptr;
        return plain != nullptr && plain->isOpaque();
    });
}

void FadeOverlay::render() const
{
    RenderSystem::instance()->clear(depthClearFlag, 0, 1.0f, std::nullopt);
    if (SceneCamera* camera = scene_->getCamera())
        camera->render(1.0f);
}
}
