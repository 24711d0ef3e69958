#pragma once

#include "rs/resource_update_callback.h"

#include <boost/noncopyable.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace Gamecore
{
class Model;
class Section;

// One place of the game world: its sections by name and the loading
// priorities of their views relative to where the player is.
//
// So far only what sections and explore objects need; the location file,
// the neighbours, the archives and the reload listeners come with the rest
// of the model.
class LocationBase : public ResourceUpdateCallback, private boost::noncopyable
{
public:
    LocationBase(std::string path, Model& model);
    ~LocationBase() override;

    void resourceChanged(const std::string& path) override;

    // The location file's absolute path.
    const std::string& getPath() const { return path_; }
    // The file name without folder and extension.
    const std::string& getName() const { return name_; }
    Model& getModel() const { return model_; }

    // Takes a section in; a second one of the same name is logged and
    // destroyed. The first "main_explore" becomes the main section.
    Section& addSection(std::unique_ptr<Section> section, bool isMain = false);
    Section* getSection(const std::string& name) const;
    // Checks "mainSection_".
    Section* getMainSection() const;
    template <class F>
    void forEachSection(F&& function) const
    {
        for (const auto& [name, section] : sections_)
            function(*section);
    }
    bool isLoaded() const { return loaded_; }
    void setLoaded(bool loaded) { loaded_ = loaded; }

    // Recomputes the loading priorities of this location's sections from
    // the player's position (lower loads first).
    void updateSectionsPriorities(const std::optional<std::string>& preferredSection = std::nullopt);
    // Gives the section a resource group of this priority and requests its
    // view in that group's scope.
    void updateSectionPriority(Section& section, std::uint32_t priority);
    // Releases the section's group, which unloads its view; with destroy the
    // section goes too (through its resource when one stands for it).
    void unloadSection(Section& section, bool destroy);
    // Unloads and destroys every section.
    void clear();

    void update(float dt);

    std::mutex& getLoadLock() { return loadLock_; }

private:
    std::string path_;
    std::string name_;
    Model& model_;
    std::map<std::string, std::unique_ptr<Section>> sections_;
    Section* mainSection_ = nullptr;
    bool loaded_ = false;
    std::mutex loadLock_;
};
}
