/*
 * Keeps three resource groups, picked by bit, and a fourth that gathers their contents. rebuildAll
 * refills the fourth from the other three, and loadTexturesNow loads whatever in it is not loaded
 * yet, so the rebuild has to come first for the load to see changes in the three. A group that
 * could not be created stays empty, and the code carries on without it.
 */
#include "game/src/spec/journal/journal_resource_groups.h"

#include "engine/internals/engine/texture_man.h"
#include "engine/internals/logger/logger.h"
#include "engine/externals/rs/resource.h"
#include "engine/externals/rs/resource_system.h"
#include "engine/externals/rs/thread_groups_scope.h"

#include <boost/intrusive_ptr.hpp>

#include <vector>

namespace
{
// Empty when the system has no group to give, after the check has reported it under the member's
// name.
std::optional<Rs::Group> createGroup(std::uint32_t priority, const char* member)
{
    Rs::ResourceSystem& system = Rs::ResourceSystem::instance();
    std::optional<Rs::Group> group = system.createGroup();
    ORB_CHECK_AS(group, member);
    if (group)
        system.setGroupPriority(*group, priority);
    return group;
}

void releaseGroup(const std::optional<Rs::Group>& group, const char* member)
{
    ORB_CHECK_AS(group, member);
    if (group)
        Rs::ResourceSystem::instance().releaseGroup(*group);
}
}

JournalResourceGroups::JournalResourceGroups()
    : current_(createGroup(1, "resGroupCurrent_")), neighbour_(createGroup(2, "resGroupNeighbour_")),
      mapHover_(createGroup(3, "resGroupMapHover_")), all_(createGroup(3, "resGroupAll_"))
{
}

JournalResourceGroups::~JournalResourceGroups()
{
    Rs::ResourceSystem& system = Rs::ResourceSystem::instance();
    // The contents of all the groups are unloaded in one call while the groups are still owned;
    // releasing comes after.
    if (const std::uint64_t mask = maskOf(current_) | maskOf(neighbour_) | maskOf(mapHover_) | maskOf(all_))
        system.unloadGroups(mask);
    releaseGroup(current_, "resGroupCurrent_");
    releaseGroup(neighbour_, "resGroupNeighbour_");
    releaseGroup(mapHover_, "resGroupMapHover_");
    releaseGroup(all_, "resGroupAll_");
}

const std::optional<Rs::Group>& JournalResourceGroups::ofBit(Bit bit) const
{
    // Takes one bit at a time: a combination such as Current | Neighbour matches no case.
    switch (bit)
    {
    case Current:
        return current_;
    case Neighbour:
        return neighbour_;
    case MapHover:
        return mapHover_;
    }
    ORB_NOENTRY();
    return all_;
}

void JournalResourceGroups::clear(Bit bit) const
{
    if (const std::optional<Rs::Group>& group = ofBit(bit))
        Rs::ResourceSystem::instance().clearGroup(*group);
}

std::uint64_t JournalResourceGroups::loadingMask(Bit bit) const
{
    // Joins the group's own bit with that of the gathering group: masks 1 and 8, for instance,
    // give 9. What loads under it belongs to both without a rebuild.
    return maskOf(ofBit(bit)) | maskOf(all_);
}

void JournalResourceGroups::rebuildAll() const
{
    Rs::ResourceSystem& system = Rs::ResourceSystem::instance();
    // Emptied before the copy, so that resources which have left the three groups do not linger
    // here.
    if (all_)
        system.unloadGroups(all_->mask_);
    const std::uint64_t source = maskOf(current_) | maskOf(neighbour_) | maskOf(mapHover_);
    if (all_ && source)
        system.copyGroups(source, all_->mask_);
}

bool JournalResourceGroups::loadTexturesNow() const
{
    if (!all_)
        return false;
    TextureMan& textures = *TextureMan::instance();
    // Gathered first: the walk holds the manager's lock, which loading takes.
    std::vector<boost::intrusive_ptr<Rs::Resource>> pending;
    textures.enumGroupResources(all_->mask_, [&](Rs::Resource& resource) {
        if (!resource.isLoaded())
            pending.emplace_back(&resource);
    });
    // Loading must not add the main thread's own groups to the pictures.
    const Rs::ThreadGroupsScope scope(all_->mask_);
    for (const boost::intrusive_ptr<Rs::Resource>& resource : pending)
        textures.loadResourceNow(*resource);
    // True means that something was waiting to be loaded, not that each load succeeded.
    return !pending.empty();
}
