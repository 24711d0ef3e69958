#pragma once

#include "game/src/gamecore/puzzle_config.h"
#include "engine/internals/math/vector2.h"
#include "engine/internals/math/vector3.h"
#include "game/src/spec/minigames/07_shuffle/gamecore/gamecore_pz07_cells.h"
#include "game/src/spec/minigames/07_shuffle/gamecore/gamecore_pz07_figure_pos.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Gamecore::Puzzles::Shuffle
{
// A field of cells with walls, the shapes of the figures, the figures with
// their start cells, and the cells where some of them belong.
class Config : public PuzzleConfig
{
public:
    static constexpr const char* folderName = "pz07_shuffle";

    struct FigureType
    {
        // Absolute picture paths; the figures of this shape take them in turn.
        std::vector<std::string> textures;
        std::uint32_t textureCounter = 0;
        // Empty for none.
        std::string shadow;
        // Added to a figure's place when a hint points at it.
        Vector2 hintOffset;
        Cells cells;
    };

    struct FigureDesc
    {
        std::string name;
        FigureType* type = nullptr;
        // Where the mask's top-left cell starts after a reset.
        FigurePos placement;
    };

    struct SolutionDesc
    {
        std::string figureName;
        std::int32_t figure = 0;
        FigurePos placement;
    };

    Config(PuzzleModel& model, const std::optional<std::string>& path);

    // The first solution of figure i.
    std::optional<std::size_t> findSolution(std::int32_t i) const;

    std::uint32_t cellWidth_ = 0;
    std::uint32_t cellHeight_ = 0;
    Vector3 fieldPosition_;
    // Its set cells are walls.
    Cells fieldCells_;
    Vector3 shadowOffset_;
    std::map<std::string, FigureType> figureTypes_;
    std::vector<FigureDesc> figures_;
    float figuresZ_ = 0.0f;
    float fadeDelay_ = 0.0f;
    float fadeDuration_ = 1.0f;
    std::vector<SolutionDesc> solutions_;

protected:
    void resourceChangedImpl(const TiXmlElement& root, const std::string& path) override;
    void clearImpl() override;

private:
    void readFigureTypes(const TiXmlElement& types, const std::string& path);
    void readFigures(const TiXmlElement& figures, const std::string& path);
    void readSolutions(const TiXmlElement& solutions);
};
}
