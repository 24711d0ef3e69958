#pragma once

#include "engine/internals/engine/scene_node_animation_set.h"

#include <memory>
#include <string>

class Lightning;
class RandomLightning;
class RenderWnd;
class Scene;
class Scene2d;
class SceneNode;
class SceneObject2d;
class ScenePatch2d;
class SceneText;
class SceneTextEx;
class TiXmlElement;

// Builds scene-node trees from the game's scene XML files (".scn"). Every
// `src` is resolved against the path of the file being loaded. A missing
// mandatory attribute throws TiXmlExt::AttributeException out of every
// function here; nodes created before it stay attached.
namespace Helpers
{
// Reads the file and builds a new scene bound to the window. Throws
// TiXmlExt::Exception (after logging) when the file cannot be read or does
// not parse, and TiXmlExt::AttributeException when a mandatory attribute is
// missing; the half-built scene is destroyed then.
std::unique_ptr<Scene2d> createSceneFromXml(const std::string& path, const std::string& name, RenderWnd& window,
                                            SceneNodeAnimationSetCallback* observer = nullptr,
                                            unsigned* animatedNodeCount = nullptr);

// The same on an element already read; path resolves its references.
std::unique_ptr<Scene2d> createSceneFromXml(const TiXmlElement& sceneElement, RenderWnd& window,
                                            const std::string& path, const std::string& name,
                                            SceneNodeAnimationSetCallback* observer = nullptr,
                                            unsigned* animatedNodeCount = nullptr);

// Loads a scene file under the world node of an existing scene; throws as
// the file form of createSceneFromXml.
void loadSceneFromXml(Scene& scene, const std::string& path, unsigned* animatedNodeCount = nullptr);
void loadSceneFromXml(Scene& scene, const TiXmlElement& sceneElement, const std::string& path,
                      SceneNodeAnimationSetCallback* observer = nullptr, unsigned* animatedNodeCount = nullptr);

// The node elements of a `scene` or `children` element, created and attached
// under parent. animatedNodeCount receives the number of created nodes that
// got an animation set that does not loop.
void loadSceneNodeTreeFromXml(SceneNode& parent, const TiXmlElement& element, const std::string& path,
                              SceneNodeAnimationSetCallback* observer = nullptr, unsigned* animatedNodeCount = nullptr);

// Property readers, one per node kind; hasFiniteAnimation is set when the
// node got an animation set that does not loop.
void fillPropertiesFromXml(const TiXmlElement& element, SceneNode& node, const std::string& path,
                           SceneNodeAnimationSetCallback* observer = nullptr, bool* hasFiniteAnimation = nullptr);
void fillPropertiesFromXml(const TiXmlElement& element, SceneObject2d& object, const std::string& path,
                           SceneNodeAnimationSetCallback* observer = nullptr, bool* hasFiniteAnimation = nullptr);
void fillPropertiesFromXml(const TiXmlElement& element, ScenePatch2d& patch, const std::string& path,
                           SceneNodeAnimationSetCallback* observer = nullptr, bool* hasFiniteAnimation = nullptr);
void fillPropertiesFromXml(const TiXmlElement& element, SceneText& text, const std::string& path);
void fillPropertiesFromXml(const TiXmlElement& element, SceneTextEx& text, const std::string& path);
void fillPropertiesFromXml(const TiXmlElement& element, Lightning& lightning, const std::string& path);
void fillPropertiesFromXml(const TiXmlElement& element, RandomLightning& lightning, const std::string& path);

// A new patch, attached nowhere, created from `discretization` and
// `vertex_alpha` and filled from the element; destroyed when filling throws.
ScenePatch2d* createPatch2dFromXml(Scene& scene, SceneNodeAnimationSetCallback* observer, const TiXmlElement& element,
                                   const std::string& path, bool* hasFiniteAnimation = nullptr);

// The root element of the file named by the element's `src`, after its
// `replace` children were applied to the text; null (logged) when the file
// cannot be read or parsed, or its root is not requiredTag (when given).
std::unique_ptr<TiXmlElement> expandInclude(const char* requiredTag, const std::string& path,
                                            const TiXmlElement& includeElement);
}
