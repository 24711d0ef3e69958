/*
 * Draws a textured rectangle split into a grid of cells, so that alpha can vary from vertex to
 * vertex. Setters go through storeGeometry, and updateMeshVertices rebuilds all vertices when
 * geometryDirty_ is set; indices depend only on the grid and are built by initMesh. The opacity is
 * shared with the mesh component, which has the last word: followComponentOpacity reads it back
 * before each rebuild made by refresh or updateBeforeRender. Grid points outnumber cells by one
 * per side, and the alpha array is ordered by column while the mesh is ordered by row.
 */
#include "engine/internals/engine/scene_patch2d.h"

#include "engine/internals/engine/material_inst.h"
#include "engine/internals/engine/material_man.h"
#include "engine/internals/engine/mesh.h"
#include "engine/internals/engine/mesh_component.h"
#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/scene.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_core.h"
#include "engine/internals/engine/texture_frame_plain.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/logger/logger.h"

#include <algorithm>

namespace
{
boost::intrusive_ptr<Mesh> createPatchMesh()
{
    if (RenderSystem* renderSystem = RenderSystem::instance())
        return renderSystem->createDynamicMesh(PT_TriangleList);
    // Without a render system the patch keeps its geometry but has no device copy.
    return new DynamicMesh(nullptr, PT_TriangleList);
}

float clampUnit(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}

// The constructor passes the verdict on the whole grid, so one bad side resets both: 0 by 8 cells
// becomes 1 by 1.
unsigned allowedOrOne(bool allowed, unsigned cells)
{
    return allowed ? cells : 1u;
}
} // namespace

bool ScenePatch2d::isGridAllowed(unsigned cellsX, unsigned cellsY)
{
    // Zero is refused because the vertex build divides by the cell counts. The sides are checked
    // before the product, so a huge side is refused whatever the multiplication wraps to.
    return cellsX > 0 && cellsY > 0 && cellsX <= MaxCellsPerSide && cellsY <= MaxCellsPerSide &&
           cellsX * cellsY <= MaxCells;
}

ScenePatch2d* Scene::createPatch2d(const CrcString& name, unsigned cellsX, unsigned cellsY, float defaultVertexAlpha)
{
    auto* patch = new ScenePatch2d(*this, name, cellsX, cellsY, defaultVertexAlpha);
    // Called only after the constructor has finished, when the mesh and arrays exist.
    patch->onCreated();
    return patch;
}

ScenePatch2d::ScenePatch2d(Scene& scene, const CrcString& name, unsigned cellsX, unsigned cellsY,
                           float defaultVertexAlpha)
    : SceneNode(scene, name), texRect_(0.0f, 0.0f, 1.0f, 1.0f),
      discretizationX_(allowedOrOne(isGridAllowed(cellsX, cellsY), cellsX)),
      discretizationY_(allowedOrOne(isGridAllowed(cellsX, cellsY), cellsY)),
      defaultVertexAlpha_(clampUnit(defaultVertexAlpha))
{
    ORB_CHECK(isGridAllowed(cellsX, cellsY));
    if (MaterialMan* materials = MaterialMan::instance())
        materialInst_ = materials->loadResource("/materials/quad_tex")->createInst();
    mesh_ = createPatchMesh();
    meshComponent_ = new MeshComponent(mesh_->createInst(materialInst_.get()).get());
    attachComponent(meshComponent_);
    // Must precede initMesh, whose vertex build reads vertexAlpha_.
    initDynamicArrays();
    initMesh();
}

ScenePatch2d::ScenePatch2d(const ScenePatch2d& source, Scene& scene)
    : SceneNode(source, scene), widthFromTexture_(source.widthFromTexture_),
      heightFromTexture_(source.heightFromTexture_), width_(source.width_), height_(source.height_),
      sizeScale_(source.sizeScale_), sizeScaleAddition_(source.sizeScaleAddition_), textureInst_(source.textureInst_),
      visible_(source.visible_), pivot_(source.pivot_), texRect_(source.texRect_),
      discretizationX_(source.discretizationX_), discretizationY_(source.discretizationY_),
      defaultVertexAlpha_(source.defaultVertexAlpha_), useTexelOffset_(source.useTexelOffset_)
{
    for (SceneNodeComponent* component : getComponents())
    {
        if (component->asRenderable())
        {
            meshComponent_ = component->asMeshComponent();
            break;
        }
    }
    ORB_CHECK(meshComponent_);
    // A mesh and material instance of its own: shared ones would let every
    // rebuild or retexturing of one patch show on the other.
    mesh_ = createPatchMesh();
    if (meshComponent_)
    {
        MaterialInst* copied = meshComponent_->getSubsetMaterial(0);
        // The material on the copied component is used if there is one; cloning the source's is
        // the fallback.
        materialInst_ = copied ? copied : (source.materialInst_ ? source.materialInst_->clone() : nullptr);
        meshComponent_->setMeshInst(mesh_->createInst(materialInst_.get()).get());
        // The component carries the opacity across the copy, so patchAlpha_ is taken from there
        // before the vertices are built.
        patchAlpha_ = meshComponent_->getOpacity();
    }
    initDynamicArrays();
    initMesh();
}

