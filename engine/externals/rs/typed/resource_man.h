#pragma once

#include "engine/externals/rs/resource_update_callback.h"
#include "engine/externals/rs/typed/resource_name.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/physfs_ext.h"
#include "engine/internals/physfs_ext/resource_path.h"

#include <boost/core/demangle.hpp>
#include <boost/intrusive_ptr.hpp>

#include <physfs.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

// The singleton manager of one type loaded at once on the calling thread
// (fonts, animations, animation sets, scenes), outside the resource system.
// It keeps what it loaded until it is destroyed, follows ".alias" files one
// level and hands out its default resource for a name that fails to load.
// It takes no lock: callers sharing one manager between threads serialise
// their calls.
template <class T, class Man>
class ResourceMan : public ResourceUpdateCallback
{
public:
    using Pointer = boost::intrusive_ptr<T>;
    // (name, file bytes, byte count); the bytes are followed by a zero.
    using LoadMemFunc = std::function<Pointer(const std::string& name, const char* data, std::size_t size)>;
    // (name, file path)
    using LoadFileFunc = std::function<Pointer(const std::string& name, const std::string& path)>;

    static void initialize()
    {
        ORB_CHECK(!resourceMan_);
        if (!resourceMan_)
            resourceMan_ = new Man();
    }

    static Man* instance()
    {
        ORB_CHECK(resourceMan_);
        return resourceMan_;
    }

    static void shutdown()
    {
        ORB_CHECK(resourceMan_);
        delete resourceMan_;
        resourceMan_ = nullptr;
    }

    Pointer loadResource(const char* filename)
    {
        ORB_CHECK(filename);
        if (filename)
            if (Pointer resource = loadResourceUnchecked(filename))
                return resource;
        if (filename)
            reportMissingFiles(filename);
        ORB_LOG_CRITICAL("%s: resource \"%s\" load failed. Replacing with default", typeName().c_str(),
                         filename ? filename : "");
        ORB_CHECK(defaultResource_);
        return defaultResource_;
    }

    Pointer loadResource(const std::string& filename) { return loadResource(filename.c_str()); }

    // None when the name cannot be loaded; a failure is not remembered.
    Pointer loadResourceUnchecked(const char* filename)
    {
        const std::string name = normalizeResourceName(filename);
        if (Pointer known = getResource(name))
            return known;
        if (const std::optional<std::string> target = readAlias(name); target && *target != name)
        {
            if (Pointer known = getResource(*target))
                return known;
            if (Pointer resource = loadResourceUncoditional(*target))
            {
                setResource(name, resource);
                setResource(*target, resource);
                return resource;
            }
        }
        Pointer resource = loadResourceUncoditional(name);
        if (resource)
            setResource(name, resource);
        return resource;
    }

    // Reads the normalised name with each loader entry in turn, without
    // looking at what is already loaded.
    Pointer loadResourceUncoditional(const std::string& name)
    {
        for (const LoaderEntry& loader : loaders_)
        {
            const std::string path = toLowerCopy(name + "." + loader.extension);
            if (loader.fileFunc)
                if (Pointer resource = loader.fileFunc(name, path))
                    return resource;
            if (loader.loadMemFunc_)
                if (Pointer resource = loadFromMemory(loader, name, path))
                    return resource;
        }
        return nullptr;
    }

    void setResource(const std::string& name, Pointer resource)
    {
        ORB_CHECK(resources_.find(name) == resources_.end());
        resources_[name] = std::move(resource);
    }

    Pointer getResource(const std::string& name) const
    {
        const auto found = resources_.find(name);
        return found != resources_.end() ? found->second : nullptr;
    }

    // Holders of the resource see the new content: it is copied into the
    // object they already have.
    void reloadResource(const std::string& name)
    {
        Pointer resource = loadResourceUncoditional(name);
        const auto existing = resources_.find(name);
        if (!resource)
        {
            ORB_LOG_CRITICAL("%s: resource \"%s\" reload failed. Replacing with default", typeName().c_str(),
                             name.c_str());
            ORB_CHECK(defaultResource_);
            if (!defaultResource_)
                return;
            resource = defaultResource_;
        }
        // The default itself is never overwritten: a name that shows it gets
        // its own object back.
        if (existing == resources_.end())
            setResource(name, std::move(resource));
        else if (existing->second == defaultResource_)
            existing->second = std::move(resource);
        else if (existing->second != resource)
            *existing->second = *resource;
    }

