/*
 * Shows a texture as one 2D object inside a small scene of its own. The constructor hangs the
 * object in the scene's world and gives it the texture; update then steps that scene and render
 * draws it through the scene's camera, if there is one. install hands RenderWnd the factory that
 * builds these objects, so it has to run before RenderWnd needs one.
 */
#include "engine/internals/engine/final_render_object2d.h"

#include "engine/internals/engine/material_inst.h"
#include "engine/internals/engine/material_man.h"
#include "engine/internals/engine/render_wnd.h"
#include "engine/internals/engine/scene_camera.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_inst.h"

FinalRenderObject2d::FinalRenderObject2d(uint32_t logicalWidth, uint32_t logicalHeight, Texture& texture,
                                         const Vector3& position)
    : scene_("", logicalWidth, logicalHeight), object_(new SceneObject2d(scene_, CrcString("final_object")))
{
    scene_.getWorld().attachChild(*object_);
    object_->setTexture(texture.createInst().get());
    // Without a material manager the object keeps whatever material it already has.
    if (MaterialMan* materials = MaterialMan::instance())
        object_->getMaterialInst()->setMaterial(*materials->loadResource("/engine/materials/general_rtt"));
    object_->setPosition(position);
    object_->setDirty();
}

void FinalRenderObject2d::install()
{
    RenderWnd::setFinalRenderObjectFactory(
        [](uint32_t logicalWidth, uint32_t logicalHeight, Texture& texture, const Vector3& position) {
            return std::make_unique<FinalRenderObject2d>(logicalWidth, logicalHeight, texture, position);
        });
}

void FinalRenderObject2d::update(float dt)
{
    scene_.update(dt);
}

void FinalRenderObject2d::render()
{
    if (SceneCamera* camera = scene_.getCamera())
        camera->render(1.0f);
}

const Vector3& FinalRenderObject2d::getPosition() const
{
    return object_->getPosition();
}

void FinalRenderObject2d::place(const Vector3& position, float width, float height)
{
    // setDirty follows both changes, so one call covers the new position and size.
    object_->setPosition(position);
    object_->setSize(width, height);
    object_->setDirty();
}
