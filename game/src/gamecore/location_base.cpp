#include "gamecore/location_base.h"

#include "gamecore/explore.h"
#include "gamecore/model.h"
#include "gamecore/section.h"
#include "gamecore/section_resource.h"
#include "logger/logger.h"
#include "rs/resource_system.h"
#include "rs/thread_groups_scope.h"

#include <boost/core/demangle.hpp>

#include <filesystem>
#include <typeinfo>

namespace Gamecore
{
namespace
{
// Priorities of the player's location (lower loads first).
constexpr std::uint32_t playerSectionPriority = 0;
constexpr std::uint32_t reachableSectionPriority = 4;
constexpr std::uint32_t otherSectionPriority = 7;
}

LocationBase::LocationBase(std::string path, Model& model)
    : path_(std::move(path)), name_(std::filesystem::path(path_).stem().string()), model_(model)
{
}

LocationBase::~LocationBase()
{
    clear();
}

void LocationBase::resourceChanged(const std::string& /*path*/)
{
    // Nobody listens for reloads until location files are read.
}

Section& LocationBase::addSection(std::unique_ptr<Section> section, bool isMain)
{
    if (isMain && mainSection_)
    {
        ORB_LOG_ERROR("%s::loadConfig: main explore section is already set",
                      boost::core::demangle(typeid(*this).name()).c_str());
        return *mainSection_;
    }
    const auto [it, inserted] = sections_.try_emplace(section->getName(), nullptr);
    if (!inserted)
    {
        ORB_LOG_ERROR("Gamecore::Explore: trying to add a section with the same name '%s'",
                      section->getName().c_str());
        return *it->second;
    }
    it->second = std::move(section);
    if (isMain)
        mainSection_ = it->second.get();
    return *it->second;
}

Section* LocationBase::getSection(const std::string& name) const
{
    const auto found = sections_.find(name);
    return found != sections_.end() ? found->second.get() : nullptr;
}

Section* LocationBase::getMainSection() const
{
    ORB_CHECK(mainSection_);
    return mainSection_;
}

void LocationBase::updateSectionsPriorities(const std::optional<std::string>& preferredSection)
{
    const LocationBase* current = model_.findLocation(model_.getCurrentLocationName());
    if (!current)
    {
        ORB_LOG_ERROR("Can't update sections' priorities, because current location is not set");
        return;
    }
    if (!current->isLoaded())
        return;

    if (current != this)
    {
        // Neighbours keep theirs once location files name them.
        for (const auto& [name, section] : sections_)
            unloadSection(*section, false);
        return;
    }

    const std::optional<std::string>& playerSectionName =
        preferredSection ? preferredSection : model_.getCurrentSectionName();
    const Section* playerSection = playerSectionName ? getSection(*playerSectionName) : nullptr;
    if (!playerSection)
        playerSection = mainSection_;
    const Sections::Explore* mainExplore = mainSection_ ? mainSection_->getExplore() : nullptr;

    for (const auto& [name, section] : sections_)
    {
        std::uint32_t priority = otherSectionPriority;
        if (section.get() == playerSection)
            priority = playerSectionPriority;
        else if (mainExplore && mainExplore->hasObjectLeadingToSection(name))
            priority = reachableSectionPriority;
        updateSectionPriority(*section, priority);
    }
}

void LocationBase::updateSectionPriority(Section& section, std::uint32_t priority)
{
    Rs::ResourceSystem& system = Rs::ResourceSystem::instance();
    std::optional<Rs::Group> group = section.getResourceGroup();
    if (!group)
    {
        group = system.createGroup();
        if (!group)
            ORB_LOG_ERROR("Can't aquire resource group. Not enough resource groups!!!");
    }
    if (group)
    {
        system.setGroupPriority(*group, priority);
        group->priority_ = priority;
        section.setResourceGroup(group);
    }

    Rs::ThreadGroupsScope scope(group ? group->mask_ : 0);
    const boost::intrusive_ptr<Rs::Resource> resource =
        model_.findOrCreateResource(CrcString(path_ + ":" + section.getName()));
    model_.loadResourceAsync(*resource);
}

void LocationBase::unloadSection(Section& section, bool destroy)
{
    if (const std::optional<Rs::Group>& group = section.getResourceGroup())
    {
        Rs::ResourceSystem& system = Rs::ResourceSystem::instance();
        system.unloadGroups(group->mask_);
        system.releaseGroup(*group);
        section.setResourceGroup(std::nullopt);
    }
    if (!destroy)
        return;

    const auto found = sections_.find(section.getName());
    ORB_CHECK(found != sections_.end() && found->second.get() == &section);
    if (found == sections_.end() || found->second.get() != &section)
        return;
    std::unique_ptr<Section> owned = std::move(found->second);
    sections_.erase(found);
    if (mainSection_ == &section)
        mainSection_ = nullptr;

    SectionResource* resource = section.getResource();
    if (!resource)
        return; // owned destroys it here
    // The resource destroys the section once the resource system lets it go,
    // after any view work on a loader thread has ended.
    const boost::intrusive_ptr<Rs::Resource> keep(resource);
    resource->dropSection(std::move(owned));
    model_.removeResourceAsync(*resource);
}

void LocationBase::clear()
{
    ORB_LOG_DEBUG("unloading all sections of location '%s'", path_.c_str());
    while (!sections_.empty())
        unloadSection(*sections_.begin()->second, true);
    mainSection_ = nullptr;
    loaded_ = false;
}

void LocationBase::update(float dt)
{
    for (const auto& [name, section] : sections_)
        section->updateSection(dt);
}
}
