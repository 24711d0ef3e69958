#pragma once

#include "game/src/gamecore/puzzle_config.h"
#include "engine/internals/math/vector3.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Gamecore::Puzzles::SparePartsBox
{
// One pair of parts: the scene nodes of both parts and of their chosen looks,
// and for each part the indices of the pairs whose parts lie over it.
struct PairConfig
{
    std::string firstName;
    std::string secondName;
    std::string firstSelectedName;
    std::string secondSelectedName;
    std::vector<std::int32_t> firstCoveringPairs;
    std::vector<std::int32_t> secondCoveringPairs;
};

// The box's pairs in file order; a pair's index is its place in the list.
// Every covering index names a pair of the list: a file where one does not
// is refused whole.
class Config : public PuzzleConfig
{
public:
    static constexpr const char* folderName = "pz01_spare_parts_box";

    Config(PuzzleModel& model, const std::optional<std::string>& path);

    const std::vector<PairConfig>& getPairs() const { return pairs_; }
    // Kept as read; the play does not use them.
    const Vector3& getFinalParticlePosition() const { return finalParticlePosition_; }
    const std::string& getFinalParticlePath() const { return finalParticlePath_; }

protected:
    void resourceChangedImpl(const TiXmlElement& root, const std::string& path) override;
    void clearImpl() override;

private:
    std::vector<PairConfig> pairs_;
    Vector3 finalParticlePosition_;
    std::string finalParticlePath_;
};
}
