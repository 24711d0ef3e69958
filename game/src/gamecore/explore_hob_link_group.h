#pragma once

#include "engine/internals/serialize/serializable.h"

#include <boost/noncopyable.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Gamecore::Sections
{
class ExploreHobLink;
class ExploreHobLinkObject;

// The possible targets of a hidden-object section that rounds draw from by
// group, in document order.
class ExploreHobLinkGroup final : public Serializable, private boost::noncopyable
{
public:
    ExploreHobLinkGroup(ExploreHobLink& link, std::string id);
    ~ExploreHobLinkGroup();

    void addTarget(std::unique_ptr<ExploreHobLinkObject> target);
    // The first target of that id, or none.
    ExploreHobLinkObject* findTarget(const std::string& id) const;

    // From a random start, the first target that is neither hidden, active
    // nor drawn before (development mode) and, with playUnique, never found
    // here or in a linked section; none when no target qualifies.
    ExploreHobLinkObject* pickRandomObject(bool playUnique) const;
    // Deactivates every target, hiding those found before (here or linked)
    // when hideEverFound.
    void deactivateAll(bool hideEverFound);

    // The target count, then every target's record. Loading matches targets
    // by position; records of targets the group no longer has are skipped.
    void serialize(SerializeArchive& arc) override;

    const std::string& getId() const { return id_; }
    const std::vector<std::unique_ptr<ExploreHobLinkObject>>& getTargets() const { return targets_; }

private:
    ExploreHobLink& link_;
    std::string id_;
    std::vector<std::unique_ptr<ExploreHobLinkObject>> targets_;
};
}
