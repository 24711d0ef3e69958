#pragma once

#include "engine/internals/serialize/serializable.h"

#include <boost/noncopyable.hpp>

#include <string>
#include <vector>

namespace Gamecore::Sections
{
class ExploreHobLinkGroup;
class ExploreObject;

// One target of a hidden-object round: the explore objects that are its
// pieces (owned by the section), the name the list shows, and whether it is
// a target now, hidden between rounds or overlapped (set by scripts, read
// by the list).
class ExploreHobLinkObject final : public Serializable, private boost::noncopyable
{
public:
    ExploreHobLinkObject(ExploreHobLinkGroup& group, std::string id, std::string displayName);
    ~ExploreHobLinkObject();

    void addPiece(ExploreObject& piece) { pieces_.push_back(&piece); }

    // Every piece goes to "active".
    void activate();
    // Every piece goes to "inactive_invisible" when hidden, else to
    // "inactive_visible".
    void deactivate(bool hidden);
    // A target whose pieces are on their way elsewhere is no longer active.
    bool isActive() const;
    // Every piece settled in "found"; a piece changing state or without a
    // state counts as found only when changingCountsAsFound.
    bool isFound(bool changingCountsAsFound) const;
    // The pieces settled in "active" or "inactive_invisible".
    unsigned countUnfoundTargets() const;

    bool isHidden() const { return hidden_; }
    bool isOverlapped() const { return overlapped_; }
    void setOverlapped(bool overlapped) { overlapped_ = overlapped; }

    // Active, hidden, overlapped.
    void serialize(SerializeArchive& arc) override;

    ExploreHobLinkGroup& getGroup() const { return group_; }
    const std::string& getId() const { return id_; }
    const std::string& getDisplayName() const { return displayName_; }
    const std::vector<ExploreObject*>& getPieces() const { return pieces_; }

private:
    void sendPiecesTo(const char* state);

    ExploreHobLinkGroup& group_;
    std::string id_;
    std::string displayName_;
    std::vector<ExploreObject*> pieces_;
    bool active_ = false;
    bool hidden_ = false;
    bool overlapped_ = false;
};
}
