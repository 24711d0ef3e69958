#pragma once

#include "game/src/gamecore/puzzle_model.h"
#include "game/src/spec/minigames/12_crypto_book/gamecore/gamecore_pz12_config.h"

#include "engine/internals/math/vector2.h"

#include <optional>
#include <string>

namespace Gamecore
{
class PuzzleDescBase;
}

namespace Gamecore::Puzzles::CryptoBook
{
// The model's registration under "crypto_book".
const PuzzleDescBase& registration();

// Where the stencil lies on the page; solved when it lies exactly on its target.
class Model : public PuzzleModel
{
public:
    Model(Gamecore::Model& owner, const std::optional<std::string>& configPath);

    bool isSolved() const override;
    bool isSkipAllowed() const override { return true; }
    // The stencil onto its target.
    void skip() override;
    Config& getConfig() override { return config_; }
    const Config& getConfig() const { return config_; }

    const Vector2& getStencilPos() const { return stencilPos_; }
    void setStencilPos(const Vector2& position) { stencilPos_ = position; }
    // The stencil put down at a point: onto the target when at most the snap
    // distance away from it, else where it was put.
    void dropStencil(const Vector2& position);

protected:
    void serializeImpl(SerializeArchive& arc) override;
    void resetImpl() override;

private:
    Config config_;
    Vector2 stencilPos_{0.0f, 0.0f};
};
}
