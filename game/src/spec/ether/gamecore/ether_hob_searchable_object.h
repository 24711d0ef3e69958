#pragma once

#include "game/src/spec/ether/gamecore/ether_hob_object_base.h"

namespace Gamecore
{
// An object the player looks for: once found it leaves its rail for good. A
// hint may stop it at a progress until the hint's effect is gone.
class EtherHobSearchableObject : public EtherHobObjectBase
{
public:
    using EtherHobObjectBase::EtherHobObjectBase;

    EtherHobSearchableObject* asSearchable() override { return this; }
    bool canReappear() const override { return !found_; }

    bool found_ = false;
    // Not saved: a loaded game has no hint effect in flight.
    std::optional<float> freezeProgress_;

protected:
    void serializeOwn(SerializeArchive& arc) override;
};
}
