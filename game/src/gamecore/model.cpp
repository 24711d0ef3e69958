#include "gamecore/model.h"

#include "gamecore/location_base.h"
#include "gamecore/section.h"
#include "gamecore/section_resource.h"
#include "logger/logger.h"
#include "serialize/serialize_archive.h"
#include "serialize/serialize_containers.h"

#include <filesystem>

namespace Gamecore
{
namespace
{
std::string fileStem(const std::string& name)
{
    return std::filesystem::path(name).stem().string();
}
}

Model::Model(std::string rootPath, int edition) : rootPath_(std::move(rootPath)), edition_(edition)
{
}

Model::~Model()
{
    // Section resources go first, here and at once: their views are torn
    // down while the locations and sections they refer to still exist, and
    // the sections are then destroyed directly with their locations. They
    // are unlinked beforehand, since a loader thread may hold the last
    // reference to a resource for a moment after it was removed.
    // Resources of dropped sections have left the map already.
    forEachResource([](Rs::Resource& resource) {
        if (Section* section = static_cast<SectionResource&>(resource).getSection())
            section->setResource(nullptr);
    });
    removeAllResourcesNow();
    locations_.clear();
}

Rs::Resource* Model::createResource(const CrcString& name)
{
    return new SectionResource(*this, name);
}

void Model::initialize(ScriptContext& scriptContext)
{
    scriptContext_ = &scriptContext;
}

ScriptContext& Model::getScriptContext() const
{
    ORB_CHECK(scriptContext_);
    return *scriptContext_;
}

LocationBase& Model::addLocation(std::unique_ptr<LocationBase> location)
{
    const std::string name = location->getName();
    const auto [it, inserted] = locations_.try_emplace(name, std::move(location));
    ORB_CHECK(inserted);
    return *it->second;
}

LocationBase* Model::findLocation(const std::string& name) const
{
    const auto found = locations_.find(fileStem(name));
    return found != locations_.end() ? found->second.get() : nullptr;
}

LocationBase* Model::getLocation(const std::string& name) const
{
    LocationBase* location = findLocation(name);
    if (!location)
        ORB_LOG_ERROR("Location not found: %s", name.c_str());
    return location;
}

void Model::setCurrentLocationName(const std::string& name)
{
    currentLocationName_ = fileStem(name);
}

void Model::updateSectionsPriorities(const std::optional<std::string>& preferredSection)
{
    for (const auto& [name, location] : locations_)
        if (location->isLoaded())
            location->updateSectionsPriorities(preferredSection);
}

void Model::update(float dt)
{
    if (!isInitialized())
        return;
    // The current name is a file stem already.
    if (const auto found = locations_.find(currentLocationName_); found != locations_.end())
        found->second->update(dt);
}

void Model::serialize(SerializeArchive& arc)
{
    arc % currentLocationName_;
    serializeOptional(arc, currentSectionName_);
}
}
