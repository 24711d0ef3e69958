/*
 * Finds scene nodes by name and builds node trees from XML scene lists. A list entry may be a
 * Collada scene, another scene file or nodes written in place; each is added below the node given,
 * and relative paths are resolved against the file that holds the entry. The first character of a
 * node's name steers what is shown: "_" hides the node's own renderables and "!" shields its whole
 * subtree from that. Further functions look through a finished tree for textures not yet loaded or
 * end its particle effects.
 */
#include "game/src/helpers/scene_helpers.h"

#include "game/src/helpers/particle_set_component.h"
#include "game/src/helpers/scene_loader.h"

#include "engine/internals/engine/material_inst.h"
#include "engine/internals/engine/renderable_component.h"
#include "engine/internals/engine/resource_scene.h"
#include "engine/internals/engine/scene.h"
#include "engine/internals/engine/scene_man.h"
#include "engine/internals/engine/scene_object2d.h"
#include "engine/internals/engine/texture.h"
#include "engine/internals/engine/texture_inst.h"
#include "game/src/fx/particles_start_stop.h"
#include "engine/internals/particle/mesh/particle_mesh_component.h"
#include "engine/internals/particle/scene_utils.h"
#include "engine/internals/physfs_ext/physfs_ext.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <cstdio>
#include <stdexcept>
#include <string_view>

