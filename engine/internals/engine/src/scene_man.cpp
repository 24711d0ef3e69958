/*
 * Loads scenes from a binary archive, from a COLLADA file, or from an XML list that joins several
 * COLLADA scenes into one. For the list, each entry is imported as a scene of its own, its world
 * node is cloned into the result, and animation sets are bound to nodes of that clone. Loaders
 * return null when they have no scene to give. Reloading usually swaps the scene inside the
 * existing resource, so that holders of the resource see the new content.
 */
#include "engine/internals/engine/scene_man.h"

#include "engine/internals/engine/animation_set_man.h"
#include "engine/internals/engine/import_collada.h"
#include "engine/internals/engine/scene_node.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/physfs_ext.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/internals/serialize/serialize_archive_bin_file_loading.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <physfs.h>
#include <tinyxml.h>

#include <cstdint>
#include <string>

namespace
{
// Closes the file however the read ends.
struct PhysFsFileCloser
{
    void operator()(PHYSFS_File* file) const { PHYSFS_close(file); }
};

// The COLLADA file of one "dae" element as a scene: a binary archive named
// by anim_name when there is one, else the import of src.
std::unique_ptr<Scene> importDae(const std::string& src, const std::string& animName)
{
    // Null here means that the archive could not be opened, and only then is src imported.
    if (std::unique_ptr<Scene> archived = SceneMan::loadSceneArchive(src, animName))
        return archived;
    std::size_t size = 0;
    const std::unique_ptr<std::uint8_t[]> bytes = PhysFsExt::bufferFromFile(src.c_str(), size);
    if (!bytes)
        return nullptr;
    return Collada::Import::fromMemory(animName, src, reinterpret_cast<const char*>(bytes.get()), size);
}

void bindAnimationSets(const TiXmlElement& node, SceneNode& target, const std::string& xdaePath)
{
    for (const TiXmlElement* animset = node.FirstChildElement("animset"); animset;
         animset = animset->NextSiblingElement("animset"))
    {
        const auto setName = TiXmlExt::readAttrChecked<std::string>(animset, "name");
        const std::string src = makeAbsoluteResourcePath(TiXmlExt::attributeTextChecked(animset, "src"), xdaePath);
        const SceneNodeAnimationSetPtr set = AnimationSetMan::loadAnimationSetFromFile(src, setName);
        // A set that fails to load is skipped, and the node still gets the others.
        if (!set)
        {
            ORB_LOG_CRITICAL("loadXDAE: can't load animation set '%s'", src.c_str());
            continue;
        }
        target.getAnimationController().addAnimationSet(set->createInst(target, nullptr), 1.0f);
    }
}

void addDae(Scene& result, const TiXmlElement& dae, const std::string& xdaePath)
{
    const std::string src = makeAbsoluteResourcePath(TiXmlExt::attributeTextChecked(&dae, "src"), xdaePath);
    const auto animName = TiXmlExt::readAttrChecked<std::string>(&dae, "anim_name");
    const std::unique_ptr<Scene> imported = importDae(src, animName);
    if (!imported)
        return;
    // A node belongs to one scene and attachChild checks this, so the imported tree is copied into
    // result, not moved. The imported scene is destroyed on return.
    SceneNode* copy = imported->getWorld().clone(result);
    result.getWorld().attachChild(*copy);
    for (const TiXmlElement* node = dae.FirstChildElement("node"); node; node = node->NextSiblingElement("node"))
    {
        const auto nodeName = TiXmlExt::readAttrChecked<std::string>(node, "name");
        // The search stays inside this clone, so two dae elements may use the same node names.
        // Among duplicates in one clone the first in depth-first order is taken.
        SceneNode* target = copy->findNode(CrcString(nodeName));
        if (!target)
        {
            ORB_LOG_CRITICAL("loadXDAE: can't find scene node '%s'", nodeName.c_str());
            continue;
        }
        bindAnimationSets(*node, *target, xdaePath);
    }
}
} // namespace

SceneMan::SceneMan()
{
    addLoader("xdae", &SceneMan::loadXDAE);
    // An archive is loaded by path and not from a memory block: the data loader is null and
    // loadCbf has the file opened itself.
    addLoader("cbf", nullptr, &SceneMan::loadCbf);
    addLoader("dae", &SceneMan::loadFromCollada);
    setDefaultResource(new ResourceScene(std::make_unique<Scene>(DefaultSceneName)));
}

