#pragma once

#include "game/src/gamecore/puzzle_model.h"
#include "game/src/spec/minigames/22_pigeons_nest/gamecore/gamecore_pz22_config.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace Gamecore
{
class PuzzleDescBase;
}

namespace Gamecore::Puzzles::PigeonsNest
{
// The model's registration under "pigeons_nest".
const PuzzleDescBase& registration();

// The nest taken apart branch by branch, the last configured one first, and
// the post stamp found beneath: how many branches are gone (saved) and
// whether the stamp is taken (not saved: a game saved with the stamp taken
// but not finished shows it again).
class Model : public PuzzleModel
{
public:
    Model(Gamecore::Model& owner, const std::optional<std::string>& configPath);

    bool isSolved() const override { return progress_ >= getBranchCount() && stamped_; }
    bool isSkipAllowed() const override { return true; }
    void skip() override;
    Config& getConfig() override { return config_; }
    const Config& getConfig() const { return config_; }
    // A record that has removed more branches than there are does not fit.
    bool fitsConfig() const override { return progress_ <= getBranchCount(); }

    std::size_t getBranchCount() const { return config_.getBranchCount(); }
    std::uint32_t getProgress() const { return progress_; }
    // Whether the branch is gone: the removed ones are the last of the list.
    bool isBranchRemoved(std::size_t branch) const { return branch + progress_ >= getBranchCount(); }
    // The branch to remove next, none once all are gone.
    std::optional<std::size_t> nextBranch() const;
    // Removes the next branch; with none left nothing changes.
    void removeNextBranch();

    bool isStamped() const { return stamped_; }
    void takeStamp() { stamped_ = true; }

protected:
    void serializeImpl(SerializeArchive& arc) override;
    void resetImpl() override;

private:
    Config config_;
    std::uint32_t progress_ = 0;
    bool stamped_ = false;
};
}
