#pragma once

#include "engine/internals/math/vector2.h"
#include "game/src/spec/minigames/13_drawing_completion/gamecore/gamecore_pz13_ruler_line.h"

#include <cstddef>
#include <optional>

namespace Gamecore::Puzzles::DrawingCompletion
{
class Config;
class Model;
struct LinePoints;

// What a looped sound does after an event.
enum class LoopCue
{
    Keep,
    Start,
    Stop
};

// A pencil stroke along the ruler while the button is held. It lies on a line
// parallel to the ruler's edge and covers start .. start + width * direction
// (the width is signed).
class Stroke
{
public:
    // A stroke of no length at the press, beside the ruler's edge on the
    // pointer's side, 8 units further out than the lines are drawn.
    Stroke(const RulerLine& ruler, const Config& config, const Vector2& press);

    const RulerLine& getRuler() const { return ruler_; }
    const Vector2& getStart() const { return start_; }
    float getWidth() const { return width_; }
    Vector2 getEnd() const { return start_ + ruler_.getDirection() * width_; }
    // The start has left the press point: the stroke was grown at its start.
    bool hasStartMoved() const { return startMoved_; }

    // The pointer moved there. The stroke covers the stretch along the ruler
    // that the pen has swept since the press, within the drawing window;
    // while it fades it keeps its place. Says what the looped drawing sound
    // does, given whether it plays.
    LoopCue moveTo(const Vector2& pointer, bool fading, bool soundPlaying);

    // The first configured line not drawn yet whose two end points both lie
    // within the safe radius of the stroke.
    std::optional<std::size_t> match(const Model& model) const;

    // Where a line between two end points is drawn: on the stroke's line,
    // from the foot of the end point nearer the stroke's start to the foot of
    // the other, the width signed along the ruler's direction.
    struct Fit
    {
        Vector2 position;
        float width;

        // A fitted line no longer than this draws nothing.
        static constexpr float minLength = 10.0f;
        bool isLongEnough() const;
    };
    Fit fit(const LinePoints& line) const;

private:
    float distanceFrom(const Vector2& point) const;

    RulerLine ruler_;
    float windowMin_;
    float windowMax_;
    float safeRadius_;
    Vector2 start_;
    float width_ = 0.0f;
    // How far along the ruler the start lies past the window's near end.
    float windowOffset_ = 0.0f;
    // The pen's offset along the ruler from the start, within the window.
    float pen_ = 0.0f;
    Vector2 lastOffset_;
    float lastWidth_ = 0.0f;
    bool startMoved_ = false;
};
}