ScenePatch2d::~ScenePatch2d() = default;

void ScenePatch2d::initDynamicArrays()
{
    // One value per grid point, not per cell: 3 by 2 cells need 4 * 3 = 12.
    vertexAlpha_.assign(size_t(discretizationX_ + 1) * (discretizationY_ + 1), defaultVertexAlpha_);
}

void ScenePatch2d::setTexture(TextureInst* textureInst)
{
    ORB_CHECK(textureInst && textureInst->getTexture()->getFrameCount() > 0);
    textureInst_ = textureInst;
    ORB_CHECK(materialInst_);
    if (materialInst_)
        materialInst_->getParams().setTexture(MaterialParams::TextureDiffuse, textureInst);
}

void ScenePatch2d::setPatchAlpha(float alpha)
{
    storeGeometry(patchAlpha_, clampUnit(alpha));
    ORB_CHECK(meshComponent_);
    // The component must get the same value, or followComponentOpacity would overwrite patchAlpha_
    // with the old one.
    if (meshComponent_)
        meshComponent_->setOpacity(patchAlpha_);
}

void ScenePatch2d::setAlphaFactor(float factor)
{
    // Kept apart from the component's opacity and multiplied in only when the colours are built.
    storeGeometry(alphaFactor_, factor);
}

float ScenePatch2d::getVertexAlpha(unsigned column, unsigned row) const
{
    ORB_CHECK(column <= discretizationX_ && row <= discretizationY_);
    if (column > discretizationX_ || row > discretizationY_)
        return 0.0f;
    // Columns lie one after another, each with discretizationY_ + 1 values. With 2 cells down,
    // column 1, row 2 is at 1 * 3 + 2 = 5. Both indices may equal the cell count, since that is
    // the last grid point.
    return vertexAlpha_[size_t(column) * (discretizationY_ + 1) + row];
}

void ScenePatch2d::setVertexAlpha(unsigned column, unsigned row, float alpha)
{
    ORB_CHECK(column <= discretizationX_ && row <= discretizationY_);
    if (column > discretizationX_ || row > discretizationY_)
        return;
    storeGeometry(vertexAlpha_[size_t(column) * (discretizationY_ + 1) + row], clampUnit(alpha));
}

void ScenePatch2d::setWidth(float width)
{
    // Cleared so that refreshSize no longer replaces this width with the frame's.
    widthFromTexture_ = false;
    storeGeometry(width_, width);
}

void ScenePatch2d::setHeight(float height)
{
    heightFromTexture_ = false;
    storeGeometry(height_, height);
}

void ScenePatch2d::setPivot(const Vector2& pivot)
{
    storeGeometry(pivot_, pivot);
}

void ScenePatch2d::setSizeScale(float scale)
{
    storeGeometry(sizeScale_, scale);
}

void ScenePatch2d::setTexRect(float left, float top, float right, float bottom)
{
    storeGeometry(texRect_, Vector4(left, top, right, bottom));
}

void ScenePatch2d::setVisible(bool visible)
{
    visible_ = visible;
    SceneObject2d::applyVisibility(*this, visible);
}

void ScenePatch2d::refresh()
{
    // Reset before the base refresh, so a value set during that call survives to the vertex build
    // below.
    storeGeometry(sizeScaleAddition_, 1.0f);
    SceneNode::refresh();
    // Follows the base refresh so that opacity changes made there are seen, and precedes the
    // rebuild that uses them.
    followComponentOpacity();
    refreshSize();
    updateMeshVertices();
}

void ScenePatch2d::updateBeforeRender()
{
    followComponentOpacity();
    updateMeshVertices();
}

// The component's opacity is the patch alpha, also when animations or a
// recursive opacity set it there; its factor is a fade that only multiplies
// into the colours, so it never compounds into the base.
void ScenePatch2d::followComponentOpacity()
{
    if (meshComponent_)
        patchAlpha_ = meshComponent_->getOpacity();
    // builtOpacity_ is what the current colours were made with, so an exact comparison is enough.
    if (finalOpacity() != builtOpacity_)
        geometryDirty_ = true;
}

float ScenePatch2d::finalOpacity() const
{
    return meshComponent_ ? meshComponent_->getFinalOpacity() : patchAlpha_;
}

