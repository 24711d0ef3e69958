#pragma once

#include "engine/internals/interp/value_changer.h"
#include "engine/internals/math/vector1.h"
#include "engine/internals/math/vector2.h"
#include "engine/internals/serialize/serializable.h"

#include <cstdint>
#include <optional>

namespace Gamecore
{
namespace Sections
{
class ExploreObject;
}
class EtherHobSearchableObject;
class EtherHobGarbageObject;

// One object of the drifting round: its rail across the screen, how far it
// has come along it, its depth, speed and cursor slowdown, and the wait
// before it may enter a rail again. An explore object of the round's
// location shows it.
class EtherHobObjectBase : public Serializable
{
public:
    explicit EtherHobObjectBase(std::uint32_t id);
    virtual ~EtherHobObjectBase() = default;
    EtherHobObjectBase(const EtherHobObjectBase&) = delete;
    EtherHobObjectBase& operator=(const EtherHobObjectBase&) = delete;

    void serialize(SerializeArchive& arc) override;

    virtual EtherHobSearchableObject* asSearchable() { return nullptr; }
    virtual EtherHobGarbageObject* asGarbage() { return nullptr; }
    const EtherHobSearchableObject* asSearchable() const
    {
        return const_cast<EtherHobObjectBase*>(this)->asSearchable();
    }
    virtual bool canReappear() const { return true; }

    // Where the object is at that progress along its rail, in whole units.
    Vector2 getPosition(float progress) const;
    bool isOnRail() const { return animProgress_.has_value(); }

    std::uint32_t id_;
    Vector2 start_;
    Vector2 end_;
    std::optional<float> animProgress_;
    float z_ = 0.0f;
    float speed_ = 1.0f;
    ValueChanger<Vector1> slowdown_{Vector1(1.0f), Vector1(1.0f), 1.0f};
    std::optional<float> reappearDelay_;
    Sections::ExploreObject* exploreObject_ = nullptr;

protected:
    // The fields of the concrete kind, saved after the common ones.
    virtual void serializeOwn(SerializeArchive& arc) = 0;

private:
    // Kept in the saved record; read by nothing.
    float reserved_ = 0.0f;
};
}
