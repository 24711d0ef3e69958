/*
 * Turns orders for one hidden-object target into state changes of its pieces, and reads back from
 * the pieces how far the target has got. The active and hidden flags keep the last order given,
 * while being found is not stored here but worked out from the pieces. The state names used here
 * must therefore exist on every piece.
 */
#include "game/src/gamecore/explore_hob_link_object.h"

#include "game/src/gamecore/explore_object.h"
#include "game/src/gamecore/explore_object_state.h"
#include "engine/internals/serialize/serialize_archive.h"

#include <algorithm>

namespace Gamecore::Sections
{
namespace
{
bool isSettledIn(const ExploreObject& piece, const char* state)
{
    const ExploreObjectState* current = piece.getCurrentStateIfStable();
    return current && current->getName() == state;
}
}

ExploreHobLinkObject::ExploreHobLinkObject(ExploreHobLinkGroup& group, std::string id, std::string displayName)
    : group_(group), id_(std::move(id)), displayName_(std::move(displayName))
{
}

ExploreHobLinkObject::~ExploreHobLinkObject() = default;

void ExploreHobLinkObject::sendPiecesTo(const char* state)
{
    for (ExploreObject* piece : pieces_)
        piece->gotoState(state);
}

void ExploreHobLinkObject::activate()
{
    sendPiecesTo("active");
    active_ = true;
}

void ExploreHobLinkObject::deactivate(bool hidden)
{
    sendPiecesTo(hidden ? "inactive_invisible" : "inactive_visible");
    active_ = false;
    hidden_ = hidden;
}

bool ExploreHobLinkObject::isActive() const
{
    // One piece settled in "active" is enough: with one piece found and one still active, the
    // target stays active.
    return active_ && std::any_of(pieces_.begin(), pieces_.end(),
                                  [](const ExploreObject* piece) { return isSettledIn(*piece, "active"); });
}

bool ExploreHobLinkObject::isFound(bool changingCountsAsFound) const
{
    // A target without pieces counts as found, since all_of holds for an empty list.
    return std::all_of(pieces_.begin(), pieces_.end(), [&](const ExploreObject* piece) {
        if (!piece->getCurrentStateIfStable())
            return changingCountsAsFound;
        return isSettledIn(*piece, "found");
    });
}

unsigned ExploreHobLinkObject::countUnfoundTargets() const
{
    return static_cast<unsigned>(std::count_if(pieces_.begin(), pieces_.end(), [](const ExploreObject* piece) {
        return isSettledIn(*piece, "active") || isSettledIn(*piece, "inactive_invisible");
    }));
}

void ExploreHobLinkObject::serialize(SerializeArchive& arc)
{
    arc % active_ % hidden_ % overlapped_;
}
}
