/*
 * Holds the progress of the drawing puzzle: the ruler knee, the ruler's angle and the list of
 * drawn lines, each tied by index to a target line in config_. Records enter lines_ through
 * loading and through addDrawnLine, which addLine also uses after working out length and angle
 * from the target's end points. Solving, skipping and finding a free line all ask
 * isPairPointsBusy, so a target counts as drawn once one record names it. Both fitsConfig and
 * resetImpl judge records with fits, the first to report a misfit and the second to drop it.
 */
#include "game/src/spec/minigames/13_drawing_completion/gamecore/gamecore_pz13.h"

#include "game/src/gamecore/puzzle_desc.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serialize_containers.h"

#include <algorithm>
#include <cmath>

namespace Gamecore::Puzzles::DrawingCompletion
{
namespace
{
// Registered before main; the state's registration reaches it from another file.
[[maybe_unused]] const PuzzleDescBase& registered = registration();

constexpr float pi = 3.1415927f;
constexpr float halfPi = 1.5707964f;
constexpr float snapTolerance = 0.001f;

// The angle from the x axis to the direction, in -pi..pi, negative only for a
// direction pointing up (a y of -0 points nowhere); the axes' angles are
// exact, so that level and upright lines stay so.
float lineAngle(const Vector2& direction)
{
    // Not the arc cosine of the x part: that is too coarse near the axes to
    // tell which side of the snapping bounds an angle lies.
    float angle = std::atan2(direction.y == 0.0f ? 0.0f : direction.y, direction.x);
    angle = std::clamp(angle, -pi, pi);
    // Pulls nearly straight lines onto the axis: a direction of (100, 0.05) has an angle of about
    // 0.0005 and becomes 0, while (100, 0.2) at about 0.002 is kept.
    for (const float exact : {-pi, -halfPi, 0.0f, halfPi, pi})
        if (std::fabs(angle - exact) <= snapTolerance)
            return exact;
    return angle;
}

bool isFinite(const Vector3& point)
{
    return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}
}

const PuzzleDescBase& registration()
{
    // Built on the first call, so it exists for whichever file's static initialiser asks first.
    static const PuzzleDesc<Model> desc("drawing_completion");
    return desc;
}

void Model::LineDesc::serialize(SerializeArchive& arc)
{
    arc % length % angle % startPoint % lineIndex;
}

Model::Model(Gamecore::Model& owner, const std::optional<std::string>& configPath)
    : PuzzleModel(owner), config_(*this, configPath)
{
    // Needs config_ already loaded, since the ruler knee's place is read from it.
    reset();
}

bool Model::isSolved() const
{
    // A line drawn twice must not stand in for one never drawn.
    const std::size_t count = config_.getTargetLines().size();
    // With two targets and records for 0 and 0, target 1 is still free and the result is false;
    // with no targets it is true at once.
    for (std::size_t line = 0; line < count; ++line)
        if (!isPairPointsBusy(line))
            return false;
    return true;
}

void Model::skip()
{
    const std::size_t count = config_.getTargetLines().size();
    for (std::size_t line = 0; line < count; ++line)
        if (!isPairPointsBusy(line))
            addLine(line);
}

bool Model::fitsConfig() const
{
    if (!isFinite(rulerKneePosition_) || !std::isfinite(rulerAngle_))
        return false;
    for (std::size_t position = 0; position < lines_.size(); ++position)
        if (!fits(lines_[position], position))
            return false;
    return true;
}

void Model::addLine(std::size_t lineIndex)
{
    const std::vector<LinePoints>& targets = config_.getTargetLines();
    ORB_CHECK(lineIndex < targets.size());
    // Keeps the indexing below in bounds even where the check lets execution go on.
    if (lineIndex >= targets.size())
        return;
    ORB_CHECK(!isPairPointsBusy(lineIndex));

    const LinePoints& points = targets[lineIndex];
    const Vector2 direction = points.end - points.start;
    addDrawnLine(direction.length(), lineAngle(direction), Vector3(points.start.x, points.start.y, config_.getLinesZ()),
                 static_cast<std::uint32_t>(lineIndex));
}

void Model::addDrawnLine(float length, float angle, const Vector3& startPoint, std::uint32_t lineIndex)
{
    lines_.emplace_back(length, angle, startPoint, lineIndex);
}

bool Model::isPairPointsBusy(std::size_t lineIndex) const
{
    return std::any_of(lines_.begin(), lines_.end(),
                       [lineIndex](const LineDesc& line) { return line.lineIndex == lineIndex; });
}

std::optional<std::size_t> Model::firstFreeLine() const
{
    const std::size_t count = config_.getTargetLines().size();
    for (std::size_t line = 0; line < count; ++line)
        if (!isPairPointsBusy(line))
            return line;
    return std::nullopt;
}

float Model::getLineAngle(std::size_t lineIndex) const
{
    // Here lineIndex is a position in lines_: with targets 3 and 1 drawn in that order, 0 reads
    // the angle of target 3.
    ORB_CHECK(lineIndex < lines_.size());
    return lineIndex < lines_.size() ? lines_[lineIndex].angle : 0.0f;
}

float Model::getLineLength(std::size_t lineIndex) const
{
    ORB_CHECK(lineIndex < lines_.size());
    return lineIndex < lines_.size() ? lines_[lineIndex].length : 0.0f;
}

Vector3 Model::getLineStartPoint(std::size_t lineIndex) const
{
    ORB_CHECK(lineIndex < lines_.size());
    return lineIndex < lines_.size() ? lines_[lineIndex].startPoint : Vector3();
}

void Model::serializeImpl(SerializeArchive& arc)
{
    // One sequence serves saving and loading, so reordering it changes the stored record.
    arc % rulerKneePosition_ % rulerAngle_;
    serializePlainContainer(arc, lines_);
}

void Model::resetImpl()
{
    rulerKneePosition_ = config_.getPanelBoardPart(Config::RulerKnee).position;
    rulerAngle_ = 0.0f;

    std::vector<LineDesc> kept;
    kept.reserve(lines_.size());
    for (std::size_t position = 0; position < lines_.size(); ++position)
    {
        // Judged against the untouched lines_, which is why survivors go into a separate list:
        // sound records for targets 2, 0, 2 leave 2, 0.
        if (fits(lines_[position], position))
            kept.push_back(lines_[position]);
        else
            ORB_LOG_WARNING("drawn line %zu (configured line %u) does not fit the configuration: dropped", position,
                            lines_[position].lineIndex);
    }
    lines_ = std::move(kept);
}

bool Model::fits(const LineDesc& line, std::size_t position) const
{
    if (line.lineIndex >= config_.getTargetLines().size() || !std::isfinite(line.length) ||
        !std::isfinite(line.angle) || !isFinite(line.startPoint))
        return false;
    // Only the first record of a configured line counts.
    const auto earlier = lines_.begin() + static_cast<std::ptrdiff_t>(position);
    // At position 0 the range is empty and nothing can clash. An earlier record blocks this one
    // even if it is itself unfit.
    return std::none_of(lines_.begin(), earlier,
                        [&line](const LineDesc& other) { return other.lineIndex == line.lineIndex; });
}
}
