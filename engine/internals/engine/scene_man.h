#pragma once

#include "engine/internals/engine/resource_scene.h"
#include "engine/externals/rs/typed/resource_man.h"

#include <cstddef>
#include <memory>
#include <string>

// Scenes by name, from "<name>.xdae" (COLLADA imports with animation sets
// bound to their nodes), "<name>.cbf" (binary scene archives) or
// "<name>.dae" (COLLADA), tried in that order. A name that loads from none
// of them gets the scene "DefaultResourceScene", which holds only its world.
class SceneMan : public ResourceMan<ResourceScene, SceneMan>
{
public:
    static constexpr const char* DefaultSceneName = "DefaultResourceScene";
    // The name of the animation set that a ".dae" loaded directly brings.
    static constexpr const char* ColladaAnimationName = "loaded_anim";

    static Pointer loadXDAE(const std::string& name, const char* data, std::size_t size);
    // Null when the file cannot be opened or its archive is damaged (logged).
    static Pointer loadCbf(const std::string& name, const std::string& path);
    // Null when the file cannot be opened; damaged data throws
    // SerializeUtils::Exception (a TiXmlExt::Exception).
    static std::unique_ptr<Scene> loadSceneArchive(const std::string& sceneName, const std::string& path);
    static Pointer loadFromCollada(const std::string& name, const char* data, std::size_t size);

private:
    friend class ResourceMan<ResourceScene, SceneMan>;

    SceneMan();
};

// A held scene is reloaded in place: its ResourceScene stays and takes a copy
// of the new scene, or of the default one when the reload fails.
template <>
void ResourceMan<ResourceScene, SceneMan>::reloadResource(const std::string& name);
