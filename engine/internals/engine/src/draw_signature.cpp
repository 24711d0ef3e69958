#include "engine/draw_signature.h"

#include "engine/material.h"
#include "engine/material_core.h"
#include "engine/material_inst.h"
#include "engine/material_params.h"
#include "engine/mesh.h"
#include "engine/mesh_component.h"
#include "engine/scene.h"
#include "engine/scene_camera.h"
#include "engine/texture.h"
#include "engine/texture_core.h"
#include "engine/texture_frame.h"
#include "engine/texture_inst.h"
#include "engine/view.h"

#include <bit>
#include <limits>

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
    camera.prepareView(aspect, opacity);
    add(sceneMark);
    add(&camera);
    // Extra views draw what this one does not take down, lights change
    // what renderables draw with.
    if (!scene.getExtraViews().empty() || !scene.getLights().empty())
        described_ = false;
    addView(camera.getView());
    addNode(scene.getWorld(), camera);
    scene.setDrawOpacity(1.0f);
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
    if (!node.isEnabled())
        return;
    if (&node != &camera)
        for (SceneNodeComponent* component : node.getComponents())
        {
            RenderableComponent* renderable = component->asRenderable();
            if (!renderable || !renderable->isVisible() ||
                renderable->getFinalOpacity() <= std::numeric_limits<float>::min())
                continue;
            if (const MeshComponent* mesh = component->asMeshComponent())
                addMesh(*mesh);
            else
                described_ = false;
        }
    for (const SceneNode& child : node.getChildren())
        addNode(child, camera);
}

void DrawSignature::addMesh(const MeshComponent& component)
{
    add(&component);
    add(component.getFinalOpacity());
    add(component.getParent() ? component.getParent()->getWorldMatrix() : Matrix44());
    const Mesh* mesh = component.getSubsetMesh(0);
    add(mesh);
    if (mesh)
    {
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
    if (core)
        core->forEachOwnTexture([this](const TextureInst& texture) { addTexture(texture); });
    const MaterialParams& params = inst->getParams();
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
