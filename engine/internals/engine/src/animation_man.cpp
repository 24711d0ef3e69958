/*
 * Turns .anim files into animations. loadResource goes through the base class to the loader
 * registered for "anim", which parses the XML and hands the typed body to the animation reader.
 * Loading and reacting to a changed file share one mutex.
 */
#include "engine/internals/engine/animation_man.h"

#include "engine/internals/engine/animation_reader.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <cstring>
#include <string_view>

AnimationMan::AnimationMan()
{
    addLoader("anim", &AnimationMan::loadAnim);
}

AnimationPtr AnimationMan::loadResource(const std::string& name)
{
    AnimationPtr animation;
    {
        // Held for the lookup and the load, and released before a failure is logged.
        const std::lock_guard<std::mutex> lock(mutex_);
        animation = loadResourceUnchecked(name.c_str());
    }
    if (!animation)
        ORB_LOG_CRITICAL("AnimationMan: resource \"%s\" load failed. Replacing with default", name.c_str());
    return animation;
}

void AnimationMan::resourceChanged(const std::string& path)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    Base::resourceChanged(path);
}

AnimationPtr AnimationMan::loadAnim(const std::string& name, const char* data, std::size_t size)
{
    TiXmlDocument document;
    if (!TiXmlExt::parseDocument(document, std::string_view(data, size)))
        return nullptr;
    const TiXmlElement* animation = document.FirstChildElement("animation");
    if (!animation)
        return nullptr;
    // The attribute also names the child element with the body: type="keys" needs a <keys> child.
    const char* type = TiXmlExt::attributeText(animation, "type");
    if (!type)
        return nullptr;
    const TiXmlElement* body = animation->FirstChildElement(type);
    if (!body)
        return nullptr;
    // The readers resolve relative picture paths against this path.
    const std::string path = name + ".anim";
    if (std::strcmp(type, "keys") == 0)
        return loadKeysAnimationFromXml(body, path);
    if (std::strcmp(type, "const") == 0)
        return loadConstAnimationFromXml(body, path);
    return nullptr;
}
