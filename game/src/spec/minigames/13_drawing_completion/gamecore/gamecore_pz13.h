#pragma once

#include "game/src/gamecore/puzzle_model.h"
#include "engine/internals/math/vector3.h"
#include "engine/internals/serialize/serializable.h"
#include "game/src/spec/minigames/13_drawing_completion/gamecore/gamecore_pz13_config.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Gamecore
{
class PuzzleDescBase;
}

namespace Gamecore::Puzzles::DrawingCompletion
{
// The model's registration under "drawing_completion".
const PuzzleDescBase& registration();

// Where the drawing arm stands, how its ruler is turned and which of the
// missing lines are drawn. Solved when every configured line is drawn.
class Model : public PuzzleModel
{
public:
    // A drawn line as it lies in the scene.
    struct LineDesc final : Serializable
    {
        LineDesc() = default;
        LineDesc(float length, float angle, const Vector3& startPoint, std::uint32_t lineIndex)
            : length(length), angle(angle), startPoint(startPoint), lineIndex(lineIndex)
        {
        }

        void serialize(SerializeArchive& arc) override;

        // Negative when the line runs backwards from its start point.
        float length = 0.0f;
        float angle = 0.0f; // radians, about z
        Vector3 startPoint;
        std::uint32_t lineIndex = 0; // the configured line it stands for
    };

    Model(Gamecore::Model& owner, const std::optional<std::string>& configPath);

    bool isSolved() const override;
    bool isSkipAllowed() const override { return true; }
    // Draws the lines still missing, in their configured order.
    void skip() override;
    Config& getConfig() override { return config_; }
    const Config& getConfig() const { return config_; }
    // Every drawn line names a configured line, none twice, and the arm's
    // saved numbers are finite.
    bool fitsConfig() const override;

    // Draws configured line lineIndex where the configuration places it.
    void addLine(std::size_t lineIndex);
    // Records a line as the player drew it.
    void addDrawnLine(float length, float angle, const Vector3& startPoint, std::uint32_t lineIndex);
    // Whether configured line lineIndex is drawn.
    bool isPairPointsBusy(std::size_t lineIndex) const;
    // The first configured line not drawn yet.
    std::optional<std::size_t> firstFreeLine() const;

    // Of drawn line lineIndex, in the order drawn.
    float getLineAngle(std::size_t lineIndex) const;
    float getLineLength(std::size_t lineIndex) const;
    Vector3 getLineStartPoint(std::size_t lineIndex) const;
    const std::vector<LineDesc>& getLines() const { return lines_; }

    Vector3 rulerKneePosition_;
    float rulerAngle_ = 0.0f; // radians

protected:
    void serializeImpl(SerializeArchive& arc) override;
    // The arm goes back to its configured place; drawn lines stay, but
    // those that no longer fit the configuration are dropped.
    void resetImpl() override;

private:
    bool fits(const LineDesc& line, std::size_t position) const;

    Config config_;
    std::vector<LineDesc> lines_;
};
}
