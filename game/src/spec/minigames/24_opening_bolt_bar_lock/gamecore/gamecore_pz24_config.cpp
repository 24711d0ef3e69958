/*
 * Reads the lock's description from XML: the slots, the lock-pick, the order in which the slots
 * must be pushed and the slide time. resourceChangedImpl() reads these sections one after another
 * and then lets check() compare them with each other, so a file can be well formed and still be
 * refused. The solve sequence is counted from 1 in the file and from 0 in memory, while the
 * default slot is counted from 0 in both.
 */
#include "game/src/spec/minigames/24_opening_bolt_bar_lock/gamecore/gamecore_pz24_config.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext_exceptions.h"

#include <tinyxml.h>

#include <algorithm>

namespace Gamecore::Puzzles::OpeningBoltBarLock
{
namespace
{
using TiXmlExt::getFirstChildChecked;
using TiXmlExt::readAttrChecked;
using TiXmlExt::readFloatChecked;

std::string texture(const TiXmlElement& parent, const char* name, const std::string& path)
{
    return makeAbsoluteResourcePath(TiXmlExt::attributeTextChecked(&getFirstChildChecked(parent, name), "src"), path);
}

Vector3 position(const TiXmlElement& parent, const char* name)
{
    return TiXmlExt::readPositionChecked(&getFirstChildChecked(parent, name));
}

std::int32_t intValue(const TiXmlElement& parent, const char* name)
{
    return readAttrChecked<int>(getFirstChildChecked(parent, name), "value");
}

// The first child of that name, which must exist, and its siblings of that name.
template <class Read>
void forEachChild(const TiXmlElement& parent, const char* name, Read read)
{
    for (const TiXmlElement* element = &getFirstChildChecked(parent, name); element;
         element = element->NextSiblingElement(name))
        read(*element);
}

// Throws the XML helpers' own exception type without any text, so callers log the reason first.
// Being noreturn, it also ends the check at the point of the call.
[[noreturn]] void refuse()
{
    throw TiXmlExt::Exception();
}
}

Config::Config(PuzzleModel& model, const std::optional<std::string>& path) : PuzzleConfig(model)
{
    loadConfig(path ? *path : defaultPath(folderName), false);
}

std::int32_t Config::getSolveSlotIndex(std::int32_t position) const
{
    // A position past the end, such as 3 in a sequence of three, gives -1 if execution goes on
    // after the check. That equals no valid slot, since check() lets only indices from 0 up into
    // the sequence.
    const bool inside = position >= 0 && std::size_t(position) < solveSequence_.size();
    ORB_CHECK_AS(inside, "position >= 0 && position < solveSequence_.size()");
    return inside ? solveSequence_[std::size_t(position)] : -1;
}

void Config::resourceChangedImpl(const TiXmlElement& root, const std::string& path)
{
    readSlots(root, path);
    readLockpick(root, path);
    readSolveSequence(root);
    moveToSlotTime_ = readFloatChecked(getFirstChildChecked(root, "move_to_slot_time"), "value");
    // Has to come last, as it measures the sequence and the default slot against the number of
    // slots read above.
    check();
}

void Config::clearImpl()
{
    lockpick_ = LockpickDesc();
    // Both lists are appended to while reading, so they must be empty before another load. Three
    // slots read twice would leave six entries in each, and check() would refuse the repeated
    // numbers.
    slots_.clear();
    solveSequence_.clear();
    moveToSlotTime_ = 1.0f;
}

void Config::readSlots(const TiXmlElement& root, const std::string& path)
{
    forEachChild(getFirstChildChecked(root, "slots"), "slot", [&](const TiXmlElement& slot) {
        SlotDesc desc;
        desc.lockTexture = texture(slot, "lock_texture", path);
        desc.springTexture = texture(slot, "spring_texture", path);
        desc.springPosition = position(slot, "spring_position");
        desc.lockPosition = position(slot, "lock_position");
        desc.lampName = TiXmlExt::attributeTextChecked(&getFirstChildChecked(slot, "lamp"), "name");
        // Added only once every field has been read, so an exception part-way leaves no
        // half-filled slot. The place in the file becomes the slot's index, which the solve
        // sequence and the default slot refer to.
        slots_.push_back(std::move(desc));
    });
}

void Config::readLockpick(const TiXmlElement& root, const std::string& path)
{
    const TiXmlElement& element = getFirstChildChecked(root, "lockpick");
    lockpick_.texture = texture(element, "texture", path);
    lockpick_.position = position(element, "position");
    const TiXmlElement& mask = getFirstChildChecked(element, "drag_mask");
    lockpick_.dragMask = makeAbsoluteResourcePath(TiXmlExt::attributeTextChecked(&mask, "src"), path);
    lockpick_.maskOffset = Vector3(readFloatChecked(mask, "shift_x"), readFloatChecked(mask, "shift_y"), 0.0f);
    lockpick_.yMaxShift = intValue(element, "y_max_shift");
    lockpick_.safeVertMoveDistance = intValue(element, "safe_vert_move_distance");
    // Taken as it stands, without the shift by one used for the solve sequence: 1 here means the
    // second slot, while 1 in a slot_index means the first.
    lockpick_.defaultSlotIndex = intValue(element, "default_slot_index");
    lockpick_.moveToSlotDistance = intValue(element, "move_to_slot_distance");
}

void Config::readSolveSequence(const TiXmlElement& root)
{
    forEachChild(getFirstChildChecked(root, "solve_sequence"), "slot_index", [this](const TiXmlElement& index) {
        // Counted from 1 in the file; the lowest value stays below every slot.
        const std::int64_t value = readAttrChecked<int>(index, "value");
        // The subtraction is done in 64 bits because the lowest int less 1 would overflow. A 3 in
        // the file becomes 2, while 0 and anything below it become -1, which check() refuses.
        solveSequence_.push_back(std::int32_t(std::max<std::int64_t>(value - 1, -1)));
    });
}

void Config::check() const
{
    // Signed, so that with no slots count - 1 is -1 instead of wrapping round to a huge number,
    // and a default slot of 0 is still refused.
    const auto count = static_cast<std::int64_t>(slots_.size());
    if (std::int64_t(solveSequence_.size()) != count)
    {
        ORB_LOG_ERROR("Solve sequence elements quantity is not equal to slots quantity!");
        refuse();
    }
    if (lockpick_.defaultSlotIndex > count - 1)
    {
        ORB_LOG_ERROR("Lockpick default slot is out of range!");
        refuse();
    }
    // The play indexes the slots by both: a negative slot, one past the
    // last or one named twice leaves a lock that cannot be shown or opened.
    if (lockpick_.defaultSlotIndex < 0)
    {
        ORB_LOG_ERROR("Lockpick default slot %d is negative!", int(lockpick_.defaultSlotIndex));
        refuse();
    }
    // Marks the slots already named. With as many entries as slots, each in range and none
    // repeated, the sequence names every slot exactly once. For three slots 2, 0, 1 passes, while
    // 0, 0, 1 is refused at its second entry.
    std::vector<bool> named(slots_.size(), false);
    for (const std::int32_t slot : solveSequence_)
    {
        // The range is tested before the slot is used as an index into the marks. The message adds
        // 1 to return to the file's counting.
        if (slot < 0 || slot >= count)
        {
            ORB_LOG_ERROR("Solve sequence names slot %d, but the lock has slots 1 to %lld!", int(slot) + 1,
                          static_cast<long long>(count));
            refuse();
        }
        if (named[std::size_t(slot)])
        {
            ORB_LOG_ERROR("Solve sequence names slot %d twice!", int(slot) + 1);
            refuse();
        }
        named[std::size_t(slot)] = true;
    }
}
}