SceneMan::Pointer SceneMan::loadXDAE(const std::string& name, const char* data, std::size_t size)
{
    // The name comes without its extension. The full path names the scene and goes along with the
    // src attributes when they are made absolute.
    const std::string path = name + ".xdae";
    TiXmlDocument document;
    if (!TiXmlExt::parseDocument(document, std::string_view(data, size)))
    {
        ORB_LOG_CRITICAL("loadXDAE: can't parse xml xdae file '%s'", name.c_str());
        return nullptr;
    }
    try
    {
        auto result = std::make_unique<Scene>(path);
        const TiXmlElement* root = document.FirstChildElement("xdae");
        if (!root)
        {
            ORB_LOG_ERROR("%s: absent tag \"%s\"", path.c_str(), "xdae");
            throw TiXmlExt::ElementException(path, "xdae");
        }
        // An entry whose import gives nothing adds nothing, and the remaining entries still load.
        for (const TiXmlElement* dae = root->FirstChildElement("dae"); dae; dae = dae->NextSiblingElement("dae"))
            addDae(*result, *dae, path);
        return new ResourceScene(std::move(result));
    }
    catch (const TiXmlExt::Exception&)
    {
        ORB_LOG_CRITICAL("loadXDAE: error while loading '%s'", path.c_str());
        return nullptr;
    }
}

SceneMan::Pointer SceneMan::loadCbf(const std::string& name, const std::string& path)
{
    try
    {
        if (std::unique_ptr<Scene> scene = loadSceneArchive(name, path))
            return new ResourceScene(std::move(scene));
    }
    catch (const TiXmlExt::Exception&)
    {
        ORB_LOG_CRITICAL("loadCbf: error while loading '%s'", path.c_str());
    }
    // Reached when the file cannot be opened, which logs nothing here, and also after a caught
    // exception.
    return nullptr;
}

std::unique_ptr<Scene> SceneMan::loadSceneArchive(const std::string& sceneName, const std::string& path)
{
    const std::unique_ptr<PHYSFS_File, PhysFsFileCloser> file(PHYSFS_openRead(path.c_str()));
    if (!file)
        return nullptr;
    // What the records refuse is reported under the file's name.
    LoggerPrefix prefix("%s", path.c_str());
    // The archive works on the raw handle, so file is declared before it and closes after the
    // archive is gone.
    SerializeArchiveBinFileLoading archive(file.get());
    auto scene = std::make_unique<Scene>(sceneName);
    scene->serialize(archive);
    return scene;
}

SceneMan::Pointer SceneMan::loadFromCollada(const std::string& name, const char* data, std::size_t size)
{
    std::unique_ptr<Scene> scene = Collada::Import::fromMemory(ColladaAnimationName, name, data, size);
    if (!scene)
    {
        ORB_LOG_CRITICAL("loadFromCollada: error while loading '%s'", name.c_str());
        return nullptr;
    }
    return new ResourceScene(std::move(scene));
}

template <>
void ResourceMan<ResourceScene, SceneMan>::reloadResource(const std::string& name)
{
    Pointer resource = loadResourceUncoditional(name);
    if (!resource)
    {
        ORB_LOG_CRITICAL("%s: resource \"%s\" reload failed. Replacing with default", typeName().c_str(), name.c_str());
        ORB_CHECK(defaultResource_);
        if (!defaultResource_)
            return;
        // From here a failed reload runs like a good one, with the default as the new content.
        resource = defaultResource_;
    }
    const auto existing = resources_.find(name);
    if (existing == resources_.end())
    {
        setResource(name, std::move(resource));
        return;
    }
    // The default is shared by every failed name: it is never overwritten.
    if (existing->second == defaultResource_)
    {
        // Only the map entry changes: whoever already holds the default keeps it.
        existing->second = std::move(resource);
        return;
    }
    // The resource object stays and its scene is replaced, so pointers to the resource remain
    // valid while pointers into the old scene do not. The clone is needed because resource may be
    // the shared default, which has to keep its own scene.
    if (existing->second != resource)
        existing->second->scene.reset(Scene::clone(*resource->scene));
}
