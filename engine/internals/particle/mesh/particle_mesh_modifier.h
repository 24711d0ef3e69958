#pragma once

#include "engine/internals/intrusive_ptr/intrusive_ptr_base.h"

#include <boost/intrusive_ptr.hpp>

class MeshIndexData;
class MeshInst;
class MeshVertexData;
class ParticleEmitter;
class View;

namespace ParticleMesh
{
class Component;

// What a mesh modifier works on while the component's mesh is locked.
struct ModifierContext
{
    Component& component;
    const View& view;
    ParticleEmitter& emitter;
    MeshInst& meshInst;
    MeshVertexData& vertices;
    MeshIndexData& indices;
};

// One step of building a particle mesh; the component runs its modifiers in
// order for every view. Sources and storages are borrowed from the emitter.
class Modifier : public virtual IntrusivePtrBase
{
public:
    virtual void modifyMesh(ModifierContext& context) = 0;
};

using ModifierPtr = boost::intrusive_ptr<Modifier>;
}
