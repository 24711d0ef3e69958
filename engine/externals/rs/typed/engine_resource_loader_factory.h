#pragma once

#include "engine/externals/rs/typed/engine_resource_loader.h"

#include <memory>

// Offers a loader for a resource, or none when it cannot load it.
template <class T>
class EngineResourceLoaderFactory
{
public:
    virtual ~EngineResourceLoaderFactory() = default;
    virtual std::unique_ptr<EngineResourceLoader<T>> createLoader(T& resource) = 0;
};
