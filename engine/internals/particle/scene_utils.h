#pragma once

#include "engine/internals/math/aabb.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>

class Material;
class SceneNode;

namespace ParticleMesh
{
class Component;
}

// Operations on scene-node subtrees that many callers share. It loads
// particles, so it lives with the particle library rather than in the scene's.
namespace SceneUtils
{
// The effect of a ".psysl" file as a component for the caller to attach,
// pre-simulated by presim seconds at its first update. Never throws: every
// failure is logged once with the path and gives null.
std::unique_ptr<ParticleMesh::Component> loadParticlesComponent(const char* path, float presim);

// The union of the boxes of the subtree's renderables; nodes marked for
// destruction are left out with their subtrees.
Aabb computeWorldAabb(const SceneNode& node);

void setVisibleRecursive(SceneNode& node, bool visible);

// Every mesh component of the subtree gets its own mesh instance, drawn with
// the given material.
void setMaterialRecursive(SceneNode& node, Material* material);
}
