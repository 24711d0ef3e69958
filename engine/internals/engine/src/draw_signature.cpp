/*
 * Records what a camera would draw as a list of 64-bit values, so that two recordings can be
 * compared. addScene walks the node tree and adds the view and each visible mesh with its material
 * and textures; objects go in by address, contents by version number. The same walk grows a
 * rectangle in normalized device coordinates, which reach turns into pixels. clear starts a new
 * recording, and several scenes can be added to one. Whatever cannot be described clears
 * described_, and such a signature equals none, not even itself.
 */
#include "engine/internals/engine/draw_signature.h"

#include "engine/internals/engine/material.h"
#include "engine/internals/engine/material_core.h"
#include "engine/internals/engine/material_inst.h"
#include "engine/internals/engine/material_params.h"
#include "engine/internals/engine/mesh.h"
#include "engine/internals/engine/mesh_component.h"
#include "engine/internals/engine/mesh_vertex_data.h"
#include "engine/internals/engine/scene.h"
#include "engine/internals/engine/scene_camera.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_core.h"
#include "engine/internals/engine/texture_frame.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/internals/engine/view.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <mutex>
#include <shared_mutex>

namespace
{
// Between scenes: a camera's scene drawn after another is not the same
// picture as the two drawn as one.
constexpr std::uint64_t sceneMark = 0x5343454E45ull;
}

void DrawSignature::clear()
{
    values_.clear();
    described_ = true;
    viewProjection_ = nullptr;
    // The bounds start inverted, left above right, which means nothing reached. A first point at x
    // = 0.2 sets both to 0.2 through min and max.
    reachLeft_ = 1.0f;
    reachBottom_ = 1.0f;
    reachRight_ = -1.0f;
    reachTop_ = -1.0f;
    reachesWhole_ = false;
}

bool DrawSignature::operator==(const DrawSignature& other) const
{
    return described_ && other.described_ && values_ == other.values_;
}

void DrawSignature::add(const void* pointer)
{
    add(std::uint64_t(reinterpret_cast<std::uintptr_t>(pointer)));
}

void DrawSignature::add(float value)
{
    // The bits are compared, not the numbers: 0.0 and -0.0 differ, and a NaN equals one with the
    // same bits.
    add(std::uint64_t(std::bit_cast<std::uint32_t>(value)));
}

void DrawSignature::add(const Matrix44& matrix)
{
    for (const auto& row : matrix.m)
        for (float value : row)
            add(value);
}

void DrawSignature::addScene(SceneCamera& camera, float aspect, float opacity)
{
    Scene& scene = camera.getScene();
    // Comes first, because the view and the final opacities are read after it.
    camera.prepareView(aspect, opacity);
    add(sceneMark);
    add(&camera);
    // Extra views draw what this one does not take down, lights change
    // what renderables draw with.
    if (!scene.getExtraViews().empty() || !scene.getLights().empty())
        described_ = false;
    addView(camera.getView());
    // Set for the length of the walk, where addReach needs it, and cleared afterwards so that no
    // pointer into the camera's view is kept.
    viewProjection_ = &camera.getView().getViewProjectionMatrix();
    addNode(scene.getWorld(), camera);
    viewProjection_ = nullptr;
    // Leaves the scene at full draw opacity, whatever opacity was passed in.
    scene.setDrawOpacity(1.0f);
}

DrawSignature::Area DrawSignature::reach(std::uint32_t width, std::uint32_t height, std::uint32_t margin) const
{
    // Without a full description or a bound, the whole target has to count as reached.
    if (!described_ || reachesWhole_)
        return {0, 0, width, height};
    if (reachLeft_ > reachRight_ || reachBottom_ > reachTop_)
        return {};
    // Rounds outward, widens by the margin and clamps to the target. The conversion to unsigned
    // comes last, as the widened value can be negative.
    const auto pixel = [margin](double at, std::uint32_t size, bool low) {
        const double grown = low ? std::floor(at) - margin : std::ceil(at) + margin;
        return std::uint32_t(std::clamp(grown, 0.0, double(size)));
    };
    // Maps -1..1 to pixels, with y flipped because rows count from the top. With width 200, margin
    // 1 and x from -0.5 to 0.5, the edges 50 and 150 become 49 and 151.
    const Area area{pixel((reachLeft_ + 1.0) * 0.5 * width, width, true),
                    pixel((1.0 - reachTop_) * 0.5 * height, height, true),
                    pixel((reachRight_ + 1.0) * 0.5 * width, width, false),
                    pixel((1.0 - reachBottom_) * 0.5 * height, height, false)};
    return area.isEmpty() ? Area{} : area;
}

void DrawSignature::addView(const View& view)
{
    add(view.getViewMatrix());
    add(view.getProjectionMatrix());
    add(std::uint64_t(view.isDepthSorted()));
    const Vector3& position = view.getCameraPosition();
    const Vector3& forward = view.getForwardAxis();
    for (float value : {position.x, position.y, position.z, forward.x, forward.y, forward.z})
        add(value);
}

