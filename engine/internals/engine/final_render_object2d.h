#pragma once

#include "engine/internals/engine/final_render_object.h"
#include "engine/internals/engine/scene2d.h"

class SceneObject2d;

// The full-screen picture as the 2D object "final_object", alone in a 2D
// scene of the window's logical size.
class FinalRenderObject2d : public FinalRenderObject
{
public:
    FinalRenderObject2d(uint32_t logicalWidth, uint32_t logicalHeight, Texture& texture, const Vector3& position);

    // Makes windows show their full-screen picture this way; called at
    // start-up, before the first window is created.
    static void install();

    void update(float dt) override;
    void render() override;
    const Vector3& getPosition() const override;
    void place(const Vector3& position, float width, float height) override;

    SceneObject2d& getObject() const { return *object_; }

private:
    Scene2d scene_;
    SceneObject2d* object_; // owned by scene_
};
