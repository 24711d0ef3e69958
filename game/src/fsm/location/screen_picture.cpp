#include "fsm/location/screen_picture.h"

#include "fsm/location/render.h"

#include "engine/material_inst.h"
#include "engine/material_man.h"
#include "engine/scene2d.h"
#include "engine/scene_camera.h"
#include "engine/scene_object2d.h"
#include "engine/texture.h"
#include "engine/texture_inst.h"

namespace FsmStates::LocationStates
{
ScreenPicture::ScreenPicture(const char* sceneName, const char* material)
    : scene_(std::make_unique<Scene2d>(sceneName, Render::sceneWidth, Render::sceneHeight)),
      quad_(new SceneObject2d(*scene_, CrcString(quadName)))
{
    scene_->getWorld().attachChild(*quad_);
    // The whole screen, whatever the picture's size.
    quad_->setSize(float(Render::sceneWidth), float(Render::sceneHeight));
    quad_->getMaterialInst()->setMaterial(*MaterialMan::instance()->loadResource(material));
}

ScreenPicture::~ScreenPicture() = default;

void ScreenPicture::update(float dt)
{
    scene_->update(dt);
}

void ScreenPicture::draw(Texture& picture)
{
    if (!quad_->hasTexture() || &quad_->getTexture()->getTextureResource() != &picture)
    {
        quad_->setTexture(picture.createInst().get());
        scene_->forceRefresh();
    }
    if (SceneCamera* camera = scene_->getCamera())
        camera->render(1.0f);
}
}
