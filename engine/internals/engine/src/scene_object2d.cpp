/*
 * Draws a textured quad in its node's z = 0 plane, using a four-vertex dynamic mesh and a material
 * instance. Setters for size, pivot, colour and texture coordinates change fields and raise
 * meshDirty_; updateMeshVertices rewrites the vertices later, from refresh or updateBeforeRender.
 * It also records the opacity and size it built with, and the flagIf methods compare against these
 * to notice changes made elsewhere. Width and height can each follow the current texture frame,
 * which is read only in refresh and centerPivot.
 */
#include "engine/internals/engine/scene_object2d.h"

#include "engine/internals/engine/material_inst.h"
#include "engine/internals/engine/material_man.h"
#include "engine/internals/engine/mesh.h"
#include "engine/internals/engine/mesh_component.h"
#include "engine/internals/engine/render_system.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_frame_plain.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/logger/logger.h"

namespace
{
const Vector4 kFullTexture(0.0f, 0.0f, 1.0f, 1.0f);
// Corners are 0 top left, 1 bottom left, 2 top right, 3 bottom right, as updateMeshVertices writes
// them; both triangles wind the same way and share the edge from 1 to 2.
const uint32_t kQuadIndices[6] = {0, 2, 1, 2, 3, 1};

boost::intrusive_ptr<Mesh> createQuadMesh()
{
    if (RenderSystem* renderSystem = RenderSystem::instance())
        return renderSystem->createDynamicMesh(PT_TriangleList);
    // Without a render system the quad keeps its geometry but has no device copy.
    return new DynamicMesh(nullptr, PT_TriangleList);
}

// Textures made in code are never loaded: their frames are there from the start.
bool isTextureReady(TextureInst& textureInst)
{
    Texture& texture = textureInst.getTextureResource();
    return texture.isStandalone() || texture.isLoaded();
}

const TextureFramePlain* currentPlainFrame(const TextureInst& textureInst)
{
    const TextureFrame* frame = textureInst.getCurrentFrame();
    return frame ? frame->asPlain() : nullptr;
}
} // namespace

SceneObject2d::SceneObject2d(Scene& scene, const CrcString& name)
    : SceneNode(scene, name), pivot_(0.0f, 0.0f), texCoords_(1, kFullTexture)
{
    if (MaterialMan* materials = MaterialMan::instance())
        materialInst_ = materials->loadResource("/materials/quad_tex")->createInst();
    mesh_ = createQuadMesh();
    meshComponent_ = new MeshComponent(mesh_->createInst(materialInst_.get()).get());
    attachComponent(meshComponent_);
    // Comes last because it builds the vertices, which needs mesh_ and the opacity from
    // meshComponent_.
    initMesh();
}

// The base copy brings the components along, so the mesh component is looked up there, not
// created, and then gets a new mesh and a cloned material. Sharing either would let changes to one
// quad show on the other.
SceneObject2d::SceneObject2d(const SceneObject2d& source, Scene& scene)
    : SceneNode(source, scene), widthFromTexture_(source.widthFromTexture_),
      heightFromTexture_(source.heightFromTexture_), centerPivotPending_(source.centerPivotPending_),
      centerPivotMovesPosition_(source.centerPivotMovesPosition_), width_(source.width_), height_(source.height_),
      meshAlpha_(source.meshAlpha_), color_(source.color_), visible_(source.visible_), pickable_(source.pickable_),
      meshDirty_(true), pivot_(source.pivot_), texCoords_(source.texCoords_)
{
    mesh_ = createQuadMesh();
    for (SceneNodeComponent* component : getComponents())
    {
        if (component->asRenderable())
        {
            meshComponent_ = component->asMeshComponent();
            break;
        }
    }
    ORB_CHECK(meshComponent_);
    if (meshComponent_)
    {
        MaterialInst* copied = meshComponent_->getSubsetMaterial(0);
        materialInst_ = copied ? copied->clone() : source.materialInst_->clone();
        meshComponent_->setMeshInst(mesh_->createInst(materialInst_.get()).get());
    }
    // Done after the material is in place, because setTexture also binds the texture to it.
    if (source.textureInst_)
        setTexture(source.textureInst_->clone().get());
    initMesh();
}

SceneObject2d::~SceneObject2d() = default;

