#pragma once

#include "game/src/gamecore/puzzle_config.h"
#include "engine/internals/math/vector3.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace Gamecore::Puzzles::AssemblyRoomDoor
{
// Two door halves of rows of paired parts, how they are laid out, how fast
// the rows slide, and the pipes that open once the door is cleared.
class Config : public PuzzleConfig
{
public:
    static constexpr const char* folderName = "pz06_assembly_room_door";

    struct ItemDesc
    {
        // File names inside the resources folder, also the names of the objects showing them.
        std::string tex;
        std::string hl;
        // Two items pair when their ids are equal.
        int id = 0;
    };

    // The first item is the row's front, the one nearest the doors' centre line.
    struct DoorRow
    {
        float y = 0.0f;
        float z = 0.0f;
        std::vector<ItemDesc> items;
    };

    struct PipeSegment
    {
        std::string texture;
        Vector3 position;
        float moveTime = 0.0f;
    };

    struct Pipe
    {
        std::vector<PipeSegment> segments_;
    };

    Config(PuzzleModel& model, const std::optional<std::string>& path);

    std::size_t getLeftPipesCount() const { return leftPipes_.size(); }
    std::size_t getRightPipesCount() const { return rightPipes_.size(); }
    // The getters below check their indices; out of range they answer empty.
    std::size_t getLeftPipeSegmentsCount(std::size_t pipeIndex) const;
    std::size_t getRightPipeSegmentsCount(std::size_t pipeIndex) const;
    std::string getLeftPipeSegmentTextureName(std::size_t pipeIndex, std::size_t segmentIndex) const;
    std::string getRightPipeSegmentTextureName(std::size_t pipeIndex, std::size_t segmentIndex) const;
    Vector3 getLeftPipeSegmentPosition(std::size_t pipeIndex, std::size_t segmentIndex) const;
    float getLeftPipeSegmentMoveTime(std::size_t pipeIndex, std::size_t segmentIndex) const;
    float getRightPipeSegmentMoveTime(std::size_t pipeIndex, std::size_t segmentIndex) const;

    std::vector<DoorRow> leftDoorRows_;
    std::vector<DoorRow> rightDoorRows_;
    // The configuration's folder followed by "resources/".
    std::string resourcesFolder_;
    // Only the x components take part in the layout.
    Vector3 shiftX_;
    Vector3 shiftY_;
    Vector3 shiftOddRow_;
    Vector3 leftCenter_;
    Vector3 rightCenter_;
    // How far a row slides per removed item, and the factor on the frame time of every slide.
    float controllerXShift_ = 0.0f;
    float controllerDelay_ = 0.0f;
    std::vector<Pipe> leftPipes_;
    std::vector<Pipe> rightPipes_;
    float segmentsMoveDistance_ = 1.0f;
    // Least time a segment's step lasts before the next segment of its pipe starts.
    float segmentsMovePauseTime_ = 1.0f;

protected:
    void resourceChangedImpl(const TiXmlElement& root, const std::string& path) override;
    void clearImpl() override;

private:
    const PipeSegment* leftSegment(std::size_t pipeIndex, std::size_t segmentIndex) const;
    const PipeSegment* rightSegment(std::size_t pipeIndex, std::size_t segmentIndex) const;
};
}
