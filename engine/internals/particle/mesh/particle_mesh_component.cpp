/*
 * Steps an emitter once per frame and turns its particles into a dynamic mesh once per view. The
 * constructor obtains the mesh and settles whether the component is ready, and update and the
 * drawing methods test that before using either. Within a frame, update places and steps the
 * emitter and refreshes the bounds; viewSpecificUpdate then lets the modifiers fill the locked
 * mesh, which renderSubset draws. The free functions at the end switch, query or clear the
 * emitters of a node or its whole subtree.
 */
#include "engine/internals/particle/mesh/particle_mesh_component.h"

#include "engine/internals/engine/mesh.h"
#include "engine/internals/engine/platform_mesh.h"
#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/particle/particle_emitter.h"

#include <cmath>

namespace ParticleMesh
{
namespace
{
// Showing or hiding a 2D object starts or stops the effects beneath it; the
// scene library only knows the hook, this library fills it.
void installVisibilityHook()
{
    // The function-local static runs the lambda on the first call only, so constructing more
    // components does not set the hook again.
    static const bool installed = [] {
        SceneObject2d::setVisibilityHook(&setEmittingRecursive);
        return true;
    }();
    (void)installed;
}
}

Component::Component(std::unique_ptr<ParticleEmitter> emitter, MaterialInst* materialInst)
    : emitter_(std::move(emitter))
{
    installVisibilityHook();
    RenderSystem* renderSystem = RenderSystem::instance();
    MeshPtr mesh = renderSystem ? renderSystem->createDynamicMesh(PT_TriangleList) : nullptr;
    if (mesh)
        meshInst_ = mesh->createInst(materialInst);
    // Once this is true, the frame and draw code dereferences emitter_ and meshInst_ without
    // testing them again.
    ready_ = emitter_ && meshInst_;
}

Component::Component(const Component& other) : RenderableComponent(other)
{
    ORB_LOG_ERROR("ParticleMesh::Component::Component");
    ORB_NOENTRY();
}

Component::~Component() = default;

SceneNodeComponent* Component::clone() const
{
    return new Component(*this);
}

// Only records the time; update runs it later, when the node's position is known. Calls of 1.5 and
// 0.5 before that update give 2.0.
void Component::presimulate(float t)
{
    if (presimulationPending_)
        presimulationTime_ += t;
    else
    {
        presimulationTime_ = t;
        presimulationPending_ = true;
    }
}

void Component::runPresimulation()
{
    float remaining = presimulationTime_;
    // The negated test also catches NaN, which compares false with everything; NaN then becomes 0
    // and infinity becomes the maximum.
    if (!(remaining <= kMaxPresimulation))
    {
        ORB_LOG_WARNING("Particle pre-simulation of %g s cut to %g s", double(remaining), double(kMaxPresimulation));
        remaining = std::isnan(remaining) ? 0.0f : kMaxPresimulation;
    }
    // Counted, so that the loop ends whatever the float arithmetic does.
    const int steps = remaining > 0.0f ? int(std::ceil(remaining / kPresimulationStep - 1e-3f)) : 0;
    // A time of 0.25 gives ceil(2.5 - 0.001) = 3 steps of 0.1, 0.1 and about 0.05. The small
    // subtraction keeps a quotient just above a whole number from costing an extra step.
    for (int i = 0; i < steps; ++i)
    {
        const float step = remaining < kPresimulationStep ? remaining : kPresimulationStep;
        if (step > 0.0f)
            emitter_->update(step);
        remaining -= kPresimulationStep;
    }
    presimulationPending_ = false;
    presimulationTime_ = 0.0f;
}

void Component::update(float dt)
{
    if (!ready_)
        return;
    RenderableComponent::update(dt);
    SceneNode* node = getParent();
    ORB_CHECK(getParent());
    if (!node)
        return;
    // Set before both kinds of step, so pre-simulation and the normal step that follows it in the
    // same frame see the node's current position.
    emitter_->setSpawnPosition(node->getWorldPosition());
    if (presimulationPending_)
        runPresimulation();
    emitter_->update(dt);
    updateAabb();
}

const Matrix44* Component::viewSpecificUpdate(const View& view)
{
    SceneNode* node = getParent();
    ORB_CHECK(getParent());
    if (!node || !ready_)
        return &worldTransform_;
    // Modifiers may touch the vertices and indices only between the lock and the unlock, so all of
    // them run inside that span.
    Mesh& mesh = *meshInst_->getMesh();
    MeshVertexData& vertices = mesh.lockVertices();
    MeshIndexData& indices = mesh.lockIndices();
    ModifierContext context{*this, view, *emitter_, *meshInst_, vertices, indices};
    for (const ModifierPtr& modifier : modifiers_)
        modifier->modifyMesh(context);
    mesh.unlockVerticesAndIndices();
    // World-emitted particles already have world positions; applying the node's matrix to them
    // would move them a second time.
    return emitter_->isWorldEmitting() ? &worldTransform_ : &node->getWorldMatrix();
}

void Component::renderSubset(uint32_t subsetIndex)
{
    ORB_CHECK(subsetIndex == 0);
    if (!ready_)
        return;
    Mesh& mesh = *meshInst_->getMesh();
    if (mesh.getPlatformMesh() && mesh.getVertexData().getNumVertices() > 0)
        mesh.getPlatformMesh()->renderImpl(mesh);
}

MaterialInst* Component::getSubsetMaterial(uint32_t subsetIndex) const
{
    ORB_CHECK(subsetIndex == 0);
    return meshInst_ ? meshInst_->getMaterialInst() : nullptr;
}

void Component::updateAabb()
{
    SceneNode* node = getParent();
    ORB_CHECK(getParent());
    if (!node)
        return;
    // Starting from a fresh box keeps the previous frame's extent out of the new one.
    worldAabb_ = Aabb();
    const Mesh& mesh = *meshInst_->getMesh();
    if (mesh.getPrimitiveType() != PT_TriangleList && mesh.getPrimitiveType() != PT_TriangleStrip)
        return;
    if (emitter_->isWorldEmitting())
    {
        worldAabb_ = mesh.getBoundingBox();
        worldSphere_ = mesh.getBoundingSphere();
        return;
    }
    const Matrix44& world = node->getWorldMatrix();
    worldAabb_.addTransformedBox(world, mesh.getBoundingBox());
    worldSphere_ = Sphere(world.transformPoint(mesh.getBoundingSphere().center_), mesh.getBoundingSphere().radius_);
}

void Component::serialize(SerializeArchive& arc)
{
    RenderableComponent::serialize(arc);
    ORB_LOG_ERROR("ParticleMesh::Component::serialize");
    ORB_NOENTRY();
}

// The type id decides whether the static_cast is valid; any other component gives null.
Component* asParticleComponent(SceneNodeComponent& component)
{
    return component.getTypeId() == SceneNodeComponent::CT_ParticleMesh ? static_cast<Component*>(&component) : nullptr;
}

namespace
{
// Components without an emitter are skipped, so visitors can take a reference. Readiness is not
// tested here.
template <class Visit>
void forEachParticleComponent(const SceneNode& node, Visit&& visit)
{
    for (SceneNodeComponent* component : node.getComponents())
        if (Component* particles = asParticleComponent(*component); particles && particles->getEmitter())
            visit(*particles->getEmitter());
}
}

void setEmitting(SceneNode& node, bool on)
{
    forEachParticleComponent(node, [on](ParticleEmitter& emitter) {
        if (emitter.generator())
            emitter.generator()->setActive(on);
    });
}

// This is the function the visibility hook calls. It visits the node first, then its children
// depth first.
void setEmittingRecursive(SceneNode& node, bool on)
{
    setEmitting(node, on);
    for (SceneNode& child : node.getChildren())
        setEmittingRecursive(child, on);
}

// One active generator is enough; a node without particle components, or whose emitters have no
// generator, gives false.
bool isEmitting(const SceneNode& node)
{
    bool emitting = false;
    forEachParticleComponent(node, [&emitting](ParticleEmitter& emitter) {
        emitting = emitting || (emitter.generator() && emitter.generator()->isActive());
    });
    return emitting;
}

bool isEmittingRecursive(const SceneNode& node)
{
    if (isEmitting(node))
        return true;
    for (const SceneNode& child : node.getChildren())
        if (isEmittingRecursive(child))
            return true;
    return false;
}

// A node without particle components gives true, so plain nodes never hold up the recursive test.
bool noParticlesAlive(const SceneNode& node)
{
    bool none = true;
    forEachParticleComponent(node, [&none](ParticleEmitter& emitter) { none = none && emitter.liveCount() == 0; });
    return none;
}

bool noParticlesAliveRecursive(const SceneNode& node, bool skipDisabled)
{
    // Returns before looking at the node's own particles or its children, so live ones beneath a
    // disabled node are ignored.
    if (skipDisabled && !node.isEnabled())
        return true;
    if (!noParticlesAlive(node))
        return false;
    for (const SceneNode& child : node.getChildren())
        if (!noParticlesAliveRecursive(child, skipDisabled))
            return false;
    return true;
}

// ParticleEmitter::clear also resets the generator, so this does more than remove particles.
void clearParticles(SceneNode& node)
{
    forEachParticleComponent(node, [](ParticleEmitter& emitter) { emitter.clear(); });
}

void clearParticlesRecursive(SceneNode& node)
{
    clearParticles(node);
    for (SceneNode& child : node.getChildren())
        clearParticlesRecursive(child);
}
}