void SceneObject2d::setTexture(TextureInst* textureInst)
{
    // The member serves size and hit tests, the material serves drawing. The size is not read
    // here; refreshSize picks it up on the next refresh.
    textureInst_ = textureInst;
    ORB_CHECK(materialInst_);
    if (materialInst_)
        materialInst_->getParams().setTexture(MaterialParams::TextureDiffuse, textureInst);
}

void SceneObject2d::removeTexture()
{
    // From here on flagIfSizeChanged compares the built size with zero, so the next update
    // collapses the quad.
    textureInst_ = nullptr;
    ORB_CHECK(materialInst_);
    if (!materialInst_)
        return;
    MaterialParams& params = materialInst_->getParams();
    const auto entry = params.findEntry(MaterialParams::TextureDiffuse);
    if (entry != params.endEntry())
        params.eraseEntry(entry);
}

TextureInst* SceneObject2d::getTexture() const
{
    ORB_CHECK(textureInst_);
    return textureInst_.get();
}

MaterialInst* SceneObject2d::getMaterialInst() const
{
    ORB_CHECK(materialInst_);
    return materialInst_.get();
}

float SceneObject2d::getAlphaBase() const
{
    ORB_CHECK(meshComponent_);
    if (!meshComponent_)
        return 1.0f;
    return meshComponent_->getOpacity();
}

void SceneObject2d::setAlphaBase(float value)
{
    ORB_CHECK(meshComponent_);
    if (!meshComponent_)
        return;
    meshComponent_->setOpacity(value);
    // The vertices carry the final opacity, so they need a rebuild only if that result changed.
    flagIfOpacityChanged();
}

float SceneObject2d::getAlphaAddition() const
{
    ORB_CHECK(meshComponent_);
    if (!meshComponent_)
        return 1.0f;
    return meshComponent_->getOpacityFactor();
}

void SceneObject2d::setAlphaAddition(float value)
{
    ORB_CHECK(meshComponent_);
    if (!meshComponent_)
        return;
    meshComponent_->setOpacityFactor(value);
    flagIfOpacityChanged();
}

void SceneObject2d::setColor(uint32_t argb)
{
    if (argb == color_)
        return;
    color_ = argb;
    meshDirty_ = true;
}

void SceneObject2d::setWidth(float width)
{
    // Cleared before the comparison: setting the width it already has must still stop refreshSize
    // from replacing it later.
    widthFromTexture_ = false;
    if (width == width_)
        return;
    width_ = width;
    meshDirty_ = true;
}

void SceneObject2d::setHeight(float height)
{
    heightFromTexture_ = false;
    if (height == height_)
        return;
    height_ = height;
    meshDirty_ = true;
}

void SceneObject2d::setSize(float width, float height)
{
    setWidth(width);
    setHeight(height);
}

void SceneObject2d::setPivot(const Vector2& pivot)
{
    if (pivot.x == pivot_.x && pivot.y == pivot_.y)
        return;
    pivot_ = pivot;
    meshDirty_ = true;
}

// With a texture the request waits until that is ready; without one, only if both sizes are to
// come from a texture. refresh repeats a waiting request with the remembered movesPosition.
void SceneObject2d::centerPivot(bool movesPosition)
{
    // A picture still loading shows the placeholder, whose size is not its
    // own: the request waits until the picture is there.
    const bool waitsForTexture =
        textureInst_ ? !isTextureReady(*textureInst_) : widthFromTexture_ && heightFromTexture_;
    if (waitsForTexture)
    {
        centerPivotPending_ = true;
        centerPivotMovesPosition_ = movesPosition;
        return;
    }
    centerPivotPending_ = false;
    centerPivotMovesPosition_ = false;
    // The pivot is derived from the size, so the frame must be read first.
    refreshSize();
    // Whole units, so a quad 101 wide gets 50, not 50.5.
    const Vector2 pivot(float(static_cast<uint32_t>(width_) / 2u), float(static_cast<uint32_t>(height_) / 2u));
    setPivot(pivot);
    // The corners have the pivot subtracted, so adding it here keeps an unrotated, unscaled quad
    // in place if its old pivot was zero.
    if (movesPosition)
        setPosition(getPosition() + Vector3(pivot.x, pivot.y, 0.0f));
}

Vector4& SceneObject2d::texCoordsEntry()
{
    if (texCoords_.empty())
    {
        texCoords_.resize(1, kFullTexture);
        meshDirty_ = true;
    }
    return texCoords_.front();
}

