#pragma once

#include "engine/externals/rs/typed/engine_resource_loader_factory.h"

#include <physfs.h>

#include <memory>
#include <string>
#include <utility>

// Offers an L for the file named like the resource plus one extension
// (written with its dot, ".png"), when that file exists.
template <class L>
class ExtensionResourceLoaderFactory : public EngineResourceLoaderFactory<typename L::ResourceType>
{
public:
    using T = typename L::ResourceType;

    explicit ExtensionResourceLoaderFactory(std::string extension) : extension_(std::move(extension)) {}

    std::unique_ptr<EngineResourceLoader<T>> createLoader(T& resource) override
    {
        std::string path = resource.getName().text + extension_;
        if (!PHYSFS_exists(path.c_str()))
            return nullptr;
        return std::make_unique<L>(resource, std::move(path));
    }

private:
    const std::string extension_;
};
