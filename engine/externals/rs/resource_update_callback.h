#pragma once

#include "engine/internals/callback/callback.h"

#include <string>

// Hears that a watched resource file changed (hot reload); called on the
// main thread with the file's virtual path.
class ResourceUpdateCallback : public Callback<ResourceUpdateCallback>
{
public:
    virtual void resourceChanged(const std::string& path) = 0;
};