void SceneObject2d::setTexCoordsEntry(const Vector4& coords)
{
    Vector4& entry = texCoordsEntry();
    if (entry.x == coords.x && entry.y == coords.y && entry.z == coords.z && entry.w == coords.w)
        return;
    entry = coords;
    meshDirty_ = true;
}

void SceneObject2d::setTexCoords(float left, float top, float right, float bottom)
{
    setTexCoordsEntry(Vector4(left, top, right, bottom));
}

void SceneObject2d::setTexCoordsHorizontal(float left, float right)
{
    // The new rectangle is complete before setTexCoordsEntry writes, so c may refer to the very
    // entry being replaced. The single-edge setters rely on this too.
    const Vector4& c = texCoordsEntry();
    setTexCoordsEntry(Vector4(left, c.y, right, c.w));
}

void SceneObject2d::setTexCoordsVertical(float top, float bottom)
{
    const Vector4& c = texCoordsEntry();
    setTexCoordsEntry(Vector4(c.x, top, c.z, bottom));
}

void SceneObject2d::setTexCoordLeft(float value)
{
    const Vector4& c = texCoordsEntry();
    setTexCoordsEntry(Vector4(value, c.y, c.z, c.w));
}

void SceneObject2d::setTexCoordTop(float value)
{
    const Vector4& c = texCoordsEntry();
    setTexCoordsEntry(Vector4(c.x, value, c.z, c.w));
}

void SceneObject2d::setTexCoordRight(float value)
{
    const Vector4& c = texCoordsEntry();
    setTexCoordsEntry(Vector4(c.x, c.y, value, c.w));
}

void SceneObject2d::setTexCoordBottom(float value)
{
    const Vector4& c = texCoordsEntry();
    setTexCoordsEntry(Vector4(c.x, c.y, c.z, value));
}

void SceneObject2d::setVisible(bool visible)
{
    visible_ = visible;
    applyVisibility(*this, visible);
}

// Works on any node, so ScenePatch2d uses it too. Renderable components are switched directly,
// direct children are enabled or disabled as whole nodes, and the hook runs last.
void SceneObject2d::applyVisibility(SceneNode& node, bool visible)
{
    for (SceneNodeComponent* component : node.getComponents())
        if (RenderableComponent* renderable = component->asRenderable())
            renderable->setVisible(visible);
    for (SceneNode& child : node.getChildren())
        child.setEnabled(visible);
    if (visibilityHook_)
        visibilityHook_(node, visible);
}

// Takes a line through (x, y) along z into the quad's space and finds where it crosses z = 0. For
// an unrotated node at (100, 50, 0) with a zero pivot, the point (110, 60) gives hx = 10 and hy =
// 10.
bool SceneObject2d::hitTest(float x, float y) const
{
    if (!textureInst_ || !isEnabled() || !isPickable())
        return false;
    const Quaternion& r = getWorldRotation();
    const Quaternion inverse(-r.x, -r.y, -r.z, r.w);
    const Vector3& origin = getWorldPosition();
    const Vector3 p0 = inverse.rotate(Vector3(x, y, 0.0f) - origin);
    const Vector3 p1 = inverse.rotate(Vector3(x, y, 1.0f) - origin);
    // The line runs parallel to the quad, and t would divide by zero.
    if (p0.z == p1.z)
        return false;
    const float t = p0.z / (p0.z - p1.z);
    const float hx = p0.x + t * (p1.x - p0.x) + pivot_.x;
    const float hy = p0.y + t * (p1.y - p0.y) + pivot_.y;
    // The strict bounds leave out the border and ensure both sizes are positive before the
    // divisions below.
    if (!(hx > 0.0f && hx < width_ && hy > 0.0f && hy < height_))
        return false;
    const TextureFramePlain* frame = currentPlainFrame(*textureInst_);
    return !frame || frame->hitTestAlpha(hx / width_, hy / height_);
}

void SceneObject2d::refresh()
{
    // Runs first because it can change the position and pivot that the rest of the refresh uses.
    // If the texture is still loading, the request simply stays pending.
    if (centerPivotPending_)
        centerPivot(centerPivotMovesPosition_);
    SceneNode::refresh();
    refreshSize();
    flagIfOpacityChanged();
    updateMeshVertices();
}

