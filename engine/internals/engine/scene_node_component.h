#pragma once

#include "engine/internals/engine/scene_node.h"
#include "engine/internals/serialize/serializable.h"

class MeshComponent;
class RenderableComponent;

// Something a scene node carries and updates every frame. The node owns it;
// deleting a component directly detaches it from its node first.
class SceneNodeComponent : public Serializable
{
public:
    enum TypeId : int
    {
        CT_Plain = 1,
        CT_Skin = 2,
        CT_Renderable = 3,
        CT_Mesh = 4,
        CT_ParticleMesh = 5,
    };

    SceneNodeComponent() = default;
    SceneNodeComponent& operator=(const SceneNodeComponent&) = delete;

    virtual void update(float dt) {}
    virtual void setOwner(SceneNode* owner) { owner_ = owner; }
    virtual void clearOwner() { owner_ = nullptr; }
    virtual void onNodeRefreshed() {}
    virtual ~SceneNodeComponent();
    virtual int getTypeId() const { return CT_Plain; }
    virtual RenderableComponent* asRenderable() { return nullptr; }
    virtual MeshComponent* asMeshComponent() { return nullptr; }
    virtual bool isCloneable() const { return true; }
    // A free copy for a node copy.
    virtual SceneNodeComponent* clone() const = 0;
    virtual void link(const SceneNode::ClonePairs& pairs) {}

    void serialize(SerializeArchive& arc) override;

    SceneNode* getParent() const { return owner_; }
    // The owner removes and deletes the component after its next update pass.
    void markForDestruction() { markedForDestruction_ = true; }
    bool isMarkedForDestruction() const { return markedForDestruction_; }

protected:
    // Copies start free and unmarked.
    SceneNodeComponent(const SceneNodeComponent&) : Serializable() {}

private:
    SceneNode* owner_ = nullptr;
    bool markedForDestruction_ = false;
};
