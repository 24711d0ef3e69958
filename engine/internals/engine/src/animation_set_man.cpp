/*
 * Loads .animset files into sets of prioritized, weighted animations for scene nodes, either on
 * request or from a background thread that walks the whole file tree. Both routes lock mutex_
 * around the resource lookup and load. A set file may name a rules file whose text replacements
 * are applied before the set is parsed a second time. preloadFinished_ is raised when the thread
 * ends, or at once when preloading is off, and the destructor stops and joins the thread.
 */
#include "engine/internals/engine/animation_set_man.h"

#include "engine/internals/engine/animation_man.h"
#include "engine/internals/engine/animation_reader.h"
#include "engine/internals/engine/scene_node_appliers.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/physfs_ext.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/externals/rs/resource_system.h"
#include "engine/externals/rs/thread_groups_scope.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <boost/algorithm/string/replace.hpp>

#include <physfs.h>

#include <memory>
#include <optional>
#include <string_view>

namespace
{
// Applies the rules file's replacements to the set file's text.
void applyReplacements(const TiXmlElement* replacement, const std::string& setPath, std::string& text)
{
    const std::string rulesPath = makeAbsoluteResourcePath(TiXmlExt::attributeTextChecked(replacement, "src"), setPath);
    const std::unique_ptr<char[]> rules = PhysFsExt::stringFromFile(rulesPath.c_str());
    // A rules file that cannot be read leaves the text as it is, whereas one without
    // <replacements> throws.
    if (!rules)
        return;
    TiXmlDocument document;
    TiXmlExt::parseDocument(document, rules.get());
    const TiXmlElement* replacements = document.FirstChildElement("replacements");
    if (!replacements)
    {
        ORB_LOG_ERROR("%s: <replacements> element not found", rulesPath.c_str());
        throw TiXmlExt::ElementException(rulesPath, "replacements");
    }
    // Rules run in file order, each on the result of the one before: with "a" to "b" and then "b"
    // to "c", an "a" ends as "c".
    for (const TiXmlElement* rule = replacements->FirstChildElement("replace"); rule;
         rule = rule->NextSiblingElement("replace"))
    {
        const std::string_view search = TiXmlExt::attributeTextChecked(rule, "src");
        const char* replacement = TiXmlExt::attributeTextChecked(rule, "dest");
        // An empty search text occurs nowhere.
        if (!search.empty())
            boost::algorithm::replace_all(text, search, std::string_view(replacement));
    }
}

AnimationPtr loadMemberAnimation(const TiXmlElement* member, const std::string& setPath)
{
    // A "src" attribute wins over an inline body and gets the animation from AnimationMan.
    if (const char* src = TiXmlExt::attributeText(member, "src"))
        return AnimationMan::instance()->loadResource(makeAbsoluteResourcePath(src, setPath));
    const char* type = TiXmlExt::attributeText(member, "type");
    if (!type)
        return nullptr;
    // Checked before the type is used as an element name. A null result from this function makes
    // the whole set fail.
    const std::string_view kind = type;
    if (kind != "keys" && kind != "const")
        return nullptr;
    const TiXmlElement* body = member->FirstChildElement(type);
    if (!body)
        return nullptr;
    return kind == "keys" ? loadKeysAnimationFromXml(body, setPath) : loadConstAnimationFromXml(body, setPath);
}
} // namespace

AnimationSetMan::AnimationSetMan()
{
    addLoader("animset", &AnimationSetMan::loadAnimationSetXml);
    setDefaultResource(new AnimationSet<SceneNode>(CrcString("default")));
    // The flag is read here alone, so a later setPreloading neither starts nor stops the thread.
    // The loader is registered first because the thread begins loading at once.
    if (preloading_.load())
        thread_ = std::thread(&AnimationSetMan::loadAllAnimsetsThread, this);
    else
        preloadFinished_.store(true, std::memory_order_release);
}

AnimationSetMan::~AnimationSetMan()
{
    // The flag is raised before the join. walkFolder tests it ahead of each entry, so the wait
    // lasts no longer than the entry in progress. The thread uses members of this object and must
    // end before they are destroyed.
    stopRequested_.store(true);
    if (thread_.joinable())
        thread_.join();
}

void AnimationSetMan::setPreloading(bool enabled)
{
    preloading_.store(enabled);
}

AnimationSetMan::SetPtr AnimationSetMan::loadAnimationSet(const std::string& name)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    SetPtr set;
    {
        // A set is kept for the whole run, whoever reads it first: the
        // pictures it names join the static group, not a location's that
        // happens to be current, or leaving that location would unload them.
        std::optional<Rs::ThreadGroupsScope> shared;
        // The optional lets the scope be opened conditionally and still last until loadResource
        // has returned.
        if (Rs::ResourceSystem::isInitialized())
            shared.emplace();
        set = loadResource(name);
    }
    // walkFolder does not do this, so a set read in the background has its resources preloaded
    // when it is asked for.
    if (set)
        set->preloadResources();
    return set;
}

AnimationSetMan::SetPtr AnimationSetMan::findAnimationSet(const std::string& name)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    SetPtr set = getResource(normalizeResourceName(name.c_str()));
    if (set)
        set->preloadResources();
    return set;
}

