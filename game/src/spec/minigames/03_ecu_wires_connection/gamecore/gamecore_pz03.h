#pragma once

#include "game/src/gamecore/puzzle_model.h"
#include "game/src/spec/minigames/03_ecu_wires_connection/gamecore/gamecore_pz03_config.h"

#include "engine/internals/serialize/serializable.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace Gamecore
{
class PuzzleDescBase;
}

namespace Gamecore::Puzzles::ECUWiresConnection
{
// The model's registration under "ecu_wires_connection".
const PuzzleDescBase& registration();

// Which pin sits on each side of each cleat, and which first-time texts were
// shown. Solved when every cleat holds a pin on each side and their two
// colours are the cleat's colours.
class Model : public PuzzleModel
{
public:
    struct CleatConnection final : Serializable
    {
        void serialize(SerializeArchive& arc) override;
        std::optional<int>& side(int s) { return s == leftSide ? left : right; }
        const std::optional<int>& side(int s) const { return s == leftSide ? left : right; }

        std::optional<int> left;
        std::optional<int> right;
    };

    Model(Gamecore::Model& owner, const std::optional<std::string>& configPath);

    bool isSolved() const override;
    bool isSkipAllowed() const override { return true; }
    // Every cleat takes its solution pins.
    void skip() override;
    Config& getConfig() override { return config_; }
    const Config& getConfig() const { return config_; }
    bool fitsConfig() const override;

    // Cleat indices must lie within the cleats.
    std::optional<int> getConnectedPin(std::size_t cleat, int side) const;
    // The first cleat, in cleat order, holding that pin on that side.
    std::optional<std::size_t> findCleatByPin(int side, int pin) const;
    void setConnection(std::size_t cleat, int side, std::optional<int> pin);
    // Every side of every cleat holds a pin.
    bool allSidesFilled() const;

    bool pinTakenShown_ = false;
    bool wrongActionShown_ = false;

protected:
    void serializeImpl(SerializeArchive& arc) override;
    void resetImpl() override;

private:
    Config config_;
    std::vector<CleatConnection> connections_;
};
}
