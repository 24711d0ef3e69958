/*
 * Checks how orthographic and perspective cameras turn position, size, field of view and aspect
 * into view and projection matrices. The tests set up a scene and a camera, drive it through
 * update, refresh or updateView calls, then either push points through the combined matrix or
 * compare single matrix entries. Log messages go to a shared capture that outlives a single test,
 * so the fixture empties it first. Cameras that a test creates without attaching them to the world
 * are deleted by that test.
 */
#include "engine/internals/engine/scene.h"
#include "engine/internals/engine/scene_camera_ortho.h"
#include "engine/internals/engine/scene_camera_perspective.h"
#include "engine/internals/engine/scene_ortho.h"
#include "engine/internals/engine/view.h"
#include "engine/internals/logger/testing/log_capture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A world point through view and projection, divided by w.
Vector3 project(const View& view, const Vector3& p)
{
    // Points are row vectors here: x, y and z scale rows 0 to 2, and row 3 holds the translation.
    const Matrix44& m = view.getViewProjectionMatrix();
    const float x = p.x * m(0, 0) + p.y * m(1, 0) + p.z * m(2, 0) + m(3, 0);
    const float y = p.x * m(0, 1) + p.y * m(1, 1) + p.z * m(2, 1) + m(3, 1);
    const float z = p.x * m(0, 2) + p.y * m(1, 2) + p.z * m(2, 2) + m(3, 2);
    const float w = p.x * m(0, 3) + p.y * m(1, 3) + p.z * m(2, 3) + m(3, 3);
    // The caller must pick a point whose w is not zero, since the division has no guard.
    return {x / w, y / w, z / w};
}

class CameraTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so message counts start from zero every time.
    CameraTest() { LogCapture::instance().clear(); }
};

TEST_F(CameraTest, OrthoSceneMapsLogicalPixelsOntoTheTarget)
{
    SceneOrtho scene("2d");
    scene.adjustCamera(1024.0f, 768.0f);
    SceneCameraOrtho& camera = *scene.getOrthoCamera();
    // The camera sits at half the target size, 1024 / 2 = 512 and 768 / 2 = 384, which puts
    // logical pixel (0, 0) in a corner instead of the centre.
    EXPECT_EQ(camera.getPosition(), (Vector3{512.0f, 384.0f, -499.5f}));

    scene.update(0.0f);
    camera.updateView(1.0f);
    const View& view = camera.getView();
    EXPECT_TRUE(view.isOrthographic());
    EXPECT_TRUE(view.isDepthSorted());

    const Vector3 centre = project(view, {512.0f, 384.0f, 0.0f});
    EXPECT_NEAR(centre.x, 0.0f, 1e-6f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-6f);
    // Top-left pixel at the top-left of clip space; y grows downward.
    const Vector3 topLeft = project(view, {0.0f, 0.0f, 0.0f});
    EXPECT_NEAR(topLeft.x, -1.0f, 1e-6f);
    EXPECT_NEAR(topLeft.y, 1.0f, 1e-6f);
    // Row 700 lies below the middle row 384, so its clip y is (384 - 700) / 384, about -0.82.
    EXPECT_LT(project(view, {512.0f, 700.0f, 0.0f}).y, 0.0f);
    // Visible depth runs from z -498.5 to 500.5.
    EXPECT_NEAR(project(view, {0.0f, 0.0f, -498.5f}).z, 0.0f, 1e-5f);
    // Depth 0 is 1 unit in front of the camera at z -499.5, and depth 1 is 1000 units in front of
    // it.
    EXPECT_NEAR(project(view, {0.0f, 0.0f, 500.5f}).z, 1.0f, 1e-5f);
}

TEST_F(CameraTest, OrthoSizeModesFollowTheAspect)
{
    // With aspect 2, the second case keeps the width and derives the height, 1024 / 2 = 512. The
    // third keeps the height and derives the width, 768 * 2 = 1536.
    const struct
    {
        int mode;
        float width;
        float height;
        float aspect;
        float expectedWidth;
        float expectedHeight;
    } cases[] = {
        {SceneCameraOrtho::SM_AsSet, 1024.0f, 768.0f, 2.0f, 1024.0f, 768.0f},
        {SceneCameraOrtho::SM_HeightFromAspect, 1024.0f, 768.0f, 2.0f, 1024.0f, 512.0f},
        {SceneCameraOrtho::SM_WidthFromAspect, 1024.0f, 768.0f, 2.0f, 1536.0f, 768.0f},
    };
    Scene scene("s");
    for (const auto& c : cases)
    {
        SceneCameraOrtho* camera = scene.createCameraOrtho("cam", c.width, c.height, 1.0f, 10.0f, c.mode);
        camera->refresh();
        camera->updateView(c.aspect);
        const Matrix44& projection = camera->getView().getProjectionMatrix();
        // An orthographic projection maps the full width onto the clip range -1 to 1, hence 2 /
        // width on the diagonal, and likewise for the height.
        EXPECT_FLOAT_EQ(projection(0, 0), 2.0f / c.expectedWidth) << "mode " << c.mode;
        EXPECT_FLOAT_EQ(projection(1, 1), 2.0f / c.expectedHeight) << "mode " << c.mode;
        delete camera;
    }
}

