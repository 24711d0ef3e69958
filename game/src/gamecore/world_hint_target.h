#pragma once

#include "engine/internals/serialize/serializable.h"

#include <string>

namespace Gamecore
{
// The object the world hint leads to, and the state it must be brought into.
class WorldHintTarget final : public Serializable
{
public:
    WorldHintTarget() = default;
    WorldHintTarget(std::string objectPath, std::string stateName);

    const std::string& getObjectPath() const { return objectPath_; }
    const std::string& getStateName() const { return stateName_; }

    void serialize(SerializeArchive& arc) override;

private:
    std::string objectPath_;
    std::string stateName_;
};
}
