#pragma once

#include "game/src/spec/ether/gamecore/ether_hob_object_base.h"

namespace Gamecore
{
// A decoy: it drifts like the others and is never found.
class EtherHobGarbageObject : public EtherHobObjectBase
{
public:
    using EtherHobObjectBase::EtherHobObjectBase;

    EtherHobGarbageObject* asGarbage() override { return this; }

protected:
    void serializeOwn(SerializeArchive& /*arc*/) override {}
};
}