void SceneObject2d::updateBeforeRender()
{
    flagIfOpacityChanged();
    flagIfSizeChanged();
    updateMeshVertices();
}

void SceneObject2d::initMesh()
{
    ORB_CHECK(mesh_);
    if (!mesh_)
        return;
    mesh_->lockIndices().setIndices(kQuadIndices, 6);
    mesh_->unlockIndices();
    updateMeshVertices();
}

void SceneObject2d::updateMeshVertices()
{
    if (!meshDirty_)
        return;
    meshDirty_ = false;
    // Saved for flagIfOpacityChanged, so it must be the value the colours below are made from.
    meshAlpha_ = finalOpacity();
    ORB_CHECK(mesh_);
    if (!mesh_)
        return;

    const uint32_t channels = static_cast<uint32_t>(texCoords_.size());
    MeshVertexData& vd = mesh_->lockVertices();
    vd.setFormat(MeshVertexData::VF_Colours, channels);
    vd.setNumVertices(4);
    for (uint32_t c = 0; c < channels; ++c)
        vd.setTexChannelDimensions(c, 2);

    RenderSystem* renderSystem = RenderSystem::instance();
    const Vector2 offset = renderSystem ? renderSystem->getTexelOffset() : Vector2(0.0f, 0.0f);
    // Without a texture all corners fall on one point. These zeros are recorded as the built size,
    // while width_ and height_ keep their values.
    const float w = textureInst_ ? width_ : 0.0f;
    const float h = textureInst_ ? height_ : 0.0f;
    meshWidth_ = w;
    meshHeight_ = h;

    // The pivot is the point of the quad that sits on the node's origin. With pivot (50, 20) and
    // no texel offset, a 101 by 40 quad runs from -50 to 51 across and -20 to 20 down.
    const float left = -pivot_.x - offset.x;
    const float top = -pivot_.y - offset.y;
    Vector3* positions = vd.getPositions();
    positions[0] = Vector3(left, top, 0.0f);
    positions[1] = Vector3(left, top + h, 0.0f);
    positions[2] = Vector3(left + w, top, 0.0f);
    positions[3] = Vector3(left + w, top + h, 0.0f);

    ORB_CHECK(vd.getNumTexChannels() > 0);
    ORB_CHECK(vd.getTexChannelDimensions(0) == 2);
    for (uint32_t c = 0; c < channels; ++c)
    {
        const Vector4& rect = texCoords_[c];
        float* uv = vd.getTexChannelCoords(c);
        // Same corner order as the positions: left top, left bottom, right top, right bottom.
        const float coords[8] = {rect.x, rect.y, rect.x, rect.w, rect.z, rect.y, rect.z, rect.w};
        std::copy(coords, coords + 8, uv);
    }

    if (uint32_t* colours = vd.getColours())
    {
        const uint32_t colour = multiplyColourAlpha(color_, meshAlpha_);
        std::fill(colours, colours + 4, colour);
    }
    mesh_->unlockVertices();
    notifyComponentsRefreshed();
}

void SceneObject2d::refreshSize()
{
    if (textureInst_ && (widthFromTexture_ || heightFromTexture_))
    {
        const TextureFramePlain* framePlain = currentPlainFrame(*textureInst_);
        ORB_CHECK(framePlain);
        if (framePlain)
        {
            // The size is the part of the frame the rectangle covers: 0 to 0.5 on a frame 256 wide
            // gives 128, and 0 to 2 gives 512.
            const Vector4& rect = texCoords_.front();
            if (widthFromTexture_)
                width_ = (rect.z - rect.x) * float(framePlain->getWidth());
            if (heightFromTexture_)
                height_ = (rect.w - rect.y) * float(framePlain->getHeight());
        }
    }
    flagIfSizeChanged();
}

float SceneObject2d::finalOpacity() const
{
    return meshComponent_ ? meshComponent_->getFinalOpacity() : 1.0f;
}

void SceneObject2d::flagIfOpacityChanged()
{
    if (finalOpacity() != meshAlpha_)
        meshDirty_ = true;
}

void SceneObject2d::flagIfSizeChanged()
{
    // Without a texture the mesh is built with zero size; comparing with width_ there would ask
    // for a rebuild before each render.
    if (textureInst_ ? (width_ != meshWidth_ || height_ != meshHeight_) : (meshWidth_ != 0.0f || meshHeight_ != 0.0f))
        meshDirty_ = true;
}