void ScenePatch2d::refreshSize()
{
    // Without a texture the patch gets zero size and its grid points collapse onto one spot.
    if (!textureInst_)
    {
        storeGeometry(width_, 0.0f);
        storeGeometry(height_, 0.0f);
        return;
    }
    if (!widthFromTexture_ && !heightFromTexture_)
        return;
    const TextureFrame* frame = textureInst_->getCurrentFrame();
    const TextureFramePlain* framePlain = frame ? frame->asPlain() : nullptr;
    ORB_CHECK(framePlain);
    if (!framePlain)
        return;
    if (widthFromTexture_)
        storeGeometry(width_, float(framePlain->getWidth()));
    if (heightFromTexture_)
        storeGeometry(height_, float(framePlain->getHeight()));
}

void ScenePatch2d::initMesh()
{
    ORB_CHECK(mesh_);
    if (!mesh_)
        return;
    const uint32_t columns = discretizationX_ + 1;
    std::vector<uint32_t> indices;
    indices.reserve(size_t(discretizationX_) * discretizationY_ * 6);
    for (uint32_t r = 0; r < discretizationY_; ++r)
        for (uint32_t c = 0; c < discretizationX_; ++c)
        {
            const uint32_t b = r * columns + c;
            const uint32_t n = (r + 1) * columns + c;
            // b is the cell's corner in this row and n the one below it in the next. With 2 cells
            // across there are 3 columns, so the second cell of the first row has b = 1 and n = 4
            // and gives the triangles 1, 2, 4 and 2, 5, 4.
            indices.insert(indices.end(), {b, b + 1, n, b + 1, n + 1, n});
        }
    mesh_->lockIndices().setIndices(indices.data(), uint32_t(indices.size()));
    mesh_->unlockIndices();
    // Must be cleared before the call below, which would otherwise come straight back here without
    // end.
    indicesDirty_ = false;
    updateMeshVertices();
}

void ScenePatch2d::updateMeshVertices()
{
    if (indicesDirty_)
        initMesh();
    if (!geometryDirty_ || !mesh_)
        return;
    geometryDirty_ = false;
    const float s = sizeScale_ * sizeScaleAddition_;
    builtOpacity_ = finalOpacity();
    const float a = builtOpacity_ * alphaFactor_;
    const uint32_t columns = discretizationX_ + 1;
    const uint32_t rows = discretizationY_ + 1;

    MeshVertexData& vd = mesh_->lockVertices();
    vd.setFormat(MeshVertexData::VF_Colours, 1);
    vd.setTexChannelDimensions(0, 2);
    vd.setNumVertices(columns * rows);
    ORB_CHECK(vd.getNumTexChannels() > 0);
    ORB_CHECK(vd.getTexChannelDimensions(0) == 2);

    RenderSystem* renderSystem = RenderSystem::instance();
    const Vector2 offset = useTexelOffset_ && renderSystem ? renderSystem->getTexelOffset() : Vector2(0.0f, 0.0f);
    const Vector2 p0 = -pivot_ - offset;
    // The scale acts on the size only, so the first corner stays put: width 100, pivot 50 and
    // scale 2 span -50 to 150.
    const Vector2 p1 = p0 + Vector2(width_ * s, height_ * s);
    const float du = 1.0f / float(discretizationX_);
    const float dv = 1.0f / float(discretizationY_);

    Vector3* positions = vd.getPositions();
    float* uv = vd.getTexChannelCoords(0);
    uint32_t* colours = vd.getColours();
    for (uint32_t r = 0; r < rows; ++r)
    {
        const float v = float(r) * dv;
        for (uint32_t c = 0; c < columns; ++c)
        {
            const float u = float(c) * du;
            const size_t i = size_t(r) * columns + c;
            // Blends between the two corners. With 4 cells from -50 to 50, column 1 has u = 0.25
            // and lands on -25.
            positions[i] = Vector3(p0.x * (1.0f - u) + p1.x * u, p0.y * (1.0f - v) + p1.y * v, 0.0f);
            uv[2 * i] = texRect_.x * (1.0f - u) + texRect_.z * u;
            uv[2 * i + 1] = texRect_.y * (1.0f - v) + texRect_.w * v;
            // The index differs from i on purpose: alphas are stored by column, as in
            // getVertexAlpha, and mesh vertices by row.
            const float alpha = vertexAlpha_[size_t(c) * rows + r] * a;
            // Alpha goes into the top byte and is rounded down, the colour stays white: 0.5 gives
            // 127, so 0x7FFFFFFF.
            colours[i] = (uint32_t(alpha * 255.0f) << 24) | 0x00FFFFFFu;
        }
    }
    mesh_->unlockVertices();
    notifyComponentsRefreshed();
}
