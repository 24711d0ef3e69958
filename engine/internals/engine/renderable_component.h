#pragma once

#include "engine/internals/engine/drawable.h"
#include "engine/internals/engine/scene_node_component.h"
#include "engine/internals/math/aabb.h"
#include "engine/internals/math/matrix44.h"
#include "engine/internals/math/sphere.h"
#include "engine/internals/math/vector3.h"

#include <cstdint>
#include <utility>
#include <vector>

class Light;

// A component that can be drawn: visibility, an opacity made of a base value
// and an animated factor, and the per-frame lights that reach it.
class RenderableComponent : public SceneNodeComponent, public Drawable
{
public:
    using LightList = std::vector<std::pair<const Light*, float>>;

    RenderableComponent();
    RenderableComponent(const RenderableComponent& other);

    void update(float dt) override;
    int getTypeId() const override { return CT_Renderable; }
    RenderableComponent* asRenderable() override { return this; }

    // The owner's world transform.
    const Matrix44* viewSpecificUpdate(const View& view) override;
    virtual const Aabb& getWorldAabb() const = 0;
    virtual const Sphere& getWorldSphere() const = 0;
    // The owner's world position.
    Vector3 getSortingWorldPivot() const override;

    void serialize(SerializeArchive& arc) override;

    bool isVisible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }
    // Set on the meshes of imported geometry; stored and copied, read by nothing yet.
    void setSecondFlag(bool value) { secondFlag_ = value; }
    float getOpacity() const { return opacity_; }
    void setOpacity(float value) { opacity_ = clampUnit(value); }
    float getOpacityFactor() const { return opacityFactor_; }
    void setOpacityFactor(float value) { opacityFactor_ = value; }
    // Base times factor, clamped to 0..1, times the opacity its scene is
    // being drawn at.
    float getFinalOpacity() const final;

    LightList& getLightsA() { return lightsA_; }
    LightList& getLightsB() { return lightsB_; }
    const LightList& getLightsA() const { return lightsA_; }
    const LightList& getLightsB() const { return lightsB_; }
    void sortLights();

private:
    static float clampUnit(float value) { return value > 1.0f ? 1.0f : (value < 0.0f ? 0.0f : value); }

    bool visible_ = true;
    bool secondFlag_ = false;
    float opacity_ = 1.0f;
    float opacityFactor_ = 1.0f;
    LightList lightsA_;
    LightList lightsB_;
};
