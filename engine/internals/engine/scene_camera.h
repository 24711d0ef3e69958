#pragma once

#include "engine/internals/engine/scene_node.h"

class SceneCameraPerspective;
class View;

// A node that a scene is seen from; its view holds the matrices and draws.
class SceneCamera : public SceneNode
{
public:
    SceneCamera(Scene& scene, const CrcString& name, float nearPlane, float farPlane, bool depthSort);
    // For reading from a record.
    explicit SceneCamera(Scene& scene);
    SceneCamera(const SceneCamera& source, Scene& scene, bool depthSort);
    ~SceneCamera() override;

    int getType() const override { return SNT_Camera; }
    void serialize(SerializeArchive& arc) override;

    virtual void updateView(float aspect) = 0;
    // Brings the scene up to date, updates the view and draws into the
    // current render target, every renderable's opacity multiplied by
    // opacity (0 to 1).
    virtual void render(float aspect, float opacity = 1.0f);
    // render's steps before the drawing: the scene brought up to date for a
    // draw at opacity, which stays the scene's draw opacity until the caller
    // sets it back to 1, and the view updated.
    void prepareView(float aspect, float opacity);
    virtual SceneCameraPerspective* asPerspective() { return nullptr; }

    View& getView() const { return *view_; }
    float getNearPlane() const { return nearPlane_; }
    float getFarPlane() const { return farPlane_; }
    bool isDepthSorted() const { return depthSort_; }

private:
    View* view_;
    float nearPlane_;
    float farPlane_;
    bool depthSort_;
};
