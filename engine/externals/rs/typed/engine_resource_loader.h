/*
 * Base for loaders driven step by step: the caller asks which kind of thread the next iteration
 * needs, runs it there, and learns from the result whether more follow.
 */
#pragma once

#include "engine/externals/rs/loading_types.h"

#include <string>
#include <utility>

// Loads or unloads one engine resource in iterations, for one file.
template <class T>
class EngineResourceLoader
{
public:
    using ResourceType = T;

    EngineResourceLoader(T& resource, std::string path) : resource_(resource), path_(std::move(path)) {}
    EngineResourceLoader(const EngineResourceLoader&) = delete;
    EngineResourceLoader& operator=(const EngineResourceLoader&) = delete;
    virtual ~EngineResourceLoader() = default;

    virtual Rs::LoadIterationType getLoadingIterationTypeImpl(Rs::LoadingTask task) = 0;
    virtual Rs::IterationResult doLoadingIterationImpl(Rs::LoadingTask task) = 0;

    T& getResource() const { return resource_; }
    const std::string& getPath() const { return path_; }

protected:
    // Held by reference, so the resource must outlive its loader.
    T& resource_;
    const std::string path_;
};
