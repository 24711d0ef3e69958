/*
 * Holds the targets of one group and draws from them at random for a round. Drawing and hiding
 * both ask the link whether a target was found here or in a linked section. A draw itself changes
 * nothing, so a target can be drawn again until it is activated, hidden or noted elsewhere.
 * Targets are saved by their place in the list, so reordering them changes which record each one
 * loads.
 */
#include "game/src/gamecore/explore_hob_link_group.h"

#include "game/src/gamecore/explore_hob_link.h"
#include "game/src/gamecore/explore_hob_link_object.h"
#include "engine/internals/logger/global_config.h"
#include "engine/internals/math/random15.h"
#include "engine/internals/serialize/serialize_archive.h"

namespace Gamecore::Sections
{
ExploreHobLinkGroup::ExploreHobLinkGroup(ExploreHobLink& link, std::string id) : link_(link), id_(std::move(id)) {}

ExploreHobLinkGroup::~ExploreHobLinkGroup() = default;

void ExploreHobLinkGroup::addTarget(std::unique_ptr<ExploreHobLinkObject> target)
{
    targets_.push_back(std::move(target));
}

ExploreHobLinkObject* ExploreHobLinkGroup::findTarget(const std::string& id) const
{
    for (const auto& target : targets_)
        if (target->getId() == id)
            return target.get();
    return nullptr;
}

ExploreHobLinkObject* ExploreHobLinkGroup::pickRandomObject(bool playUnique) const
{
    if (targets_.empty())
        return nullptr;
    // Random start, then one full turn with wrap-around: with 5 targets and start 3 the order is
    // 3, 4, 0, 1, 2.
    const std::size_t start = static_cast<std::size_t>(Random15::next()) % targets_.size();
    // Drawn ids keep development runs from showing the same targets again.
    const bool devMode = GlobalConfig::instance().devMode_;
    for (std::size_t i = 0; i < targets_.size(); ++i)
    {
        ExploreHobLinkObject& target = *targets_[(start + i) % targets_.size()];
        if (target.isHidden() || target.isActive())
            continue;
        if (devMode && link_.getDrawnIds().contains(target.getId()))
            continue;
        if (playUnique && (link_.wasFound(target.getId()) || link_.hasLinkedFoundObject(target.getId())))
            continue;
        return &target;
    }
    return nullptr;
}

void ExploreHobLinkGroup::deactivateAll(bool hideEverFound)
{
    for (const auto& target : targets_)
        target->deactivate(hideEverFound &&
                           (link_.wasFound(target->getId()) || link_.hasLinkedFoundObject(target->getId())));
}

void ExploreHobLinkGroup::serialize(SerializeArchive& arc)
{
    // Loading replaces the count with the saved one. With 3 targets, a saved 5 skips the last two
    // records, while a saved 2 leaves the third target as it was.
    std::uint32_t count = static_cast<std::uint32_t>(targets_.size());
    arc % count;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        if (i < targets_.size())
            arc % *targets_[i];
        else
            // Saved for a target the section file no longer has: passed
            // over, so that the records after it read in step.
            arc.skip();
    }
}
}
