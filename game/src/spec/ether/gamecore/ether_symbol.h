#pragma once

#include "engine/internals/serialize/serializable.h"

#include <cstdint>
#include <optional>

namespace Gamecore
{
// One symbol of the hunt: where it is on its path, whether it was found and
// how far it has faded, how long it waits before entering again, and
// whether it may still stop on its present pass.
struct EtherSymbol : public Serializable
{
    explicit EtherSymbol(std::uint32_t id = 0) : id_(id) {}

    void serialize(SerializeArchive& arc) override;

    std::uint32_t id_;
    std::optional<float> animProgress_;
    bool found_ = false;
    float foundFade_ = 0.0f;
    std::optional<float> reappearDelay_;
    bool canActivate_ = true;
    bool wasActive_ = false;
};
}
