#pragma once

#include "game/src/fsm/hud/hud_events.h"
#include "game/src/gamecore/section.h"
#include "engine/internals/tinyxml_ext/crc_string.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace Gamecore
{
class DriftingHintTarget;
class Model;
}

namespace Gamecore::Sections
{
class Explore;
class ExploreObject;
class ExploreObjectState;
}

namespace FsmStates::LocationStates
{
// Finds what a hint points at in one explore section: an object whose state
// has a hint priority (a local target), else a passage behind which such
// states wait in connected locations (a world target). It only reads; what
// is shown and posted is the explore core's.
class HintSearch
{
public:
    using ObjectState = Gamecore::Sections::ExploreObjectState;

    static constexpr std::uint32_t noPriority = std::numeric_limits<std::uint32_t>::max();

    struct HintTarget
    {
        ObjectState* state_ = nullptr;
        // A world target's hint states behind it, all of its lowest priority.
        std::vector<ObjectState*> remoteHints_;
        std::uint32_t priority_ = noPriority;

        bool isWorldHint() const { return !remoteHints_.empty(); }
    };

    // A drifting round, when one is given, keeps its objects that a hint
    // could not meet out of the candidates.
    HintSearch(Gamecore::Model& model, Gamecore::Sections::Explore& section,
               const Gamecore::DriftingHintTarget* driftingRound = nullptr);

    // The state of the model's world hint target while it is its object's
    // current state; a target gone or changed is cleared from the model.
    ObjectState* takeSavedState();

    // Every candidate of the section, shuffled on Random15, then sorted:
    // local before world, lower priority first, more remote hints first.
    std::vector<HintTarget> findCandidates(ObjectState* savedState);

    // The locations one search has been in: those the model knows, and the
    // names it does not know (each searched for once).
    struct Visited
    {
        std::vector<const Gamecore::LocationBase*> known;
        std::vector<std::string> unknown;
    };

    void saveIfHintTarget(std::vector<HintTarget>& candidates, Gamecore::Sections::ExploreObject& object,
                          ObjectState* savedState);
    bool checkForHintsBehindObject(Gamecore::Sections::ExploreObject& object, Visited& visited,
                                   std::uint32_t& lowestPriority, std::vector<ObjectState*>& remoteHints,
                                   ObjectState* savedState);
    void checkForHintsInLocation(const std::string& name, Visited& visited, std::uint32_t& lowestPriority,
                                 std::vector<ObjectState*>& remoteHints, ObjectState* savedState);
    static void checkForHintsInSection(Gamecore::Section& section, std::uint32_t& lowestPriority,
                                       std::vector<ObjectState*>& remoteHints, ObjectState* savedState);
    static void checkForLocalHintOnObject(Gamecore::Sections::ExploreObject& object, std::uint32_t& lowestPriority,
                                          std::vector<ObjectState*>& remoteHints, ObjectState* savedState);

    // The transit direction a passage's cursor names, if any.
    static std::optional<std::int32_t> directionOfCursor(const CrcString& cursor);
    // The group and item a hidden-object piece's name "group-item[-n]" names
    // (logged and none for a name without "-").
    static std::optional<HudEvents::NotifyHobHintUsed> hobHintNotice(const std::string& objectName);

private:
    Gamecore::Model& model_;
    Gamecore::Sections::Explore& section_;
    const Gamecore::DriftingHintTarget* driftingRound_;
};
}
