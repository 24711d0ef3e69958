#pragma once

#include "game/src/gamecore/puzzle_model.h"
#include "game/src/spec/minigames/01_spare_parts_box/gamecore/gamecore_pz01_config.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Gamecore
{
class PuzzleDescBase;
}

namespace Gamecore::Puzzles::SparePartsBox
{
// The model's registration under "spare_parts_box".
const PuzzleDescBase& registration();

// The box saves only how far the pairs are done: pairs above the last open
// one count as completed, so they are completed from the last one down (the
// covering lists make the player keep that order). At -1 the box is solved.
class Model : public PuzzleModel
{
public:
    Model(Gamecore::Model& owner, const std::optional<std::string>& configPath);

    bool isSolved() const override { return lastOpenPair_ < 0; }
    bool isSkipAllowed() const override { return true; }
    void skip() override { lastOpenPair_ = -1; }
    Config& getConfig() override { return config_; }
    // A saved index past the pairs now configured does not fit.
    bool fitsConfig() const override;

    // -1 once every pair is completed.
    std::int32_t getLastOpenPair() const { return lastOpenPair_; }
    // The last open pair is completed; a solved box stays at -1.
    void completeLastOpenPair();

    bool isFirstClickShown() const { return firstClickShown_; }
    void setFirstClickShown() { firstClickShown_ = true; }

protected:
    void serializeImpl(SerializeArchive& arc) override;
    void resetImpl() override;

private:
    Config config_;
    std::int32_t lastOpenPair_ = -1;
    bool firstClickShown_ = false;
};
}
