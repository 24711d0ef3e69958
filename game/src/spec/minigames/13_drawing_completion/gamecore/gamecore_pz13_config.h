#pragma once

#include "game/src/gamecore/puzzle_config.h"
#include "engine/internals/math/vector2.h"
#include "engine/internals/math/vector3.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace Gamecore::Puzzles::DrawingCompletion
{
// One picture of the drawing arm.
struct PanelBoardPart
{
    std::string texture; // absolute resource path
    Vector2 pivot;
    Vector3 position;
};

// A line the player has to draw.
struct LinePoints
{
    Vector2 start;
    Vector2 end;
};

// The drawing arm's pictures and measures, the window along the ruler in
// which the pencil draws and the lines missing from the drawing.
class Config : public PuzzleConfig
{
public:
    static constexpr const char* folderName = "pz13_drawing_completion";

    // The arm's parts in the file's order.
    enum Part : std::size_t
    {
        BaseKnee,
        CenterKnee,
        RulerKnee,
        BaseConnection,
        RulerConnection,
        Ruler,
        PartCount
    };

    Config(PuzzleModel& model, const std::optional<std::string>& path);

    const PanelBoardPart& getPanelBoardPart(Part part) const { return panelBoard_[part]; }
    // The length of each of the arm's two bars.
    float getArmLength() const { return armLength_; }
    float getPointSafeRadius() const { return pointSafeRadius_; }
    // Measured along the ruler from the ruler knee.
    float getDrawingDistanceMin() const { return drawingDistanceMin_; }
    float getDrawingDistanceMax() const { return drawingDistanceMax_; }
    float getLinesZ() const { return linesZ_; }
    const std::vector<LinePoints>& getTargetLines() const { return targetLines_; }
    float getRulerLimitY() const { return rulerLimitY_; }
    // The band beside the ruler's edge in which the pointer becomes the pencil.
    float getPencilDistanceMin() const { return pencilDistanceMin_; }
    float getPencilDistanceMax() const { return pencilDistanceMax_; }
    float getLineDistance() const { return lineDistance_; }

protected:
    void resourceChangedImpl(const TiXmlElement& root, const std::string& path) override;
    // The arm's pictures stay as the last load left them.
    void clearImpl() override;

private:
    std::array<PanelBoardPart, PartCount> panelBoard_;
    float armLength_ = 600.0f;
    float pointSafeRadius_ = 10.0f;
    float drawingDistanceMin_ = 100.0f;
    float drawingDistanceMax_ = 400.0f;
    float linesZ_ = 0.0f;
    std::vector<LinePoints> targetLines_;
    float rulerLimitY_ = 768.0f;
    float pencilDistanceMin_ = 0.0f;
    float pencilDistanceMax_ = 100.0f;
    float lineDistance_ = 0.0f;
};
}
