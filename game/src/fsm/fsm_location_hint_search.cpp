/*
 * Collects and ranks what a hint could point at in one explore section. An object whose state has
 * a hint priority becomes a local candidate; otherwise the locations its state names are searched
 * depth first, and hints found there make the object a world candidate. One running lowest
 * priority and one list of remote states are passed by reference through that recursion, so only
 * the states sharing the best priority remain. Objects without a stable current state are passed
 * over. A caller that wants to follow an earlier world target gets it from takeSavedState, which
 * may clear it in the model, and hands it to findCandidates.
 */
#include "game/src/fsm/fsm_location_hint_search.h"

#include "game/src/gamecore/drifting_hint_target.h"
#include "game/src/gamecore/explore.h"
#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "game/src/gamecore/location_base.h"
#include "game/src/gamecore/model.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/math/random15.h"

#include <algorithm>
#include <array>
#include <utility>

namespace FsmStates::LocationStates
{
namespace
{
using Gamecore::Sections::ExploreObject;

// Two local targets both have zero remote hints, so equal priorities leave them tied. A local
// target of priority 9 still comes before a world target of priority 1.
bool hintComesFirst(const HintSearch::HintTarget& a, const HintSearch::HintTarget& b)
{
    if (a.isWorldHint() != b.isWorldHint())
        return !a.isWorldHint();
    if (a.priority_ != b.priority_)
        return a.priority_ < b.priority_;
    return a.remoteHints_.size() > b.remoteHints_.size();
}
}

// Nothing is owned: the model, the section and the round must outlive the search. A null round
// switches off the drifting checks.
HintSearch::HintSearch(Gamecore::Model& model, Gamecore::Sections::Explore& section,
                       const Gamecore::DriftingHintTarget* driftingRound)
    : model_(model), section_(section), driftingRound_(driftingRound)
{
}

HintSearch::ObjectState* HintSearch::takeSavedState()
{
    const std::optional<Gamecore::WorldHintTarget>& target = model_.getWorldHintTarget();
    if (!target)
        return nullptr;
    ExploreObject* object = model_.getExploreObjectByPath(target->getObjectPath());
    if (!object)
    {
        ORB_NOENTRY();
        model_.resetWorldHintTarget();
        return nullptr;
    }
    ObjectState* saved = object->findState(target->getStateName());
    // The saved state must still be the stable current one. An object that has moved on, or is not
    // stable at this moment, loses the target.
    if (!saved || saved != object->getCurrentStateIfStable())
    {
        model_.resetWorldHintTarget();
        return nullptr;
    }
    return saved;
}

std::vector<HintSearch::HintTarget> HintSearch::findCandidates(ObjectState* savedState)
{
    std::vector<HintTarget> candidates;
    // Each object adds at most one candidate, local or world.
    section_.forEachObject([&](ExploreObject& object) { saveIfHintTarget(candidates, object, savedState); });
    // Ties in the order below come out at random.
    Random15::shuffle(candidates);
    std::sort(candidates.begin(), candidates.end(), hintComesFirst);
    return candidates;
}

// The saved state limits only the search behind passages; local candidates are added regardless of
// it.
void HintSearch::saveIfHintTarget(std::vector<HintTarget>& candidates, ExploreObject& object, ObjectState* savedState)
{
    ObjectState* state = object.getCurrentStateIfStable();
    if (!state)
        return;
    if (const std::optional<std::int32_t>& priority = state->getHintBottlePriority())
    {
        if (driftingRound_ && driftingRound_->isRunningInCurrentLocation())
        {
            if (const std::optional<std::uint32_t> id = driftingRound_->getSearchableObjectId(object))
            {
                // A drifting object that is already frozen, not visible or without an arrival
                // estimate is dropped altogether, with no search behind it either.
                if (driftingRound_->isSearchableObjectFrozenForHint(*id) ||
                    !driftingRound_->isSearchableObjectVisible(*id) ||
                    !driftingRound_->estimateSearchableObjectArrivalToHintZone(*id))
                    return;
            }
        }
        candidates.push_back({state, {}, static_cast<std::uint32_t>(*priority)});
        // An object with a priority of its own is never searched as a passage.
        return;
    }
    // Starting from the largest value lets the first lower priority found become the best so far.
    HintTarget worldTarget{state, {}, noPriority};
    // The object's own location counts as visited, so a way back does not report hints from here.
    // The list is made anew for each object, so two passages to the same location can both become
    // candidates.
    Visited visited{{&object.getSection().getLocation()}, {}};
    if (!checkForHintsBehindObject(object, visited, worldTarget.priority_, worldTarget.remoteHints_, savedState))
        return;
    ORB_CHECK(worldTarget.isWorldHint());
    ORB_LOG_NOTICE("world hint target found: object '%s', state '%s' (%d local hints in connected locations)",
                   object.getName().c_str(), state->getName().c_str(), int(worldTarget.remoteHints_.size()));
    candidates.push_back(std::move(worldTarget));
}

bool HintSearch::checkForHintsBehindObject(ExploreObject& object, Visited& visited, std::uint32_t& lowestPriority,
                                           std::vector<ObjectState*>& remoteHints, ObjectState* savedState)
{
    ObjectState* state = object.getCurrentStateIfStable();
    if (!state || state->isNoWorldAutoHint())
        return false;
    // Both values are needed to notice a find. A better priority can replace one hint with
    // another, 5 to 3 with the count still 1, while an equal one leaves the priority and raises
    // the count.
    const std::uint32_t priorityBefore = lowestPriority;
    const std::size_t countBefore = remoteHints.size();
    for (const std::string& name : state->getLocations())
        checkForHintsInLocation(name, visited, lowestPriority, remoteHints, savedState);
    return lowestPriority != priorityBefore || remoteHints.size() != countBefore;
}

void HintSearch::checkForHintsInLocation(const std::string& name, Visited& visited, std::uint32_t& lowestPriority,
                                         std::vector<ObjectState*>& remoteHints, ObjectState* savedState)
{
    // A visit is one per location file: the one the model finds for the
    // name, else the name, so that no two unknown names hide each other.
    const Gamecore::LocationBase* known = model_.findLocation(name);
    if (known ? std::find(visited.known.begin(), visited.known.end(), known) != visited.known.end()
              : std::find(visited.unknown.begin(), visited.unknown.end(), name) != visited.unknown.end())
        return;
    // Marked before going deeper: two locations that lead to each other would otherwise recurse
    // without end.
    if (known)
        visited.known.push_back(known);
    else
        visited.unknown.push_back(name);
    Gamecore::LocationBase* location = known ? model_.getLocation(name) : nullptr;
    if (!location)
    {
        ORB_LOG_ERROR("location \"%s\" not found", name.c_str());
        return;
    }
    Gamecore::Section* mainSection = location->getMainSection();
    if (!mainSection)
        return;
    // Only the main section is searched. Its own hints are gathered before those behind its
    // passages, so among equal priorities they come earlier in the list.
    checkForHintsInSection(*mainSection, lowestPriority, remoteHints, savedState);
    if (Gamecore::Sections::Explore* explore = mainSection->getExplore())
        explore->forEachObject([&](ExploreObject& object) {
            // The result is not needed here, since finds reach the outermost call through the
            // shared priority and list.
            checkForHintsBehindObject(object, visited, lowestPriority, remoteHints, savedState);
        });
}

void HintSearch::checkForHintsInSection(Gamecore::Section& section, std::uint32_t& lowestPriority,
                                        std::vector<ObjectState*>& remoteHints, ObjectState* savedState)
{
    if (Gamecore::Sections::Explore* explore = section.getExplore())
        explore->forEachObject(
            [&](ExploreObject& object) { checkForLocalHintOnObject(object, lowestPriority, remoteHints, savedState); });
}

void HintSearch::checkForLocalHintOnObject(ExploreObject& object, std::uint32_t& lowestPriority,
                                           std::vector<ObjectState*>& remoteHints, ObjectState* savedState)
{
    ObjectState* state = object.getCurrentStateIfStable();
    // With a saved state every other state is ignored, whatever its priority, so the list can hold
    // nothing else.
    if (!state || (savedState && state != savedState) || !state->getHintBottlePriority())
        return;
    const auto priority = static_cast<std::uint32_t>(*state->getHintBottlePriority());
    if (priority < lowestPriority)
    {
        lowestPriority = priority;
        // A better priority discards what was gathered so far. States of priority 5, 3, 3 and 4 in
        // turn leave a lowest priority of 3 and the two states that have it.
        remoteHints.assign(1, state);
    }
    else if (priority == lowestPriority)
    {
        ORB_CHECK(!remoteHints.empty());
        remoteHints.push_back(state);
    }
}

std::optional<std::int32_t> HintSearch::directionOfCursor(const CrcString& cursor)
{
    // The position in this table is the direction passed on to the transit effect, so the order
    // must not change: "go_left" gives 0, "go_forward" 2 and "exit" 6.
    static const std::array<CrcString, 8> cursors{
        CrcString("go_left"),  CrcString("go_Lforward"), CrcString("go_forward"), CrcString("go_Rforward"),
        CrcString("go_right"), CrcString("exit_right"),  CrcString("exit"),       CrcString("exit_left")};
    const auto found = std::find(cursors.begin(), cursors.end(), cursor);
    if (found == cursors.end())
        return std::nullopt;
    return std::int32_t(found - cursors.begin());
}

std::optional<HudEvents::NotifyHobHintUsed> HintSearch::hobHintNotice(const std::string& objectName)
{
    const std::size_t dash = objectName.find('-');
    if (dash == std::string::npos)
    {
        ORB_LOG_ERROR("could not parse HOB object name: '%s'", objectName.c_str());
        return std::nullopt;
    }
    std::string item = objectName.substr(dash + 1);
    // Cuts off a trailing number if there is one: "lamp-red-2" gives group "lamp" and item "red".
    // For "lamp-red" find returns npos and the whole rest is kept, while "lamp-" gives an empty
    // item.
    item = item.substr(0, item.find('-'));
    return HudEvents::NotifyHobHintUsed(objectName.substr(0, dash), item);
}
}
