/*
 * Puts one picture on the whole screen through a named material, by means of a private 2-D scene
 * that holds a single quad. The constructor builds the scene, hangs the quad under its world and
 * waits for the material; update then moves the scene's time on, and draw gives the quad the
 * picture if it is a new one and renders through the scene's camera.
 */
#include "game/src/fsm/location/screen_picture.h"

#include "game/src/fsm/layout_loading.h"
#include "game/src/fsm/location/render.h"

#include "engine/internals/engine/material_inst.h"
#include "engine/internals/engine/material_man.h"
#include "engine/internals/engine/scene2d.h"
#include "engine/internals/engine/scene_camera.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/externals/rs/resource_system.h"

namespace FsmStates::LocationStates
{
boost::intrusive_ptr<Material> loadScreenMaterialAtOnce(const char* name)
{
    MaterialMan& materials = *MaterialMan::instance();
    const bool async = materials.isAsyncLoading();
    // The switch belongs to the shared manager, so its earlier value is read first and put back
    // after the load. A caller that had already turned async loading off finds it still off.
    materials.setAsyncLoading(false);
    boost::intrusive_ptr<Material> material =
        loadAtOnce([&] { return materials.loadResource(name); }, Rs::ResourceSystem::instance().getThreadGroups());
    materials.setAsyncLoading(async);
    return material;
}

ScreenPicture::ScreenPicture(const char* sceneName, const char* material)
    : scene_(std::make_unique<Scene2d>(sceneName, Render::sceneWidth, Render::sceneHeight)),
      quad_(new SceneObject2d(*scene_, CrcString(quadName)))
{
    scene_->getWorld().attachChild(*quad_);
    // The whole screen, whatever the picture's size.
    quad_->setSize(float(Render::sceneWidth), float(Render::sceneHeight));
    quad_->getMaterialInst()->setMaterial(*loadScreenMaterialAtOnce(material));
}

ScreenPicture::~ScreenPicture() = default;

void ScreenPicture::update(float dt)
{
    scene_->update(dt);
}

void ScreenPicture::draw(Texture& picture)
{
    // hasTexture is asked first because getTexture is dereferenced right after it. Pictures are
    // compared by address, so new contents in the same texture keep the old instance.
    if (!quad_->hasTexture() || &quad_->getTexture()->getTextureResource() != &picture)
    {
        quad_->setTexture(picture.createInst().get());
        scene_->forceRefresh();
    }
    // A scene without a camera draws nothing.
    if (SceneCamera* camera = scene_->getCamera())
        camera->render(1.0f);
}
}