// The walk of ViewGeneric::collectRenderables.
void DrawSignature::addNode(const SceneNode& node, const SceneCamera& camera)
{
    // A disabled node hides its whole subtree.
    if (!node.isEnabled())
        return;
    // The camera's own components are left out, but its children are still walked below.
    if (&node != &camera)
        for (SceneNodeComponent* component : node.getComponents())
        {
            RenderableComponent* renderable = component->asRenderable();
            if (!renderable || !renderable->isVisible() ||
                renderable->getFinalOpacity() <= std::numeric_limits<float>::min())
                continue;
            // A renderable that is not a mesh component cannot be taken down, which makes the
            // whole signature undescribed.
            if (const MeshComponent* mesh = component->asMeshComponent())
                addMesh(*mesh);
            else
                described_ = false;
        }
    // The order of the values counts, so the same children in another order give a different
    // signature.
    for (const SceneNode& child : node.getChildren())
        addNode(child, camera);
}

void DrawSignature::addMesh(const MeshComponent& component)
{
    add(&component);
    add(component.getFinalOpacity());
    add(component.getParent() ? component.getParent()->getWorldMatrix() : Matrix44());
    addReach(component);
    const Mesh* mesh = component.getSubsetMesh(0);
    add(mesh);
    if (mesh)
    {
        // The address stays the same when a mesh is changed in place; the version tells the two
        // contents apart.
        add(mesh->getContentVersion());
        add(mesh->getPlatformMesh());
        add(std::uint64_t(mesh->getPrimitiveType()));
    }
    const MaterialInst* inst = component.getSubsetMaterial(0);
    add(inst);
    if (!inst)
        return;
    const Material* material = inst->getMaterial();
    const MaterialCore* core = material ? material->getCore() : nullptr;
    add(material);
    add(core);
    // Textures come from two places: those the core holds itself, and those set in the instance's
    // parameters below.
    if (core)
        core->forEachOwnTexture([this](const TextureInst& texture) { addTexture(texture); });
    const MaterialParams& params = inst->getParams();
    // The key is added along with the value, so the same value under another parameter makes a
    // difference.
    for (const auto& [key, texture] : params.getTextures())
    {
        add(std::uint64_t(key));
        add(texture.get());
        if (texture)
            addTexture(*texture);
    }
    for (const auto& [key, value] : params.getVectors3())
    {
        add(std::uint64_t(key));
        for (float part : {value.x, value.y, value.z})
            add(part);
    }
    for (const auto& [key, value] : params.getVectors2())
    {
        add(std::uint64_t(key));
        add(value.x);
        add(value.y);
    }
    for (const auto& [key, value] : params.getFloats())
    {
        add(std::uint64_t(key));
        add(value);
    }
}

// Every frame, not only the current one: materials bind frames at an offset
// from it.
void DrawSignature::addTexture(const TextureInst& texture)
{
    const TextureCore* core = texture.getTexture();
    add(core);
    add(std::uint64_t(texture.getCurrentFrameIndex()));
    add(texture.getFrameProgress());
    if (!core)
        return;
    for (std::size_t i = 0; i < core->getFrameCount(); ++i)
    {
        const TextureFrame* frame = core->getFrame(i);
        add(frame);
        if (frame)
            add(frame->getContentVersion());
    }
}

void DrawSignature::addReach(const MeshComponent& component)
{
    const Mesh* mesh = component.getSubsetMesh(0);
    if (reachesWhole_ || !mesh || !viewProjection_)
        return;
    const int type = mesh->getPrimitiveType();
    Aabb box;
    {
        // The format and the box are read under one lock. The box is copied out, so the matrix
        // work below runs without it.
        const std::shared_lock lock(mesh->getVertexMutex());
        const std::uint32_t moved = MeshVertexData::VF_BlendWeights | MeshVertexData::VF_ExtraVectors;
        // The box is taken as the bound only for triangle lists and strips whose format has
        // neither flag. Anything else counts as reaching the whole target.
        if ((type != PT_TriangleList && type != PT_TriangleStrip) || (mesh->getVertexData().getFormat() & moved))
        {
            reachesWhole_ = true;
            return;
        }
        box = mesh->getBoundingBox();
    }
    // An empty mesh draws nothing.
    if (!box.isValid())
        return;
    // Points are row vectors, so the world matrix stands on the left and is applied first.
    const Matrix44 transform = Matrix44::multiply(
        component.getParent() ? component.getParent()->getWorldMatrix() : Matrix44(), *viewProjection_);
    // The three bits of corner choose max or min for x, y and z: corner 5, binary 101, takes max
    // x, min y and max z.
    for (int corner = 0; corner < 8; ++corner)
    {
        const float in[3] = {(corner & 1) ? box.max_.x : box.min_.x, (corner & 2) ? box.max_.y : box.min_.y,
                             (corner & 4) ? box.max_.z : box.min_.z};
        float out[4];
        for (int j = 0; j < 4; ++j)
            out[j] =
                in[0] * transform.m[0][j] + in[1] * transform.m[1][j] + in[2] * transform.m[2][j] + transform.m[3][j];
        // A corner level with or behind the eye has no usable projection, as w is not positive
        // there. The negated comparison also catches a NaN in w.
        if (!(out[3] > std::numeric_limits<float>::epsilon()) || !std::isfinite(out[0]) || !std::isfinite(out[1]))
        {
            reachesWhole_ = true;
            return;
        }
        const float x = out[0] / out[3];
        const float y = out[1] / out[3];
        // With w positive at all eight corners, the projected box lies within the rectangle around
        // its projected corners.
        reachLeft_ = std::min(reachLeft_, x);
        reachRight_ = std::max(reachRight_, x);
        reachBottom_ = std::min(reachBottom_, y);
        reachTop_ = std::max(reachTop_, y);
    }
}
