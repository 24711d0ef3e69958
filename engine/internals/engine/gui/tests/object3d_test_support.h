/*
 * Supplies the object3d tests with a world that also runs the scene manager, and with a small
 * scene tree to put into it. treeScene builds the nodes and hangs pickableQuad on one of them, and
 * registerScene hands the finished scene to the manager under a name that layouts can refer to.
 * The world has to be set up first, because these helpers work through the render system, the
 * material manager and the scene manager.
 */
#pragma once

#include "engine/internals/engine/gui/tests/gui_drawing_world.h"
#include "engine/internals/engine/material_inst.h"
#include "engine/internals/engine/material_man.h"
#include "engine/internals/engine/mesh.h"
#include "engine/internals/engine/mesh_component.h"
#include "engine/internals/engine/mesh_inst.h"
#include "engine/internals/engine/resource_scene.h"
#include "engine/internals/engine/scene.h"
#include "engine/internals/engine/scene_man.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/engine/scene_node_animation_set.h"
#include "engine/internals/engine/texture_inst.h"
#include "engine/externals/rs/typed/resource_name.h"

#include <memory>
#include <string>

namespace GuiTest
{
// The drawing world with the scene manager.
class Object3dWorld : public GuiDrawingWorld
{
public:
    void SetUp() override
    {
        GuiDrawingWorld::SetUp();
        SceneMan::initialize();
    }
    void TearDown() override
    {
        // Reverse of SetUp: the scene manager, started last, goes down while the drawing world
        // beneath it still exists.
        SceneMan::shutdown();
        GuiDrawingWorld::TearDown();
    }
};

// Makes a scene the manager's resource of that name, as if it had been loaded.
inline void registerScene(const std::string& name, std::unique_ptr<Scene> scene)
{
    // The scene moves into the resource, so the caller cannot use it afterwards. The name is
    // normalized before it becomes the key.
    SceneMan::instance()->setResource(normalizeResourceName(name.c_str()), new ResourceScene(std::move(scene)));
}

// A quad 200 by 200 around the node's origin, facing the camera; the right
// quarter of its texture (u from 0.75) is transparent.
inline MeshComponent* pickableQuad()
{
    // Made at the first call and shared by later quads, so the render world must already be up by
    // then.
    static boost::intrusive_ptr<Texture> texture = RenderTestWorld::makeTexture(
        "object3d_right_quarter_transparent", 5, 1, [](uint32_t x, uint32_t) { return x >= 3 ? 0u : 0xFF0000FFu; });
    MeshPtr mesh = RenderTestWorld::renderSystem().createStaticMesh(PT_TriangleList);
    MeshVertexData& vd = mesh->lockVertices();
    // Format, channel dimensions and vertex count come before the loop, which writes into the
    // arrays they describe.
    vd.setFormat(0, 1);
    vd.setTexChannelDimensions(0, 2);
    vd.setNumVertices(4);
    const float corners[4][4] = {{-100, -100, 0, 0}, {100, -100, 1, 0}, {100, 100, 1, 1}, {-100, 100, 0, 1}};
    for (std::size_t i = 0; i < 4; ++i)
    {
        vd.getPositions()[i] = {corners[i][0], corners[i][1], 0.0f};
        // Two floats per vertex: vertex 2 fills slots 4 and 5 with its u and v.
        vd.getTexChannelCoords(0)[2 * i] = corners[i][2];
        vd.getTexChannelCoords(0)[2 * i + 1] = corners[i][3];
    }
    mesh->unlockVertices();
    // Two triangles that share the diagonal from corner 0 to corner 2.
    const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    mesh->lockIndices().setIndices(indices, 6);
    mesh->unlockIndices();
    boost::intrusive_ptr<MaterialInst> material =
        MaterialMan::instance()->loadResource("/materials/quad_tex")->createInst();
    material->getParams().setTexture(MaterialParams::TextureDiffuse, texture->createInst().get());
    return new MeshComponent(mesh->createInst(material.get()).get());
}

// "_root" > "body" (the quad; with animated, the set "loaded_anim") >
// "_spark", "hand" > "_tip".
inline std::unique_ptr<Scene> treeScene(bool animated = false)
{
    auto scene = std::make_unique<Scene>("tree");
    SceneNode& root = scene->getWorld();
    root.setName("_root");
    // Returns the new node so that calls can nest: the inner call for "hand" yields the parent of
    // "_tip".
    const auto add = [&scene](const char* name, SceneNode& parent) -> SceneNode& {
        SceneNode* node = scene->createNode(name);
        parent.attachChild(*node);
        return *node;
    };
    SceneNode& body = add("body", root);
    body.attachComponent(pickableQuad());
    add("_spark", body);
    add("_tip", add("hand", body));
    if (animated)
    {
        // No animation data is added to the set; its name and whether it plays are what the tests
        // look at.
        SceneNodeAnimationSetPtr set(new SceneNodeAnimationSet(CrcString(SceneMan::ColladaAnimationName)));
        body.getAnimationController().addAnimationSet(set->createInst(body, nullptr), 1.0f);
    }
    return scene;
}
}
