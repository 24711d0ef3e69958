/*
 * Sets up a perspective view from a node's world matrix, its near and far planes and a field of
 * view. The caller supplies the aspect through updateView, which remembers it so that refresh can
 * rebuild the view on its own. Loading builds an empty camera, fills it from the archive and then
 * runs its creation hook.
 */
#include "engine/internals/engine/scene_camera_perspective.h"

#include "engine/internals/engine/view.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/serialize_archive.h"

#include <memory>

SceneCameraPerspective::SceneCameraPerspective(Scene& scene, const CrcString& name, float fovDegrees, float nearPlane,
                                               float farPlane)
    : SceneCamera(scene, name, nearPlane, farPlane, false), fovDegrees_(fovDegrees)
{
}

SceneCameraPerspective::SceneCameraPerspective(const SceneCameraPerspective& source, Scene& scene)
    : SceneCamera(source, scene, false), fovDegrees_(source.fovDegrees_), sizeMode_(source.sizeMode_),
      lastAspect_(source.lastAspect_)
{
}

SceneCameraPerspective::SceneCameraPerspective(Scene& scene) : SceneCamera(scene), fovDegrees_(0.0f) {}

SceneCameraPerspective* SceneCameraPerspective::create(SerializeArchive& arc, Scene& scene)
{
    ORB_CHECK(arc.isLoading());
    // A damaged record throws: the half-read camera goes with it.
    std::unique_ptr<SceneCameraPerspective> camera(new SceneCameraPerspective(scene));
    arc % static_cast<Serializable&>(*camera);
    camera->onCreated();
    return camera.release();
}

void SceneCameraPerspective::serialize(SerializeArchive& arc)
{
    // The base record comes first in both directions. This order is the stored format, and the
    // last aspect is not part of it.
    SceneCamera::serialize(arc);
    arc % fovDegrees_ % sizeMode_;
}

void SceneCameraPerspective::refresh()
{
    // The base goes first because updateView reads the world matrix.
    SceneCamera::refresh();
    updateView(lastAspect_);
}

void SceneCameraPerspective::updateView(float aspect)
{
    // SM_FovByAspect divides the angle by the aspect, which must not be zero: 90 degrees at aspect
    // 1.5 passes 60, where SM_FovAsSet passes 90.
    if (sizeMode_ == SM_FovAsSet)
        getView().setPerspective(getWorldMatrix(), isDepthSorted(), fovDegrees_, aspect, getNearPlane(), getFarPlane());
    else if (sizeMode_ == SM_FovByAspect)
        getView().setPerspective(getWorldMatrix(), isDepthSorted(), fovDegrees_ / aspect, aspect, getNearPlane(),
                                 getFarPlane());
    else
        ORB_NOENTRY();
    lastAspect_ = aspect;
}
