/*
 * Reads the door's XML into the rows of both halves, the layout tunes and the pipes, and answers
 * questions about single pipe segments. The constructor starts the load, and a failed checked read
 * abandons the rest of the file. The getters for a segment's texture, position and time share one
 * lookup, which logs a bad index and gives null, and they turn that null into an empty value.
 */
#include "game/src/spec/minigames/06_assembly_room_door/gamecore/gamecore_pz06_config.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

namespace Gamecore::Puzzles::AssemblyRoomDoor
{
namespace
{
// Rows and items keep the file's order, which carries meaning: the model's counts follow the row
// order, and a row's first item is its front. A door without rows gives an empty list.
std::vector<Config::DoorRow> readDoor(const TiXmlElement& door)
{
    std::vector<Config::DoorRow> rows;
    for (const TiXmlElement* row = door.FirstChildElement("row"); row; row = row->NextSiblingElement("row"))
    {
        // The reference stays valid for this whole pass, as rows grows again only at the next row.
        Config::DoorRow& read = rows.emplace_back();
        read.y = TiXmlExt::readFloatChecked(row, "y");
        read.z = TiXmlExt::readFloatChecked(row, "z");
        for (const TiXmlElement* item = row->FirstChildElement("item"); item; item = item->NextSiblingElement("item"))
        {
            // The names stay as written, unlike pipe textures, which readPipes turns into full
            // paths.
            read.items.push_back({TiXmlExt::readAttrChecked<std::string>(item, "tex"),
                                  TiXmlExt::readAttrChecked<std::string>(item, "hl"),
                                  TiXmlExt::readAttrChecked<int>(item, "id")});
        }
    }
    return rows;
}

// A pipe without segments is kept as an empty entry, so pipe indices match the file.
std::vector<Config::Pipe> readPipes(const TiXmlElement& side, const std::string& path)
{
    std::vector<Config::Pipe> pipes;
    for (const TiXmlElement* pipe = side.FirstChildElement("pipe"); pipe; pipe = pipe->NextSiblingElement("pipe"))
    {
        Config::Pipe& read = pipes.emplace_back();
        for (const TiXmlElement* segment = pipe->FirstChildElement("segment"); segment;
             segment = segment->NextSiblingElement("segment"))
        {
            const std::string texture = TiXmlExt::readAttrChecked<std::string>(segment, "texture");
            const Vector3 position = TiXmlExt::readPositionChecked(segment);
            // A relative name is taken from the configuration's folder and one with a leading
            // slash stays: for /a/door.xml, pipes/l0.png becomes /a/pipes/l0.png and
            // /shared/l1.png is unchanged.
            read.segments_.push_back({makeAbsoluteResourcePath(texture.c_str(), path), position,
                                      TiXmlExt::readFloatChecked(segment, "move_time")});
        }
    }
    return pipes;
}

// All three components must be present, although the layout uses x alone.
Vector3 readTune(const TiXmlElement& tunes, const char* name)
{
    return TiXmlExt::readPositionChecked(TiXmlExt::getFirstChildChecked(&tunes, name));
}

// The segment, or null after a failed check of either index.
const Config::PipeSegment* findSegment(const std::vector<Config::Pipe>& pipes, std::size_t pipeIndex,
                                       std::size_t segmentIndex, const char* pipeCheck, const char* segmentCheck)
{
    // A failed check is logged but does not leave the function, so the range is tested again
    // before indexing.
    ORB_CHECK_AS(pipeIndex < pipes.size(), pipeCheck);
    if (pipeIndex >= pipes.size())
        return nullptr;
    const std::vector<Config::PipeSegment>& segments = pipes[pipeIndex].segments_;
    ORB_CHECK_AS(segmentIndex < segments.size(), segmentCheck);
    // Points into the configuration's own vector, so it must not be kept across a reload or a
    // clear.
    return segmentIndex < segments.size() ? &segments[segmentIndex] : nullptr;
}
}

Config::Config(PuzzleModel& model, const std::optional<std::string>& path) : PuzzleConfig(model)
{
    // The members hold their initial values by now, so the load can fill them. From the base
    // constructor, virtual calls would not reach this class's overrides.
    loadConfig(path ? *path : defaultPath(folderName), false);
}

void Config::clearImpl()
{
    leftDoorRows_.clear();
    rightDoorRows_.clear();
    resourcesFolder_.clear();
    leftPipes_.clear();
    rightPipes_.clear();
    // These two repeat the initial values in the class declaration; change both places together.
    segmentsMoveDistance_ = 1.0f;
    segmentsMovePauseTime_ = 1.0f;
}

void Config::resourceChangedImpl(const TiXmlElement& root, const std::string& path)
{
    // Both halves must be present, but either may hold no rows.
    const TiXmlElement& doors = TiXmlExt::getFirstChildChecked(root, "doors");
    leftDoorRows_ = readDoor(TiXmlExt::getFirstChildChecked(doors, "left_door"));
    rightDoorRows_ = readDoor(TiXmlExt::getFirstChildChecked(doors, "right_door"));
    // Beside the file, whatever the file is called.
    resourcesFolder_ = getFolder() + "resources/";

    const TiXmlElement& tunes = TiXmlExt::getFirstChildChecked(root, "tunes");
    shiftX_ = readTune(tunes, "shiftX");
    shiftY_ = readTune(tunes, "shiftY");
    shiftOddRow_ = readTune(tunes, "shiftOddRow");
    leftCenter_ = readTune(tunes, "leftCenter");
    rightCenter_ = readTune(tunes, "rightCenter");
    const TiXmlElement& controller = TiXmlExt::getFirstChildChecked(tunes, "controllerTune");
    // Stays in a local until it has passed the check. The negated comparison refuses NaN along
    // with zero and negative values, since NaN > 0 is false.
    const float delay = TiXmlExt::readFloatChecked(controller, "delay");
    // The rows' slides advance by the frame time times this factor: without it they would never end.
    if (!(delay > 0.0f))
    {
        // Logged here because the throw below is given the tag and the attribute name, not the
        // value.
        ORB_LOG_ERROR("\"delay\" of \"controllerTune\" is %g, it must be above 0", double(delay));
        TiXmlExt::throwBadAttribute(&controller, "delay");
    }
    controllerDelay_ = delay;
    controllerXShift_ = TiXmlExt::readFloatChecked(controller, "xShift");

    const TiXmlElement& pipes = TiXmlExt::getFirstChildChecked(root, "pipes");
    segmentsMoveDistance_ = TiXmlExt::readFloatChecked(pipes, "segments_move_distance");
    segmentsMovePauseTime_ = TiXmlExt::readFloatChecked(pipes, "segments_move_pause_time");
    leftPipes_ = readPipes(TiXmlExt::getFirstChildChecked(pipes, "left_pipes"), path);
    rightPipes_ = readPipes(TiXmlExt::getFirstChildChecked(pipes, "right_pipes"), path);
}

std::size_t Config::getLeftPipeSegmentsCount(std::size_t pipeIndex) const
{
    ORB_CHECK(pipeIndex < leftPipes_.size());
    // The check only logs. A count of 0 lets a loop over a bad pipe's segments end at once.
    return pipeIndex < leftPipes_.size() ? leftPipes_[pipeIndex].segments_.size() : 0;
}

std::size_t Config::getRightPipeSegmentsCount(std::size_t pipeIndex) const
{
    ORB_CHECK(pipeIndex < rightPipes_.size());
    return pipeIndex < rightPipes_.size() ? rightPipes_[pipeIndex].segments_.size() : 0;
}

const Config::PipeSegment* Config::leftSegment(std::size_t pipeIndex, std::size_t segmentIndex) const
{
    // The conditions are spelled out so that the log names the side; the shared lookup knows only
    // its own parameter names.
    return findSegment(leftPipes_, pipeIndex, segmentIndex, "pipeIndex < leftPipes_.size()",
                       "segmentIndex < leftPipes_[pipeIndex].segments_.size()");
}

const Config::PipeSegment* Config::rightSegment(std::size_t pipeIndex, std::size_t segmentIndex) const
{
    return findSegment(rightPipes_, pipeIndex, segmentIndex, "pipeIndex < rightPipes_.size()",
                       "segmentIndex < rightPipes_[pipeIndex].segments_.size()");
}

// Returned by value, so the caller's name outlives a reload of the configuration.
std::string Config::getLeftPipeSegmentTextureName(std::size_t pipeIndex, std::size_t segmentIndex) const
{
    const PipeSegment* segment = leftSegment(pipeIndex, segmentIndex);
    return segment ? segment->texture : std::string();
}

std::string Config::getRightPipeSegmentTextureName(std::size_t pipeIndex, std::size_t segmentIndex) const
{
    const PipeSegment* segment = rightSegment(pipeIndex, segmentIndex);
    return segment ? segment->texture : std::string();
}

Vector3 Config::getLeftPipeSegmentPosition(std::size_t pipeIndex, std::size_t segmentIndex) const
{
    const PipeSegment* segment = leftSegment(pipeIndex, segmentIndex);
    return segment ? segment->position : Vector3();
}

float Config::getLeftPipeSegmentMoveTime(std::size_t pipeIndex, std::size_t segmentIndex) const
{
    const PipeSegment* segment = leftSegment(pipeIndex, segmentIndex);
    // A file may also give 0, so the answer alone does not tell a bad index from a segment without
    // duration; the log does.
    return segment ? segment->moveTime : 0.0f;
}

float Config::getRightPipeSegmentMoveTime(std::size_t pipeIndex, std::size_t segmentIndex) const
{
    const PipeSegment* segment = rightSegment(pipeIndex, segmentIndex);
    return segment ? segment->moveTime : 0.0f;
}
}
