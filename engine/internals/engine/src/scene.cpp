/*
 * Owns a tree of nodes below a world node, updates it and builds nodes of the various kinds.
 * update first deletes what was marked for destruction, then clears the lights and extra views and
 * visits the enabled nodes from the parents down. Between updates, forceRefresh and
 * updateDirtyRecursive bring only the changed parts up to date, with a time step of zero. Nodes
 * handed to deleteLater wait in a separate list.
 */
#include "engine/internals/engine/scene.h"

#include "engine/internals/engine/material_man.h"
#include "engine/internals/engine/scene_bone.h"
#include "engine/internals/engine/scene_camera_ortho.h"
#include "engine/internals/engine/scene_camera_perspective.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/scene_text_ex.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/serialize_archive.h"

#include <algorithm>

Scene::Scene(const std::string& name) : name_(name)
{
    world_ = createNode(CrcString("WORLD"));
}

// Only the name and the tree are copied, the nodes being cloned into this scene; lights and
// pending deletions start empty.
Scene::Scene(const Scene& other) : Serializable(other), name_(other.name_)
{
    world_ = other.world_->clone(*this);
}

Scene::~Scene()
{
    ORB_CHECK(world_);
    if (world_)
        delete world_;
    deleteMarkedLooseNodes();
}

Scene* Scene::clone(const Scene& other)
{
    return new Scene(other);
}

// Loading replaces the whole tree, so pointers to earlier nodes become invalid; the fresh world
// node then reads its contents from the archive.
void Scene::serialize(SerializeArchive& arc)
{
    int version = 1;
    arc % version;
    if (arc.isLoading())
    {
        delete world_;
        world_ = createNode(CrcString("WORLD"));
    }
    else
    {
        ORB_CHECK(world_->getType() == SNT_Node);
    }
    arc % static_cast<Serializable&>(*world_);
}

void Scene::update(float dt)
{
    deleteMarkedLooseNodes();
    if (markedNodes_ != 0)
        deleteMarkedNodes(*world_);
    lights_.clear();
    extraViews_.clear();
    world_->resetAnimAdditions();
    for (SceneNode& child : world_->getChildren())
        child.resetAnimAdditionsRecursive(false);
    updateRecursive(*world_, dt);
}

bool Scene::deleteMarkedNodes(SceneNode& node)
{
    // The world is never deleted, even when marked.
    if (node.isMarkedForDestruction() && &node != world_)
    {
        delete &node;
        return true;
    }
    auto& children = node.getChildren();
    for (auto it = children.begin(); it != children.end();)
    {
        // Step on before the call, which may delete the child and so take it out of this list.
        SceneNode& child = *it++;
        deleteMarkedNodes(child);
    }
    return false;
}

// The deletion waits for the next update or the scene's destruction. A repeated request is
// ignored, since a node listed twice could be deleted twice.
void Scene::deleteLater(SceneNode& node)
{
    if (std::find(markedLoose_.begin(), markedLoose_.end(), &node) == markedLoose_.end())
        markedLoose_.push_back(&node);
}

// Lowers the count by one per call, so it must be called once per mark; a node that is not on the
// loose list is simply not found there.
void Scene::forgetMarked(const SceneNode& node)
{
    ORB_CHECK(markedNodes_ != 0);
    --markedNodes_;
    std::erase(markedLoose_, &node);
}

void Scene::deleteMarkedLooseNodes()
{
    // Each deletion takes the node and its marked descendants off the list; a
    // node attached since it was marked goes with its tree instead.
    while (!markedLoose_.empty())
    {
        SceneNode* node = markedLoose_.back();
        markedLoose_.pop_back();
        if (!node->getParent())
            delete node;
    }
}

// Parents come before children, and a disabled node holds back its whole subtree.
void Scene::updateRecursive(SceneNode& node, float dt)
{
    if (!node.isEnabled())
        return;
    node.update(dt);
    node.updateComponents(dt);
    node.postUpdate(dt);
    for (SceneNode& child : node.getChildren())
        updateRecursive(child, dt);
}

