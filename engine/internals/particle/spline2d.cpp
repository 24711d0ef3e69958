/*
 * Draws a ribbon along a cubic Hermite curve as a triangle strip of paired vertices. The point,
 * width and colour setters raise changed_ if the value differs; refresh() then has updateMesh()
 * rewrite the whole strip and lower the flag. A new texture goes straight to the material and
 * needs no rebuild. Both constructors make a mesh of their own, so rebuilding one spline leaves
 * its copies alone.
 */
#include "engine/internals/particle/spline2d.h"

#include "engine/internals/engine/material.h"
#include "engine/internals/engine/material_inst.h"
#include "engine/internals/engine/material_man.h"
#include "engine/internals/engine/material_params.h"
#include "engine/internals/engine/mesh.h"
#include "engine/internals/engine/mesh_component.h"
#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/texture_man.h"
#include "engine/internals/logger/logger.h"

#include <array>

namespace
{
// The strip uses its vertices in order: 2 * 20 + 2 = 42 indices, 0 to 41. updateMesh() reads the
// first 2 * segments_ + 2 of them, so segments_ must not exceed kSegments.
constexpr std::array<std::uint32_t, 2 * Spline2d::kSegments + 2> kStripIndices = [] {
    std::array<std::uint32_t, 2 * Spline2d::kSegments + 2> indices{};
    for (std::uint32_t i = 0; i < indices.size(); ++i)
        indices[i] = i;
    return indices;
}();

boost::intrusive_ptr<Mesh> createSplineStrip()
{
    if (RenderSystem* renderSystem = RenderSystem::instance())
        return renderSystem->createDynamicMesh(PT_TriangleStrip);
    return new DynamicMesh(nullptr, PT_TriangleStrip);
}
} // namespace

Spline2d* Spline2d::create(Scene& scene, const CrcString& name)
{
    auto* spline = new Spline2d(scene, name);
    // Called once the constructor is done, so the mesh component is already attached.
    spline->onCreated();
    return spline;
}

Spline2d::Spline2d(Scene& scene, const CrcString& name) : SceneNode(scene, name)
{
    // The texture comes first because the material's parameter is set from it. Either manager may
    // be absent, and the spline then goes without that instance.
    if (TextureMan* textures = TextureMan::instance())
        textureInst_ = textures->loadResource("/common/white")->createInst();
    if (MaterialMan* materials = MaterialMan::instance())
        materialInst_ = materials->loadResource("/materials/quad_tex")->createInst();
    if (materialInst_)
        materialInst_->getParams().setTexture(MaterialParams::TextureDiffuse, textureInst_.get());
    mesh_ = createSplineStrip();
    meshComponent_ = new MeshComponent(mesh_->createInst(materialInst_.get()).get());
    attachComponent(meshComponent_);
}

// changed_ is not copied: it starts as true, so the copy's new mesh is filled at its first
// refresh.
Spline2d::Spline2d(const Spline2d& source, Scene& scene)
    : SceneNode(source, scene), colour_(source.colour_), halfWidth_(source.halfWidth_), segments_(source.segments_),
      start_(source.start_), end_(source.end_)
{
    if (source.textureInst_)
        textureInst_ = source.textureInst_->clone();
    if (source.materialInst_)
    {
        materialInst_ = source.materialInst_->clone();
        materialInst_->getParams().setTexture(MaterialParams::TextureDiffuse, textureInst_.get());
    }
    mesh_ = createSplineStrip();
    // The base copied the mesh component with the source's mesh: it gets the copy's own.
    for (SceneNodeComponent* component : getComponents())
        if (MeshComponent* mesh = component->asMeshComponent())
            if (mesh->getMeshInst() && mesh->getMeshInst()->getMesh() == source.mesh_.get())
            {
                meshComponent_ = mesh;
                break;
            }
    ORB_CHECK(meshComponent_);
    if (meshComponent_)
        meshComponent_->setMeshInst(mesh_->createInst(materialInst_.get()).get());
}

Spline2d::~Spline2d() = default;

SceneNode* Spline2d::cloneSelf(Scene& scene) const
{
    return new Spline2d(*this, scene);
}

void Spline2d::setStartPoint(const ControlPoint& point)
{
    store(start_, point);
}

void Spline2d::setEndPoint(const ControlPoint& point)
{
    store(end_, point);
}

void Spline2d::setHalfWidth(float halfWidth)
{
    store(halfWidth_, halfWidth);
}

void Spline2d::setColour(std::uint32_t argb)
{
    store(colour_, argb);
}

void Spline2d::setTexture(TextureInst* textureInst)
{
    textureInst_ = textureInst;
    if (materialInst_)
        materialInst_->getParams().setTexture(MaterialParams::TextureDiffuse, textureInst);
}

void Spline2d::refresh()
{
    SceneNode::refresh();
    if (changed_)
        updateMesh();
}

void Spline2d::updateMesh()
{
    ORB_CHECK(mesh_);
    if (!mesh_)
        return;
    const std::uint32_t n = segments_;
    const std::uint32_t count = 2 * n + 2;

    mesh_->lockIndices().setIndices(kStripIndices.data(), count);
    mesh_->unlockIndices();

    MeshVertexData& vertices = mesh_->lockVertices();
    vertices.setFormat(MeshVertexData::VF_Colours, 1);
    vertices.setTexChannelDimensions(0, 2);
    vertices.setNumVertices(count);
    Vector3* positions = vertices.getPositions();
    std::uint32_t* colours = vertices.getColours();
    float* coords = vertices.getTexChannelCoords(0);

    const Vector3& p0 = start_.position;
    const Vector3& p1 = end_.position;
    const Vector3 m0 = start_.tangent * start_.tangentScale;
    const Vector3 m1 = end_.tangent * end_.tangentScale;
    // Runs n + 1 times, since n segments have n + 1 cross-sections. t = 0 gives exactly p0 and t =
    // 1 exactly p1. With n = 20, i = 5 gives t = 0.25, where p0 weighs 0.84375 and p1 0.15625,
    // which add up to 1.
    for (std::size_t i = 0; i <= n; ++i)
    {
        const float t = float(i) / float(n);
        const float t2 = t * t;
        const float t3 = t2 * t;
        const Vector3 point =
            p0 * (2 * t3 - 3 * t2 + 1) + m0 * (t3 - 2 * t2 + t) + p1 * (3 * t2 - 2 * t3) + m1 * (t3 - t2);
        // The curve's derivative in t, which equals m0 at the start and m1 at the end.
        const Vector3 direction =
            p0 * (6 * t2 - 6 * t) + m0 * (3 * t2 - 4 * t + 1) + p1 * (6 * t - 6 * t2) + m1 * (3 * t2 - 2 * t);
        // The direction turned by 90 degrees in the xy plane, with z dropped: (1, 0, 0) gives (0,
        // 1, 0), so a half width of 5 puts the pair at y + 5 and y - 5.
        Vector3 normal(-direction.y, direction.x, 0.0f);
        normal.normalizeFast();
        // Once per segment, mirrored every other one.
        const float u = i % 2 == 0 ? 1.0f : 0.0f;
        positions[2 * i] = point + normal * halfWidth_;
        positions[2 * i + 1] = point - normal * halfWidth_;
        colours[2 * i] = colour_;
        colours[2 * i + 1] = colour_;
        // Two vertices of two floats each make four per cross-section: i = 3 writes coords[12] to
        // coords[15].
        float* uv = coords + 4 * i;
        uv[0] = u;
        uv[1] = 0.0f;
        uv[2] = u;
        uv[3] = 1.0f;
    }
    mesh_->unlockVertices();
    changed_ = false;
}
