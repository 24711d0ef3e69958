#pragma once

#include "engine/internals/engine/mesh_inst.h"
#include "engine/internals/engine/renderable_component.h"
#include "engine/internals/math/aabb.h"
#include "engine/internals/math/matrix44.h"
#include "engine/internals/math/sphere.h"
#include "engine/internals/particle/mesh/particle_mesh_modifier.h"

#include <memory>
#include <vector>

class MaterialInst;
class ParticleEmitter;

namespace ParticleMesh
{
// Runs one particle system on a scene node and draws it: every frame the
// emitter is stepped at the node's world position, and for every view a
// dynamic triangle mesh gets one quad per live particle from the modifiers.
class Component : public RenderableComponent
{
public:
    // Pre-simulation runs at most this long: a longer (or non-finite) time is
    // logged and cut to it, so a bad "presim" cannot stall the first frame.
    static constexpr float kMaxPresimulation = 60.0f;
    static constexpr float kPresimulationStep = 0.1f;

    // Takes the emitter. Without a render system to make the mesh the
    // component is not ready: it neither updates nor draws.
    Component(std::unique_ptr<ParticleEmitter> emitter, MaterialInst* materialInst);
    ~Component() override;

    void addModifier(ModifierPtr modifier) { modifiers_.push_back(std::move(modifier)); }
    // Runs the effect forward by t before the next frame step; adds up.
    void presimulate(float t);

    void update(float dt) override;
    int getTypeId() const override { return CT_ParticleMesh; }
    SceneNodeComponent* clone() const override;

    const Matrix44* viewSpecificUpdate(const View& view) override;
    void renderSubset(uint32_t subsetIndex) override;
    uint32_t getNumSubsets() const override { return ready_ ? 1 : 0; }
    MaterialInst* getSubsetMaterial(uint32_t subsetIndex) const override;
    const Aabb& getWorldAabb() const override { return worldAabb_; }
    const Sphere& getWorldSphere() const override { return worldSphere_; }

    void serialize(SerializeArchive& arc) override;

    bool isReady() const { return ready_; }
    ParticleEmitter* getEmitter() const { return emitter_.get(); }
    MeshInst* getMeshInst() const { return meshInst_.get(); }
    const std::vector<ModifierPtr>& modifiers() const { return modifiers_; }

private:
    // The unsupported copy: empty and never ready.
    explicit Component(const Component& other);

    void runPresimulation();
    void updateAabb();

    std::unique_ptr<ParticleEmitter> emitter_;
    MeshInstPtr meshInst_;
    std::vector<ModifierPtr> modifiers_;
    Matrix44 worldTransform_;
    bool presimulationPending_ = false;
    float presimulationTime_ = 0.0f;
    Aabb worldAabb_;
    Sphere worldSphere_;
    bool ready_ = false;
};

// The particle components among a node's components.
Component* asParticleComponent(SceneNodeComponent& component);

// Start or stop birth on the node's particle components (and its subtree's);
// particles already born live out their lives.
void setEmitting(SceneNode& node, bool on);
void setEmittingRecursive(SceneNode& node, bool on);
bool isEmitting(const SceneNode& node);
bool isEmittingRecursive(const SceneNode& node);
// True when no particle component holds a live particle. With skipDisabled,
// a disabled node counts as finished together with its subtree.
bool noParticlesAlive(const SceneNode& node);
bool noParticlesAliveRecursive(const SceneNode& node, bool skipDisabled);
void clearParticles(SceneNode& node);
void clearParticlesRecursive(SceneNode& node);
}