    void resourceChanged(const std::string& path) override
    {
        const std::filesystem::path file(path);
        reloadResource((file.parent_path() / file.stem()).generic_string());
    }

    const Pointer& getDefaultResource() const { return defaultResource_; }

protected:
    ResourceMan() = default;

    // Extensions are tried in registration order; either function may be
    // empty.
    void addLoader(std::string extension, LoadMemFunc loadMemFunc, LoadFileFunc fileFunc = nullptr)
    {
        loaders_.push_back({std::move(extension), std::move(loadMemFunc), std::move(fileFunc)});
    }

    void setDefaultResource(Pointer resource) { defaultResource_ = std::move(resource); }

private:
    struct LoaderEntry
    {
        std::string extension; // without the dot
        LoadMemFunc loadMemFunc_;
        LoadFileFunc fileFunc;
    };

    static std::string typeName() { return boost::core::demangle(typeid(Man).name()); }

    // Names are lower-cased before they are looked up, so a file named with
    // capitals is never found: the line tells which files were looked for.
    void reportMissingFiles(const char* filename) const
    {
        const std::string name = normalizeResourceName(filename);
        if (PHYSFS_exists((name + ".alias").c_str()))
            return;
        std::string paths;
        for (const LoaderEntry& loader : loaders_)
        {
            const std::string path = toLowerCopy(name + "." + loader.extension);
            if (PHYSFS_exists(path.c_str()))
                return;
            paths += (paths.empty() ? "'" : ", '") + path + "'";
        }
        ORB_LOG_WARNING("%s: File '%s' doesn't exist (names are looked up in lower case: %s)", typeName().c_str(),
                        filename, paths.c_str());
    }

    // The normalised name an alias file beside the name points at, if any.
    static std::optional<std::string> readAlias(const std::string& name)
    {
        const std::string aliasPath = name + ".alias";
        if (!PHYSFS_exists(aliasPath.c_str()))
            return std::nullopt;
        const std::unique_ptr<char[]> aliasName = PhysFsExt::stringFromFile(aliasPath.c_str());
        ORB_CHECK(aliasName);
        if (!aliasName)
            return std::nullopt;
        // Text editors end the line; the name itself never has outer blanks.
        std::string target(aliasName.get());
        const char* const blanks = " \t\r\n";
        target.erase(target.find_last_not_of(blanks) + 1);
        target.erase(0, target.find_first_not_of(blanks));
        return normalizeResourceName(makeAbsoluteResourcePath(target.c_str(), aliasPath).c_str());
    }

    static Pointer loadFromMemory(const LoaderEntry& loader, const std::string& name, const std::string& path)
    {
        PHYSFS_File* file = PHYSFS_openRead(path.c_str());
        if (!file)
            return nullptr;
        const PHYSFS_sint64 length = PHYSFS_fileLength(file);
        std::uint64_t bytesRead = 0;
        std::unique_ptr<char[]> buffer;
        if (length >= 0)
            buffer = PhysFsExt::readOpenFile<char>(file, static_cast<std::uint64_t>(length), 1, bytesRead);
        PHYSFS_close(file);
        if (length < 0 || bytesRead != static_cast<std::uint64_t>(length))
        {
            ORB_LOG_CRITICAL("file read error! bytesRead == %lld of %lld", static_cast<long long>(bytesRead),
                             static_cast<long long>(length));
            return nullptr;
        }
        Pointer resource = loader.loadMemFunc_(name, buffer.get(), static_cast<std::size_t>(bytesRead));
        if (!resource)
            ORB_LOG_CRITICAL("loadMemFunc_ failed!");
        return resource;
    }

    static inline Man* resourceMan_ = nullptr;

    std::map<std::string, Pointer> resources_;
    std::vector<LoaderEntry> loaders_;
    Pointer defaultResource_;
};
