#pragma once

#include "engine/internals/engine/scene_node.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/math/vector3.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <boost/core/demangle.hpp>

#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

class SceneObject2d;
class TiXmlElement;

// Look-ups of named scene nodes and operations on node subtrees that the
// game's states, sections and object views share.
namespace Helpers
{
// The first node called name, depth first from parent (parent included).
// Logs and throws std::runtime_error when there is none.
SceneNode& getSceneNodeChecked(const CrcString& name, SceneNode& parent);
// The same, logging and returning null when there is none.
SceneNode* getSceneNodeSoftChecked(const CrcString& name, SceneNode& parent);
// The name built by a printf format with one integer (below 260 characters).
SceneNode& getSceneNodeCheckedFormatted(const char* format, int index, SceneNode& parent);
SceneNode* getSceneNodeSoftCheckedFormatted(const char* format, int index, SceneNode& parent);

// Logs the error of a node found with another class than the one asked for.
void logWrongSceneNodeType(const char* className, const CrcString& name);

// Typed soft look-ups: null also for a node of another class.
template <class T>
T* getSceneNodeSoftChecked(const CrcString& name, SceneNode& parent)
{
    LoggerPrefix prefix("Helpers::getSceneNodeSoftChecked<%s>()", boost::core::demangle(typeid(T).name()).c_str());
    SceneNode* node = getSceneNodeSoftChecked(name, parent);
    if (!node)
        return nullptr;
    T* typed = dynamic_cast<T*>(node);
    if (!typed)
        logWrongSceneNodeType(boost::core::demangle(typeid(T).name()).c_str(), name);
    return typed;
}

template <class T>
T* getSceneNodeSoftChecked(const char* format, int index, SceneNode& parent)
{
    SceneNode* node = getSceneNodeSoftCheckedFormatted(format, index, parent);
    if (!node)
        return nullptr;
    T* typed = dynamic_cast<T*>(node);
    if (!typed)
        logWrongSceneNodeType(boost::core::demangle(typeid(T).name()).c_str(), node->getName());
    return typed;
}

// Typed checked look-ups: a node of another class is logged and thrown too.
template <class T>
T& getSceneNodeChecked(SceneNode& node)
{
    T* typed = dynamic_cast<T*>(&node);
    if (!typed)
    {
        logWrongSceneNodeType(boost::core::demangle(typeid(T).name()).c_str(), node.getName());
        throw std::runtime_error("scene node of wrong type");
    }
    return *typed;
}

template <class T>
T& getSceneNodeChecked(const CrcString& name, SceneNode& parent)
{
    return getSceneNodeChecked<T>(getSceneNodeChecked(name, parent));
}

template <class T>
T& getSceneNodeChecked(const char* format, int index, SceneNode& parent)
{
    return getSceneNodeChecked<T>(getSceneNodeCheckedFormatted(format, index, parent));
}

// The node "lamp_broken_%02d" of the subtree, or null; logs nothing.
SceneNode* findBrokenLampNode(SceneNode& parent, int index);

// Attaches the `scene` children of element under node (COLLADA scenes, scene
// files, inline scenes), then hides the masks of node's subtree. path is the
// file element was read from; dependencies, when given, receives the resolved
// path of every scene file. Throws TiXmlExt::AttributeException for a missing
// mandatory attribute outside a scene file.
void attachScenesFromXml(std::vector<std::string>* dependencies, const TiXmlElement& element, SceneNode& node,
                         const std::string& path);
// One COLLADA scene element; throws TiXmlExt::AttributeException for a
// missing mandatory attribute.
void attachDAESceneFromXml(const std::string& path, const TiXmlElement& sceneElement, SceneNode& node);

// Makes invisible the renderables of every node named "_..." in the subtree;
// a node named "!..." shields its own subtree.
void hideMasks(SceneNode& node);

// World x and y minus the pivot plus half the size; world z.
Vector3 getCenter(const SceneObject2d& object);

// Whether a texture bound to a component of the subtree has not loaded yet.
bool hasUnloadedTextures(const SceneNode& node);

// Flags every particle component of the node (and of its subtree when
// recursive) finished, so that the node drops it.
void killParticleComponents(SceneNode& node, bool recursive);
}
