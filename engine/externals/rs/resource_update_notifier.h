#pragma once

#include "engine/internals/callback/callback.h"
#include "engine/externals/rs/resource_update_callback.h"

#include <map>
#include <memory>
#include <string>

namespace Rs
{
// The lists of listeners of changed resource files (hot reload), one list
// per file. Whatever notices that a file changed tells it here, and every
// listener of that file hears it. Main thread only; a listener that goes
// away leaves its lists by itself.
class ResourceUpdateNotifier
{
public:
    static ResourceUpdateNotifier& instance();

    // Paths are virtual paths; "cheats\Cheats.xml" and "/cheats/cheats.xml"
    // name one file.
    void subscribe(const std::string& path, ResourceUpdateCallback& listener);
    // Tells the file's listeners, with the path as given.
    void notifyChanged(const std::string& path);

private:
    using Listeners = CallbackSystem<ResourceUpdateCallback>;

    static std::string key(const std::string& path);

    std::map<std::string, std::unique_ptr<Listeners>> listeners_;
};
}
