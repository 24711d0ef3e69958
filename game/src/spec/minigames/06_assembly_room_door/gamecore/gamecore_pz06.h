#pragma once

#include "game/src/gamecore/puzzle_model.h"
#include "game/src/spec/minigames/06_assembly_room_door/gamecore/gamecore_pz06_config.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Gamecore
{
class PuzzleDescBase;
}

namespace Gamecore::Puzzles::AssemblyRoomDoor
{
// The model's registration under "assembly_room_door".
const PuzzleDescBase& registration();

// How many items each door row still holds: every left row in file order,
// then every right row. The door is open when every row is empty.
class Model : public PuzzleModel
{
public:
    Model(Gamecore::Model& owner, const std::optional<std::string>& configPath);

    bool isSolved() const override;
    bool isSkipAllowed() const override { return true; }
    void skip() override;
    Config& getConfig() override { return config_; }

    // The reset button fills the rows again and keeps the base fields.
    void resetImpl() override;

    // A saved list longer or shorter than the rows is used as far as rows exist.
    std::vector<std::int32_t> rowItemCounts_;

protected:
    void serializeImpl(SerializeArchive& arc) override;

private:
    Config config_;
};
}
