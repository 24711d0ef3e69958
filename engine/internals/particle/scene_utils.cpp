/*
 * Loads a particle layout file into a component, and walks scene-node subtrees to gather bounds or
 * to set visibility and material. Loading has two layers: an inner function takes the file through
 * read, parse, load, validate and export, and an outer one turns exceptions from those steps into
 * a logged null. The subtree functions share one pattern: they handle the node's own components,
 * picked by asRenderable() or asMeshComponent(), then recurse into the children.
 */
#include "engine/internals/particle/scene_utils.h"

#include "engine/internals/engine/material_inst.h"
#include "engine/internals/engine/mesh_component.h"
#include "engine/internals/engine/renderable_component.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"
#include "engine/common/particles_layout/particles_layout.h"
#include "engine/common/particles_layout/particles_layout_exporter_render.h"
#include "engine/internals/physfs_ext/physfs_ext.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext_exceptions.h"

#include <tinyxml.h>

#include <exception>

namespace SceneUtils
{
namespace
{
std::unique_ptr<ParticleMesh::Component> buildParticlesComponent(const char* path, float presim)
{
    // Declared before the exporter that is built from it, so it is destroyed after the exporter.
    ParticlesLayout layout;
    const std::unique_ptr<char[]> text = PhysFsExt::stringFromFile(path);
    if (!text)
    {
        ORB_LOG_ERROR("loadParticlesComponent(): could not open file \"%s\"", path);
        return nullptr;
    }
    TiXmlDocument document;
    if (!TiXmlExt::parseDocument(document, text.get()))
    {
        ORB_LOG_ERROR("loadParticlesComponent(): could not parse file \"%s\": %s", path, document.ErrorDesc());
        return nullptr;
    }
    // Bad data may throw here, which the caller catches; validate() then stops a layout that was
    // read but is unusable before the exporter sees it.
    layout.load(document);
    bool valid = true;
    layout.validate(valid);
    if (!valid)
    {
        ORB_LOG_ERROR("loadParticlesComponent(): \"%s\" is not a valid layout", path);
        return nullptr;
    }
    // The exporter still owns the component if anything throws before this.
    ParticlesLayoutExporterRender exporter(layout);
    std::unique_ptr<ParticleMesh::Component> component = exporter.retrieveComponent();
    if (component)
        component->presimulate(presim);
    return component;
}
}

std::unique_ptr<ParticleMesh::Component> loadParticlesComponent(const char* path, float presim)
{
    // The layout reader and the exporter report bad data by throwing; callers
    // (widgets, timed effects) count on a null result instead.
    try
    {
        return buildParticlesComponent(path, presim);
    }
    catch (const TiXmlExt::Exception&)
    {
        ORB_LOG_ERROR("loadParticlesComponent(): \"%s\" could not be read", path);
    }
    catch (const std::exception& error)
    {
        ORB_LOG_ERROR("loadParticlesComponent(): \"%s\" could not be built: %s", path, error.what());
    }
    return nullptr;
}

namespace
{
// Adds to the box it is given, so a node without renderables leaves the result as it was.
void mergeWorldAabb(const SceneNode& node, Aabb& result)
{
    if (node.isMarkedForDestruction())
        return;
    for (SceneNodeComponent* component : node.getComponents())
        if (RenderableComponent* renderable = component->asRenderable())
            result.addBox(renderable->getWorldAabb());
    for (const SceneNode& child : node.getChildren())
        mergeWorldAabb(child, result);
}
}

Aabb computeWorldAabb(const SceneNode& node)
{
    // Without a renderable in the subtree, this default-constructed box is the result.
    Aabb result;
    mergeWorldAabb(node, result);
    return result;
}

// Unlike computeWorldAabb(), this also reaches nodes marked for destruction.
void setVisibleRecursive(SceneNode& node, bool visible)
{
    for (SceneNodeComponent* component : node.getComponents())
        if (RenderableComponent* renderable = component->asRenderable())
            renderable->setVisible(visible);
    for (SceneNode& child : node.getChildren())
        setVisibleRecursive(child, visible);
}

void setMaterialRecursive(SceneNode& node, Material* material)
{
    for (SceneNodeComponent* component : node.getComponents())
        if (MeshComponent* mesh = component->asMeshComponent())
        {
            // Must come before setMaterial(): on an instance shared with other components the new
            // material would show on them too. It also runs for a null material, which then leaves
            // the materials as they are.
            mesh->makeInstUnique();
            if (material && mesh->getMeshInst() && mesh->getMeshInst()->getMaterialInst())
                mesh->getMeshInst()->getMaterialInst()->setMaterial(*material);
        }
    for (SceneNode& child : node.getChildren())
        setMaterialRecursive(child, material);
}
}
