#pragma once

#include "gamecore/puzzle_model.h"
#include "spec/minigames/26_pipes/gamecore/gamecore_pz26_config.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace Gamecore
{
class PuzzleDescBase;
}

namespace Gamecore::Puzzles::Pipes
{
// The model's registration under "pipes".
const PuzzleDescBase& registration();

// The pipes until their play arrives: switches, and pipes that each ask some
// switches to stand a certain way. Scripts ask whether a pipe is solved.
class Model : public PuzzleModel
{
public:
    // A pipe wants that switch on or off.
    struct Condition
    {
        std::size_t switchIndex;
        bool on;
    };
    using Pipe = std::vector<Condition>;

    Model(Gamecore::Model& owner, const std::optional<std::string>& configPath);

    bool isSolved() const override { return solved_ || isFinished(); }
    bool isSkipAllowed() const override { return true; }
    void skip() override { solved_ = true; }
    Config& getConfig() override { return config_; }

    // Every switch starts off; a condition on a switch beyond them never holds.
    void setPipes(std::vector<Pipe> pipes, std::size_t switchCount);
    void setSwitch(std::size_t index, bool on);

    std::size_t getPipeCount() const { return pipes_.size(); }
    // True when every condition of the pipe holds; index below the count.
    bool isPipeSolved(std::size_t index) const;

protected:
    void serializeImpl(SerializeArchive& /*arc*/) override {}
    void resetImpl() override;

private:
    Config config_;
    std::vector<Pipe> pipes_;
    std::vector<bool> switchesOn_;
    bool solved_ = false;
};
}
