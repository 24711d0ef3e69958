/*
 * Base of the cameras: it owns a view and brings the scene up to date before drawing. render runs
 * prepareView, draws the view and then puts the scene's draw opacity back to 1, so that the
 * opacity given applies to this draw alone.
 */
#include "engine/internals/engine/scene_camera.h"

#include "engine/internals/engine/scene.h"
#include "engine/internals/engine/view_generic.h"
#include "engine/internals/serialize/serialize_archive.h"

SceneCamera::SceneCamera(Scene& scene, const CrcString& name, float nearPlane, float farPlane, bool depthSort)
    : SceneNode(scene, name), view_(new ViewGeneric(this)), nearPlane_(nearPlane), farPlane_(farPlane),
      depthSort_(depthSort)
{
}

SceneCamera::SceneCamera(Scene& scene) : SceneCamera(scene, CrcString(""), 0.0f, 0.0f, false) {}

SceneCamera::SceneCamera(const SceneCamera& source, Scene& scene, bool depthSort)
    : SceneNode(source, scene), view_(source.view_->clone(this)), nearPlane_(source.nearPlane_),
      farPlane_(source.farPlane_), depthSort_(depthSort)
{
}

SceneCamera::~SceneCamera()
{
    delete view_;
}

void SceneCamera::serialize(SerializeArchive& arc)
{
    SceneNode::serialize(arc);
    arc % static_cast<Serializable&>(*view_) % nearPlane_ % farPlane_ % depthSort_;
}

void SceneCamera::render(float aspect, float opacity)
{
    prepareView(aspect, opacity);
    view_->render();
    getScene().setDrawOpacity(1.0f);
}

// Dirty nodes are updated before updateBeforeRenderRecursive, so that meshes are prepared from
// current node state; the view is set last, when the camera's own node is up to date too.
void SceneCamera::prepareView(float aspect, float opacity)
{
    Scene& scene = getScene();
    scene.getWorld().resetAnimAdditionsRecursive(true);
    scene.updateDirtyRecursive(scene.getWorld());
    // Read by the renderables as they prepare their meshes below; a later
    // draw at another opacity rebuilds them again.
    scene.setDrawOpacity(opacity);
    scene.updateBeforeRenderRecursive(&scene.getWorld());
    updateView(aspect);
}