namespace Helpers
{
namespace
{
constexpr std::size_t FormattedNameSize = 260;

std::string formatName(const char* format, int index)
{
    char buffer[FormattedNameSize];
    // The format must take exactly one int. Longer results are cut to 259 characters and still end
    // in a null, so a very long name fails to be found instead of overrunning the buffer.
    std::snprintf(buffer, sizeof buffer, format, index);
    return buffer;
}

void logNotFound(const CrcString& name)
{
    ORB_LOG_ERROR("scene node \"%s\" not found", name.text.c_str());
}

void attachParticlesTo(const TiXmlElement& owner, SceneNode& node, const std::string& path)
{
    for (const TiXmlElement* particles = owner.FirstChildElement("particles"); particles;
         particles = particles->NextSiblingElement("particles"))
    {
        // Relative sources are resolved against the file that holds the element, not against the
        // Collada file the node came from.
        const std::string layout = makeAbsoluteResourcePath(TiXmlExt::attributeTextChecked(particles, "src"), path);
        // Without the attribute the effect starts with no simulated lead time.
        const float presim = TiXmlExt::readAttr<float>(particles, "presim", 0.0f);
        // A layout that does not load has been reported by the particle code.
        if (std::unique_ptr<ParticleMesh::Component> component =
                SceneUtils::loadParticlesComponent(layout.c_str(), presim))
            node.attachComponent(component.release());
    }
}

void attachConnectedParticles(const TiXmlElement& element, SceneNode& copy, const std::string& path)
{
    if (const TiXmlElement* autoNodes = element.FirstChildElement("nodes_auto"))
    {
        std::vector<SceneNode*> masks;
        copy.collectNodesMatching("_", masks);
        // Each node collected gets its own instance of each <particles> child, so the number of
        // systems is the product of the two.
        for (SceneNode* mask : masks)
            attachParticlesTo(*autoNodes, *mask, path);
    }
    for (const TiXmlElement* nodeElement = element.FirstChildElement("node"); nodeElement;
         nodeElement = nodeElement->NextSiblingElement("node"))
    {
        const CrcString name(TiXmlExt::attributeTextChecked(nodeElement, "name"));
        SceneNode* node = copy.findNode(name);
        if (!node)
        {
            ORB_LOG_ERROR("Can't find node '%s' for particles", name.text.c_str());
            // A wrong name costs only its own particles; the remaining <node> elements are still
            // handled.
            continue;
        }
        attachParticlesTo(*nodeElement, *node, path);
    }
}

// False when the list has to stop: the file could not be read or parsed.
bool attachSceneFile(std::vector<std::string>* dependencies, const TiXmlElement& sceneElement, SceneNode& node,
                     const std::string& path)
{
    const std::string file = makeAbsoluteResourcePath(TiXmlExt::attributeText(&sceneElement, "src"), path);
    // Recorded before the file is read, so a file that turns out to be absent or broken is listed
    // as a dependency too.
    if (dependencies)
        dependencies->push_back(file);
    std::size_t size = 0;
    const std::unique_ptr<std::uint8_t[]> data = PhysFsExt::bufferFromFile(file.c_str(), size);
    if (!data)
    {
        ORB_LOG_ERROR("could not open file \"%s\"", file.c_str());
        return false;
    }
    TiXmlDocument document;
    // The size is passed along because the buffer is raw file data, not a string whose end could
    // be searched for.
    if (!TiXmlExt::parseDocument(document, std::string_view(reinterpret_cast<const char*>(data.get()), size)))
    {
        ORB_LOG_ERROR("could not parse file \"%s\": %s", file.c_str(), document.ErrorDesc());
        return false;
    }
    // A broken scene file must not keep the rest of the list from loading.
    try
    {
        const TiXmlElement* root = document.FirstChildElement("scene");
        if (!root)
            throw TiXmlExt::ElementException(file, "scene");
        // The loaded file's own path is handed on, so that relative paths inside it start from its
        // folder and not from that of the list.
        loadSceneNodeTreeFromXml(node, *root, file);
    }
    catch (const TiXmlExt::Exception& exception)
    {
        ORB_LOG_ERROR("could not parse file \"%s\": %s caught", file.c_str(),
                      boost::core::demangle(typeid(exception).name()).c_str());
    }
    catch (const std::exception& exception)
    {
        ORB_LOG_ERROR("could not parse file \"%s\": %s caught", file.c_str(),
                      boost::core::demangle(typeid(exception).name()).c_str());
    }
    // Also reached after a caught exception: only a file that cannot be read or parsed as XML ends
    // the list.
    return true;
}
}

// For nodes the caller cannot do without: the result is a reference, and an absent node is logged
// and then raised as std::runtime_error.
SceneNode& getSceneNodeChecked(const CrcString& name, SceneNode& parent)
{
    LoggerPrefix prefix("Helpers::getSceneNodeChecked()");
    SceneNode* node = parent.findNode(name);
    if (!node)
    {
        logNotFound(name);
        throw std::runtime_error("scene node not found");
    }
    return *node;
}

// For nodes that may be missing: the absence is logged and null returned, so the caller has to
// test the result.
SceneNode* getSceneNodeSoftChecked(const CrcString& name, SceneNode& parent)
{
    LoggerPrefix prefix("Helpers::getSceneNodeSoftChecked()");
    SceneNode* node = parent.findNode(name);
    if (!node)
        logNotFound(name);
    return node;
}

SceneNode& getSceneNodeCheckedFormatted(const char* format, int index, SceneNode& parent)
{
    LoggerPrefix prefix("Helpers::getSceneNodeCheckedFormatted()");
    // The name is built first and then looked up as usual, so an absent node is logged under its
    // final name and throws.
    return getSceneNodeChecked(CrcString(formatName(format, index)), parent);
}

SceneNode* getSceneNodeSoftCheckedFormatted(const char* format, int index, SceneNode& parent)
{
    LoggerPrefix prefix("Helpers::getSceneNodeSoftCheckedFormatted()");
    // Returns null for an absent node, after logging the name with the index filled in.
    return getSceneNodeSoftChecked(CrcString(formatName(format, index)), parent);
}

void logWrongSceneNodeType(const char* className, const CrcString& name)
{
    ORB_LOG_ERROR("Helpers::getSceneNodeSoftChecked<%s>(): scene node \"%s\" has wrong type", className,
                  name.text.c_str());
}

SceneNode* findBrokenLampNode(SceneNode& parent, int index)
{
    LoggerPrefix prefix("Helpers::findBrokenLampNode()");
    // Unlike the soft-checked search, this logs nothing when the node is absent and just returns
    // null. The index is padded to two digits: 7 looks for "lamp_broken_07", 12 for
    // "lamp_broken_12".
    return parent.findNode(CrcString(formatName("lamp_broken_%02d", index)));
}

void attachScenesFromXml(std::vector<std::string>* dependencies, const TiXmlElement& element, SceneNode& node,
                         const std::string& path)
{
    LoggerPrefix prefix("Helpers::attachScenesFromXml()");
    for (const TiXmlElement* scene = element.FirstChildElement("scene"); scene;
         scene = scene->NextSiblingElement("scene"))
    {
        // The "dae" attribute wins when an element has both. An element with neither holds its
        // nodes itself. Exceptions from the Collada and in-place forms are not caught here and
        // reach the caller, whereas those from loading a parsed scene file are logged in
        // attachSceneFile().
        if (TiXmlExt::attributeText(scene, "dae"))
            attachDAESceneFromXml(path, *scene, node);
        else if (TiXmlExt::attributeText(scene, "src"))
        {
            if (!attachSceneFile(dependencies, *scene, node, path))
                return;
        }
        else
            loadSceneNodeTreeFromXml(node, *scene, path);
    }
    hideMasks(node);
}

void attachDAESceneFromXml(const std::string& path, const TiXmlElement& sceneElement, SceneNode& node)
{
    LoggerPrefix prefix("Helpers::attachDAESceneFromXml()");
    // The attributes are read before anything is attached, so a missing "dae" leaves the node as
    // it was.
    const std::string dae = makeAbsoluteResourcePath(TiXmlExt::attributeTextChecked(&sceneElement, "dae"), path);
    const CrcString animName(TiXmlExt::readAttr<std::string>(&sceneElement, "anim_name", "anim"));
    const bool playLooped = TiXmlExt::readAttr<bool>(&sceneElement, "play_looped", false);
    const bool noHideMasks = TiXmlExt::readAttr<bool>(&sceneElement, "no_hide_masks", false);

    SceneMan* scenes = SceneMan::instance();
    ORB_CHECK(scenes);
    if (!scenes)
        return;
    const boost::intrusive_ptr<ResourceScene> resource = scenes->loadResource(dae);
    if (!resource || !resource->scene)
        return;
    // The resource belongs to the scene manager and may be in use elsewhere, so the animation
    // links are changed on a private clone. The clone's world is then copied into the target
    // scene, and the clone itself goes away on return.
    const std::unique_ptr<Scene> temporary(Scene::clone(*resource->scene));
    temporary->getWorld().linkAnimationSetsRecursive(CrcString(SceneMan::ColladaAnimationName), animName);

    Scene& target = node.getScene();
    SceneNode* copy = temporary->getWorld().clone(target);
    SceneNode* parent = &node;
    if (noHideMasks)
    {
        // hideMasks() turns back at a name that begins with "!", so masks below this extra node
        // keep their visibility.
        SceneNode* shield = target.createNode(CrcString("!"));
        node.attachChild(*shield);
        parent = shield;
    }
    parent->attachChild(*copy);
    // Applied to the root of the copy, so the whole Collada scene moves as one. Coordinates left
    // out count as 0; without the element the copy keeps the position it came with.
    if (const TiXmlElement* position = sceneElement.FirstChildElement("position"))
        copy->setPosition(Vector3(TiXmlExt::readAttr<float>(position, "x", 0.0f),
                                  TiXmlExt::readAttr<float>(position, "y", 0.0f),
                                  TiXmlExt::readAttr<float>(position, "z", 0.0f)));
    if (playLooped)
        copy->playAnimationSetRecursive(CrcString("anim"), true, true);
    if (const TiXmlElement* particles = sceneElement.FirstChildElement("connected_particles"))
        attachConnectedParticles(*particles, *copy, path);
}

void hideMasks(SceneNode& node)
{
    const std::string& name = node.getName().text;
    // The whole subtree is left alone, including nodes in it whose names begin with "_".
    if (!name.empty() && name.front() == '!')
        return;
    if (!name.empty() && name.front() == '_')
    {
        // Only the node's own components are hidden. A child "b" of "_a" is judged by its own name
        // in the loop below and stays visible.
        for (SceneNodeComponent* component : node.getComponents())
            if (RenderableComponent* renderable = component->asRenderable())
                renderable->setVisible(false);
    }
    for (SceneNode& child : node.getChildren())
        hideMasks(child);
}

Vector3 getCenter(const SceneObject2d& object)
{
    const Vector3& world = object.getWorldPosition();
    // The position marks the pivot, so taking the pivot off gives the corner and half the size
    // leads to the middle: x 100, pivot 20 and width 60 give 110. Rotation does not enter the sum,
    // and z is passed through.
    return Vector3(world.x - object.getPivot().x + object.getWidth() * 0.5f,
                   world.y - object.getPivot().y + object.getHeight() * 0.5f, world.z);
}

bool hasUnloadedTextures(const SceneNode& node)
{
    // Visibility is not asked about, so hidden renderables count as well.
    for (SceneNodeComponent* component : node.getComponents())
    {
        RenderableComponent* renderable = component->asRenderable();
        if (!renderable)
            continue;
        for (std::uint32_t subset = 0; subset < renderable->getNumSubsets(); ++subset)
        {
            const MaterialInst* material = renderable->getSubsetMaterial(subset);
            if (!material)
                continue;
            bool unloaded = false;
            material->getParams().forEachTexture([&](TextureInst& texture) {
                Texture& resource = texture.getTextureResource();
                // Standalone textures are left out of the test. The flag keeps its value once set,
                // so a loaded texture that follows cannot clear it.
                unloaded = unloaded || (!resource.isStandalone() && !resource.isLoaded());
            });
            if (unloaded)
                return true;
        }
    }
    for (const SceneNode& child : node.getChildren())
        if (hasUnloadedTextures(child))
            return true;
    // Reached when neither this node nor its subtree has such a texture; the first one found ends
    // the search.
    return false;
}

void killParticleComponents(SceneNode& node, bool recursive)
{
    // Components are marked and not removed here, so the list stays intact while it is walked.
    for (SceneNodeComponent* component : node.getComponents())
    {
        if (dynamic_cast<Fx::ParticlesStartStop*>(component) || dynamic_cast<ParticleMesh::Component*>(component) ||
            dynamic_cast<ParticleSetComponent*>(component))
            component->markForDestruction();
    }
    if (recursive)
        for (SceneNode& child : node.getChildren())
            killParticleComponents(child, true);
}
}