// A dirty node has its whole subtree updated, so the search goes no deeper there; the zero time
// step recomputes state without moving time on.
void Scene::updateDirtyRecursive(SceneNode& node)
{
    if (node.isDirty())
    {
        updateRecursive(node, 0.0f);
        return;
    }
    for (SceneNode& child : node.getChildren())
        updateDirtyRecursive(child);
}

// Recurses to the root first, so the topmost dirty ancestor is updated before those below it.
void Scene::updateDirtyAncestors(SceneNode& node)
{
    if (SceneNode* parent = node.getParent())
        updateDirtyAncestors(*parent);
    if (node.isDirty())
        updateRecursive(node, 0.0f);
}

// Null means the whole scene. For a single node, dirty ancestors come first, since its world
// placement builds on theirs.
void Scene::forceRefresh(SceneNode* node)
{
    SceneNode& start = node ? *node : *world_;
    if (node)
    {
        if (SceneNode* parent = node->getParent())
            updateDirtyAncestors(*parent);
        if (node->isDirty())
            updateRecursive(*node, 0.0f);
    }
    start.resetAnimAdditionsRecursive(true);
    updateDirtyRecursive(start);
}

void Scene::updateBeforeRenderRecursive(SceneNode* node)
{
    SceneNode& start = node ? *node : *world_;
    start.updateBeforeRender();
    for (SceneNode& child : start.getChildren())
        updateBeforeRenderRecursive(&child);
}

SceneNode* Scene::createNode(const CrcString& name)
{
    auto* node = new SceneNode(*this, name);
    node->onCreated();
    return node;
}

SceneBone* Scene::createBone(const CrcString& name)
{
    auto* bone = new SceneBone(*this, name);
    bone->onCreated();
    return bone;
}

SceneObject2d* Scene::createObject2d(const CrcString& name)
{
    auto* object = new SceneObject2d(*this, name);
    object->onCreated();
    return object;
}

SceneText* Scene::createText(const CrcString& name)
{
    auto* text = new SceneText(*this, name, *MaterialMan::instance()->loadResource("materials/text"));
    text->onCreated();
    return text;
}

SceneTextEx* Scene::createTextEx(const CrcString& name)
{
    auto* text = new SceneTextEx(*this, name, *MaterialMan::instance()->loadResource("materials/text"));
    text->onCreated();
    return text;
}

SceneCameraOrtho* Scene::createCameraOrtho(const CrcString& name, float width, float height, float nearPlane,
                                           float farPlane, int sizeMode)
{
    auto* camera = new SceneCameraOrtho(*this, name, width, height, nearPlane, farPlane, sizeMode);
    camera->onCreated();
    return camera;
}

SceneCameraPerspective* Scene::createCameraPerspective(const CrcString& name, float fovDegrees, float nearPlane,
                                                       float farPlane)
{
    auto* camera = new SceneCameraPerspective(*this, name, fovDegrees, nearPlane, farPlane);
    camera->onCreated();
    return camera;
}

namespace
{
struct PickState
{
    float x;
    float y;
    SceneObject2d* best = nullptr;
    float bestZ = 0.0f;
};

// Every node is visited whatever its state; among hits the smallest world z
// wins, and on equal z the one visited last.
void pickRecursive(SceneNode& node, bool isRoot, PickState& state)
{
    if (!isRoot)
    {
        if (SceneObject2d* object = node.asObject2d())
        {
            const float z = object->getWorldPosition().z;
            // Hits at z 2, 1 and 1 in visiting order give the third. The test of best comes first,
            // so bestZ is not compared before there is a hit.
            if (object->hitTest(state.x, state.y) && (!state.best || z <= state.bestZ))
            {
                state.best = object;
                state.bestZ = z;
            }
        }
    }
    for (SceneNode& child : node.getChildren())
        pickRecursive(child, false, state);
}
} // namespace

// The world node itself is not tested; the result is null when nothing is hit.
SceneObject2d* Scene::pickObject2dAt(unsigned x, unsigned y)
{
    PickState state{float(x), float(y)};
    pickRecursive(*world_, true, state);
    return state.best;
}
