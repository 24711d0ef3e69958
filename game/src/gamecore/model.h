#pragma once

#include "gamecore/world_hint_target.h"
#include "rs/resource_man.h"
#include "serialize/serializable.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace Gamecore
{
class LocationBase;
class ScriptContext;
class SectionResource;

// The root of a game in progress: its locations by name, the script context
// its objects run in, and the resource manager of its sections, whose
// resources are named "location path:section name".
//
// So far only what sections and explore objects need; the game folder, the
// loading thread, the switches and the records come with the rest of the
// model.
class Model : public Rs::ResourceMan, public Serializable
{
public:
    using WorldHintTarget = Gamecore::WorldHintTarget;

    Model(std::string rootPath, int edition);
    ~Model() override;

    // Creates the resource of "location path:section name"; the section is
    // looked up when the resource is created.
    Rs::Resource* createResource(const CrcString& name) override;

    void initialize(ScriptContext& scriptContext);
    bool isInitialized() const { return scriptContext_ != nullptr; }
    ScriptContext& getScriptContext() const;

    // Takes a location in; it is found by the file stem of its path.
    LocationBase& addLocation(std::unique_ptr<LocationBase> location);
    // By the file stem of name; none (without logging) when there is none.
    LocationBase* findLocation(const std::string& name) const;
    // The same, logging "Location not found: %s" when there is none.
    LocationBase* getLocation(const std::string& name) const;

    const std::string& getRootPath() const { return rootPath_; }
    int getEdition() const { return edition_; }

    // The player's location, by file stem.
    void setCurrentLocationName(const std::string& name);
    const std::string& getCurrentLocationName() const { return currentLocationName_; }
    const std::optional<std::string>& getCurrentSectionName() const { return currentSectionName_; }
    void setCurrentSectionName(const std::string& name) { currentSectionName_ = name; }
    void resetCurrentSectionName() { currentSectionName_.reset(); }

    // Recomputes the section priorities of every location, in name order.
    void updateSectionsPriorities(const std::optional<std::string>& preferredSection = std::nullopt);

    // Updates the current location's sections.
    void update(float dt);

    void serialize(SerializeArchive& arc) override;

private:
    std::string rootPath_;
    int edition_;
    ScriptContext* scriptContext_ = nullptr;
    std::map<std::string, std::unique_ptr<LocationBase>> locations_;
    std::string currentLocationName_;
    std::optional<std::string> currentSectionName_;
};
}
