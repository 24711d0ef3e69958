/*
 * Routes the path of a changed file to the listeners subscribed under the same normalised key; a
 * file's list is created by its first subscription.
 */
#include "engine/externals/rs/resource_update_notifier.h"

#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/externals/rs/typed/resource_name.h"

namespace Rs
{
ResourceUpdateNotifier& ResourceUpdateNotifier::instance()
{
    static ResourceUpdateNotifier notifier;
    return notifier;
}

void ResourceUpdateNotifier::subscribe(const std::string& path, ResourceUpdateCallback& listener)
{
    std::unique_ptr<Listeners>& listeners = listeners_[key(path)];
    if (!listeners)
        listeners = std::make_unique<Listeners>();
    listeners->addCallback(listener);
}

void ResourceUpdateNotifier::notifyChanged(const std::string& path)
{
    // A lookup with find leaves the map as it is for a file without subscribers, where operator[]
    // would add a null list.
    const auto found = listeners_.find(key(path));
    if (found != listeners_.end())
        found->second->processCallbacks(&ResourceUpdateCallback::resourceChanged, path);
}

std::string ResourceUpdateNotifier::key(const std::string& path)
{
    // The virtual file system opens paths in lower case.
    return toLowerCopy(makeAbsoluteResourcePath(path.c_str(), "/"));
}
}
