#pragma once

#include "game/src/gamecore/puzzle_desc_base.h"

namespace Gamecore
{
// Registers the model class M, built from the owner and an optional
// configuration path, under a registry name.
template <class M>
class PuzzleDesc : public PuzzleDescBase
{
public:
    explicit PuzzleDesc(std::string name) : PuzzleDescBase(std::move(name)) {}

    std::unique_ptr<PuzzleModel> createModel(Model& owner, const std::optional<std::string>& configPath) const override
    {
        return std::make_unique<M>(owner, configPath);
    }
};
}