void AnimationSetMan::resourceChanged(const std::string& path)
{
    // Keeps the background thread from loading a set while the change is handled.
    const std::lock_guard<std::mutex> lock(mutex_);
    Base::resourceChanged(path);
}

AnimationSetMan::SetPtr AnimationSetMan::loadAnimationSetFromFile(const std::string& path, const std::string& name)
{
    std::size_t size = 0;
    const std::unique_ptr<std::uint8_t[]> bytes = PhysFsExt::bufferFromFile(path.c_str(), size);
    if (!bytes)
        return nullptr;
    // The parser is called directly, so the set is not entered in the cache. Relative paths inside
    // it resolve against name, not path.
    return loadAnimationSetXml(name, reinterpret_cast<const char*>(bytes.get()), size);
}

AnimationSetMan::SetPtr AnimationSetMan::loadAnimationSetXml(const std::string& name, const char* data,
                                                             std::size_t size)
{
    SetPtr set = new AnimationSet<SceneNode>(CrcString(name));
    const std::string setPath = name + ".animset";
    // An own copy, since the replacements edit it in place.
    std::string text(data, size);
    auto document = std::make_unique<TiXmlDocument>();
    if (!TiXmlExt::parseDocument(*document, text))
        return nullptr;
    try
    {
        // <replacement> stands at the top level, beside <animation_set>. The first parse is needed
        // to find it.
        if (const TiXmlElement* replacement = document->FirstChildElement("replacement"))
        {
            applyReplacements(replacement, setPath, text);
            // The old document holds the tree of the unreplaced text, so the new text gets a fresh
            // one. This also destroys the replacement element, which must not be used from here
            // on.
            document = std::make_unique<TiXmlDocument>();
            if (!TiXmlExt::parseDocument(*document, text))
                return nullptr;
        }
        const TiXmlElement* root = document->FirstChildElement("animation_set");
        // A file without <animation_set> yields an empty set, not a failure.
        if (!root)
            return set;
        for (const TiXmlElement* member = root->FirstChildElement("animation"); member;
             member = member->NextSiblingElement("animation"))
        {
            const std::string applierName = TiXmlExt::readAttrChecked<std::string>(member, "applier");
            const auto priority = TiXmlExt::readAttrChecked<unsigned int>(member, "priority");
            const auto weight = TiXmlExt::readAttrChecked<float>(member, "weight");
            const auto start = TiXmlExt::readAttrChecked<float>(member, "start");
            const auto looped = TiXmlExt::readAttrChecked<int>(member, "looped");
            const AnimationPtr animation = loadMemberAnimation(member, setPath);
            // One member that fails to load fails the set.
            if (!animation)
            {
                ORB_LOG_ERROR("AnimationSetMan::loadAnimationSetXml(): failed to load one of the animations in set!");
                throw TiXmlExt::Exception();
            }
            // A member with an unknown applier is left out, and the rest of the set still loads.
            if (const SceneNodeApplier* applier = findSceneNodeApplier(applierName))
                set->addAnimation(animation, priority, looped != 0, start, weight, applier);
        }
        set->setLooped(TiXmlExt::readAttr<int>(root, "looped", 0) != 0);
    }
    catch (const TiXmlExt::Exception&)
    {
        return nullptr;
    }
    return set;
}

void AnimationSetMan::loadAllAnimsetsThread()
{
    walkFolder("/");
    if (!stopRequested_.load())
        ORB_LOG_WARNING("--- ALL ANIMATIONS ARE LOADED ---");
    // Also raised after an early stop: it says that the thread is done, not that every set was
    // loaded.
    preloadFinished_.store(true, std::memory_order_release);
}

void AnimationSetMan::walkFolder(const std::string& folder)
{
    char** entries = PHYSFS_enumerateFiles(folder.c_str());
    if (!entries)
        return;
    for (char** entry = entries; *entry && !stopRequested_.load(); ++entry)
    {
        // An archive member named with "//" shows an empty name standing for
        // the folder itself: walking it would never end.
        if (!**entry)
            continue;
        std::string path = folder;
        // The root already ends in a slash: "/" and "a" give "/a", while "/a" and "b" give "/a/b".
        if (path.empty() || path.back() != '/')
            path += '/';
        path += *entry;
        for (char& c : path)
            if (c == '\\')
                c = '/';
        PHYSFS_Stat stat;
        // PHYSFS_stat returns 0 on failure, so an entry it cannot describe is walked as a folder
        // too.
        const bool isFolder = PHYSFS_stat(path.c_str(), &stat) == 0 || stat.filetype == PHYSFS_FILETYPE_DIRECTORY;
        if (isFolder)
        {
            walkFolder(path);
            continue;
        }
        const std::size_t slash = path.rfind('/');
        const std::size_t dot = path.rfind('.');
        // The dot must belong to the file name: in "/a.b/file" it is at 2, before the slash at 4,
        // and the file is skipped. The extension must match exactly, including case.
        if (dot == std::string::npos || dot < slash || path.compare(dot, std::string::npos, ".animset") != 0)
            continue;
        // Taken per file and not for the walk, so that other threads can get their sets in
        // between. The recursion above happens without it, as the mutex must not be locked twice
        // by one thread.
        const std::lock_guard<std::mutex> lock(mutex_);
        loadResource(path);
    }
    PHYSFS_freeList(entries);
}
