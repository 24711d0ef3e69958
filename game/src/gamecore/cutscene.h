#pragma once

#include "engine/internals/serialize/serializable.h"

#include <optional>
#include <string>
#include <utility>

namespace Gamecore
{
// The cutscene that is playing, kept so that a game saved during it opens it again.
class Cutscene final : public Serializable
{
public:
    const std::optional<std::string>& getName() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    void reset() { name_.reset(); }

    void serialize(SerializeArchive& arc) override;

private:
    std::optional<std::string> name_;
};
}