TEST_F(CameraTest, PerspectiveModeOneDividesTheFieldOfViewByTheAspect)
{
    Scene scene("s");
    SceneCameraPerspective* camera = scene.createCameraPerspective("cam", 60.0f, 1.0f, 100.0f);
    camera->setSizeMode(SceneCameraPerspective::SM_FovByAspect);
    camera->refresh();
    camera->updateView(1.5f);
    // The 60 degree field of view divided by aspect 1.5 gives 40 degrees. The factor converts to
    // radians, and the half angle of 20 degrees gives a scale of about 2.75.
    const float t = std::tan(40.0f * 0.017453292f / 2.0f);
    EXPECT_NEAR(camera->getView().getProjectionMatrix()(0, 0), 1.0f / t, 1e-4f);
    EXPECT_FLOAT_EQ(camera->getLastAspect(), 1.5f);
    EXPECT_FALSE(camera->getView().isDepthSorted());

    // Mode 7 matches no known size mode. The update must then leave the projection alone and log
    // exactly one message.
    camera->setSizeMode(7);
    // Held by value, because a reference could follow the camera's own matrix and make the
    // comparison below pass trivially.
    const Matrix44 before = camera->getView().getProjectionMatrix();
    camera->updateView(2.0f);
    EXPECT_EQ(camera->getView().getProjectionMatrix(), before);
    EXPECT_EQ(LogCapture::instance().count("debug check (noentry)"), 1u);
    delete camera;
}

TEST_F(CameraTest, PerspectiveViewFollowsTheNodeOnRefresh)
{
    Scene scene("s");
    SceneCameraPerspective* camera = scene.createCameraPerspective("cam", 60.0f, 1.0f, 100.0f);
    // Once the camera is in the world, scene.update alone has to bring its view up to date; this
    // test makes no refresh or updateView call.
    scene.getWorld().attachChild(*camera);
    camera->setPosition({0.0f, 0.0f, -10.0f});
    scene.update(0.0f);
    // A point straight ahead lands in the centre, ten units deep.
    const Vector3 ahead = project(camera->getView(), {0.0f, 0.0f, 0.0f});
    EXPECT_NEAR(ahead.x, 0.0f, 1e-6f);
    EXPECT_NEAR(ahead.y, 0.0f, 1e-6f);
    EXPECT_EQ(camera->getView().getCameraPosition(), (Vector3{0.0f, 0.0f, -10.0f}));
}

TEST_F(CameraTest, CopiesKeepTheirSettingsAndTheirClassDepthSortFlag)
{
    Scene scene("s");
    SceneCameraOrtho* ortho = scene.createCameraOrtho("o", 300.0f, 200.0f, 1.0f, 50.0f, 1);
    ortho->setYFlip(true);
    SceneCameraPerspective* perspective = scene.createCameraPerspective("p", 45.0f, 0.5f, 80.0f);
    perspective->setSizeMode(1);
    // Gives the last aspect a recognisable value, so the check on the copy shows that it was
    // carried over.
    perspective->updateView(1.25f);

    Scene target("t");
    auto* orthoCopy = static_cast<SceneCameraOrtho*>(ortho->clone(target));
    auto* perspectiveCopy = static_cast<SceneCameraPerspective*>(perspective->clone(target));
    EXPECT_FLOAT_EQ(orthoCopy->getWidth(), 300.0f);
    EXPECT_FLOAT_EQ(orthoCopy->getHeight(), 200.0f);
    EXPECT_TRUE(orthoCopy->getYFlip());
    EXPECT_EQ(orthoCopy->getSizeMode(), 1);
    EXPECT_TRUE(orthoCopy->isDepthSorted());
    EXPECT_FLOAT_EQ(perspectiveCopy->getFov(), 45.0f);
    EXPECT_EQ(perspectiveCopy->getSizeMode(), 1);
    EXPECT_FLOAT_EQ(perspectiveCopy->getLastAspect(), 1.25f);
    EXPECT_FALSE(perspectiveCopy->isDepthSorted());
    // The copied view must refer to the copied camera. If it still pointed at the source camera,
    // this would yield the first scene.
    EXPECT_EQ(&perspectiveCopy->getView().getCamera()->getScene(), &target);
    // None of the four cameras was attached to a world, so they are freed here while both scenes
    // still exist.
    for (SceneNode* node : {static_cast<SceneNode*>(ortho), static_cast<SceneNode*>(perspective),
                            static_cast<SceneNode*>(orthoCopy), static_cast<SceneNode*>(perspectiveCopy)})
        delete node;
}
} // namespace
