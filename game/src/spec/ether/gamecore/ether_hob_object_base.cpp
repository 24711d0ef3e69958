/*
 * Computes an object's place on its rail and handles the saved fields common to both kinds.
 */
#include "game/src/spec/ether/gamecore/ether_hob_object_base.h"

#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serialize_containers.h"

#include <cmath>

namespace Gamecore
{
EtherHobObjectBase::EtherHobObjectBase(std::uint32_t id) : id_(id) {}

Vector2 EtherHobObjectBase::getPosition(float progress) const
{
    const Vector2 position = Vector2::lerp(start_, end_, progress);
    return {std::round(position.x), std::round(position.y)};
}

void EtherHobObjectBase::serialize(SerializeArchive& arc)
{
    // Saving and loading share this order, so changing it breaks existing saves; the kind's own
    // fields follow.
    arc % id_ % start_ % end_;
    serializeOptional(arc, animProgress_);
    arc % z_ % speed_ % slowdown_ % reserved_;
    serializeOptional(arc, reappearDelay_);
    serializeOwn(arc);
}
}
