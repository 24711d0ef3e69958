/*
 * Grows a pencil stroke beside the ruler and finds the configured line it covers. The press sets
 * start_, and pointer moves then change start_ and width_ along the ruler's direction only, so the
 * stroke stays parallel to the edge. match and fit just read that state: one picks a target line,
 * the other projects a line's end points onto the stroke.
 */
#include "game/src/spec/minigames/13_drawing_completion/gamecore/gamecore_pz13_stroke.h"

#include "game/src/spec/minigames/13_drawing_completion/gamecore/gamecore_pz13.h"
#include "game/src/spec/minigames/13_drawing_completion/gamecore/gamecore_pz13_config.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Gamecore::Puzzles::DrawingCompletion
{
namespace
{
// How much further from the ruler's edge than the drawn lines a stroke lies.
constexpr float strokeClearance = 8.0f;
}

Stroke::Stroke(const RulerLine& ruler, const Config& config, const Vector2& press)
    : ruler_(ruler), windowMin_(config.getDrawingDistanceMin()), windowMax_(config.getDrawingDistanceMax()),
      safeRadius_(config.getPointSafeRadius())
{
    const Vector2 foot = ruler_.foot(press);
    Vector2 outwards = press - foot;
    outwards.normalizeFast();
    start_ = foot + outwards * (config.getLineDistance() + strokeClearance);
    windowOffset_ = ruler_.along(start_) - windowMin_;
}

LoopCue Stroke::moveTo(const Vector2& pointer, bool fading, bool soundPlaying)
{
    const Vector2& direction = ruler_.getDirection();
    // Stays zero while fading. pen_ still equals width_ from the last call, so the stroke keeps
    // its shape and a playing sound stops.
    Vector2 offset;
    if (!fading)
    {
        offset = pointer - start_;
        float pen = Math::dot(offset, direction);
        // Keeps start plus pen within the window: with a window of 20..300 and the start at 100,
        // windowOffset_ is 80 and pen is held to -80..200.
        if (pen >= 0.0f)
            pen = std::min(pen, windowMax_ - windowMin_ - windowOffset_);
        else if (windowOffset_ < -pen)
            pen = -windowOffset_;
        pen_ = pen;
    }

    // The pen passed the start on the side away from the end: the start
    // follows it and the far end stays.
    if ((width_ >= 0.0f && pen_ < 0.0f) || (width_ <= 0.0f && pen_ > 0.0f))
    {
        // With a width of 50 and a pen of -10 the start moves back by 10 and the width becomes 60.
        // From a width of 0 the first move either way lands here, so the start goes to the pen and
        // the width points back to the press.
        start_ += direction * pen_;
        windowOffset_ = ruler_.along(start_) - windowMin_;
        width_ -= pen_;
        startMoved_ = true;
    }
    // Beyond the end the stroke grows; within it nothing changes.
    if ((pen_ > 0.0f && width_ >= 0.0f && width_ < pen_) || (pen_ < 0.0f && width_ <= 0.0f && width_ > pen_))
        width_ = pen_;
    else
        pen_ = width_;

    LoopCue cue = LoopCue::Keep;
    if (!soundPlaying && offset.x != lastOffset_.x && width_ != lastWidth_)
        cue = LoopCue::Start;
    else if (soundPlaying && (offset == lastOffset_ || width_ == lastWidth_))
        cue = LoopCue::Stop;
    lastOffset_ = offset;
    lastWidth_ = width_;
    return cue;
}

std::optional<std::size_t> Stroke::match(const Model& model) const
{
    const std::vector<LinePoints>& lines = model.getConfig().getTargetLines();
    for (std::size_t index = 0; index < lines.size(); ++index)
        if (!model.isPairPointsBusy(index) && distanceFrom(lines[index].start) <= safeRadius_ &&
            distanceFrom(lines[index].end) <= safeRadius_)
            return index;
    return std::nullopt;
}

Stroke::Fit Stroke::fit(const LinePoints& line) const
{
    const bool startIsNear = (line.end - start_).length() > (line.start - start_).length();
    const Vector2& near = startIsNear ? line.start : line.end;
    const Vector2& far = startIsNear ? line.end : line.start;
    const Vector2& direction = ruler_.getDirection();
    return {start_ + direction * Math::dot(near - start_, direction), Math::dot(far - near, direction)};
}

bool Stroke::Fit::isLongEnough() const
{
    return std::fabs(width) > minLength;
}

float Stroke::distanceFrom(const Vector2& point) const
{
    const Vector2 end = getEnd();
    const Vector2 span = end - start_;
    // A stroke of no length has no line to measure from; returning here also keeps the division
    // below from a zero length.
    if (span == Vector2() || Math::dot(point - start_, span) < 0.0f)
        return (point - start_).length();
    if (Math::dot(point - end, span) > 0.0f)
        return (point - end).length();
    const Vector2 fromStart = point - start_;
    return std::fabs(fromStart.x * span.y - fromStart.y * span.x) / span.length();
}
}
