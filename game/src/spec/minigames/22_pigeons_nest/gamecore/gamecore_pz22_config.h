#pragma once

#include "game/src/gamecore/puzzle_config.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace Gamecore::Puzzles::PigeonsNest
{
// The nest's branches in the file's order, each the names of the scene's 2D
// objects that draw it; a name may stand in several branches.
class Config : public PuzzleConfig
{
public:
    static constexpr const char* folderName = "pz22_pigeons_nest";

    using Branch = std::vector<std::string>;

    Config(PuzzleModel& model, const std::optional<std::string>& path);

    const std::vector<Branch>& getBranches() const { return branches_; }
    std::size_t getBranchCount() const { return branches_.size(); }

protected:
    void resourceChangedImpl(const TiXmlElement& root, const std::string& path) override;
    void clearImpl() override;

private:
    std::vector<Branch> branches_;
};

// The names of a branch's "nodes" list: split at every ";", empty pieces
// dropped, blanks kept as part of the names.
Config::Branch splitNodeNames(const std::string& list);
}
