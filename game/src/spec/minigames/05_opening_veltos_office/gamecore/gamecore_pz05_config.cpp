/*
 * Reads the lock's slots, lock-pick and solve sequence from XML and refuses a file the model could
 * not play. The parts are read straight into the members and then validated together, because the
 * checks hold one part against another. Every refusal is logged and thrown as an exception.
 * slotUnderCursor leans on these checks when it divides the travel rectangle among the slots.
 */
#include "game/src/spec/minigames/05_opening_veltos_office/gamecore/gamecore_pz05_config.h"

#include "game/src/gamecore/damper.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <algorithm>
#include <cmath>

namespace Gamecore::Puzzles::OpeningVeltosOffice
{
namespace
{
using TiXmlExt::getFirstChildChecked;
using TiXmlExt::readAttrChecked;
using TiXmlExt::readFloatChecked;

const TiXmlElement& child(const TiXmlElement& parent, const char* name)
{
    return getFirstChildChecked(parent, name);
}

std::string texture(const TiXmlElement& parent, const char* name, const std::string& path)
{
    // A relative src is resolved against the configuration file's path, so a bare file name means
    // a picture beside it.
    return makeAbsoluteResourcePath(readAttrChecked<std::string>(child(parent, name), "src").c_str(), path);
}

Vector3 position(const TiXmlElement& parent, const char* name)
{
    return TiXmlExt::readPositionChecked(&child(parent, name));
}

Vector2 pivot(const TiXmlElement& parent, const char* name)
{
    const TiXmlElement& element = child(parent, name);
    return {readFloatChecked(element, "x"), readFloatChecked(element, "y")};
}

std::int32_t intValue(const TiXmlElement& parent, const char* name)
{
    return TiXmlExt::readIntChecked(child(parent, name), "value");
}

SpringDesc spring(const TiXmlElement& parent, const char* name)
{
    const TiXmlElement& element = child(parent, name);
    return {readFloatChecked(element, "stiffness"), readFloatChecked(element, "damping"),
            readFloatChecked(element, "mass")};
}

// Every following sibling of the first child of that name, which must exist.
template <class Read>
void forEachChild(const TiXmlElement& parent, const char* name, Read read)
{
    // Siblings of other names are passed over, and a list without a single such element is an
    // error rather than no calls of read.
    for (const TiXmlElement* element = &child(parent, name); element; element = element->NextSiblingElement(name))
        read(*element);
}

// The exception carries no reason, so callers log theirs before calling this.
[[noreturn]] void refuse()
{
    throw TiXmlExt::Exception();
}
}

Config::Config(PuzzleModel& model, const std::optional<std::string>& path) : PuzzleConfig(model)
{
    // Loading waits for this constructor's body, where the members it fills exist and virtual
    // calls reach this class.
    loadConfig(path ? *path : defaultPath(folderName), false);
}

std::optional<std::int32_t> Config::slotUnderCursor(float cursorX) const
{
    // The slot count is a divisor below, so zero has to leave here.
    if (slots_.empty())
        return std::nullopt;
    // Count and width are 64-bit: edges at the lowest and highest int are accepted, and their
    // difference does not fit 32 bits.
    const auto count = static_cast<std::int64_t>(slots_.size());
    // At least 1: narrower rectangles are refused at load.
    const std::int64_t slotWidth = (std::int64_t(lockpick_.moveRectHorz.right_) - lockpick_.moveRectHorz.left_) / count;
    // Works in whole pixels. With edges 312 and 612 and three slots a share is 100 wide: 411.9 is
    // cut to 411 and gives 0.99, so slot 0, while 412 gives slot 1.
    const double slot = std::trunc((std::trunc(double(cursorX)) - lockpick_.moveRectHorz.left_) / double(slotWidth));
    // Takes in the first share, everything left of the rectangle and NaN, which must not reach the
    // cast.
    if (!(slot > 0.0))
        return 0;
    // Held to the last slot while still a double, as a far cursor would not fit the int. This also
    // covers the pixels left over when the width does not divide evenly.
    return static_cast<std::int32_t>(std::min(slot, double(count - 1)));
}

void Config::resourceChangedImpl(const TiXmlElement& root, const std::string& path)
{
    readSlots(root, path);
    readLockpick(root, path);
    readSolveSequence(root);
    // Has to follow all three readers, since it compares the sequence, the default slot and the
    // rectangle with the slot count.
    validate();
    // Assigned once the rest has passed, so a refused file does not touch the earlier offset.
    plungerParticlesOffset_ = position(root, "plunger_particles_offset");
}

// The readers append to both vectors, so they must be empty before a file is read, or old slots
// would mix with new ones. The particle offset is left as it is.
void Config::clearImpl()
{
    lockpick_ = LockpickDesc();
    slots_.clear();
    solveSequence_.clear();
}

void Config::readSlots(const TiXmlElement& root, const std::string& path)
{
    // A slot's index is its place in the file; the solve sequence and the default slot refer to
    // it.
    forEachChild(child(root, "slots"), "slot", [&](const TiXmlElement& slot) {
        LockSlotDesc desc;
        desc.lockTexture = texture(slot, "lock_texture", path);
        desc.springTexture = texture(slot, "spring_texture", path);
        desc.plungerTexture = texture(slot, "plunger_texture", path);
        desc.leftPlankTexture = texture(slot, "left_plank_texture", path);
        desc.rightPlankTexture = texture(slot, "right_plank_texture", path);
        desc.springPosition = position(slot, "spring_position");
        desc.lockPosition = position(slot, "lock_position");
        desc.plungerPosition = position(slot, "plunger_position");
        desc.leftPlankPosition = position(slot, "left_plank_position");
        desc.rightPlankPosition = position(slot, "right_plank_position");
        desc.leftPlankPivot = pivot(slot, "left_plank_pivot");
        desc.rightPlankPivot = pivot(slot, "right_plank_pivot");
        // Reached only when every child was read, so a slot cut short by an exception is never in
        // the list.
        slots_.push_back(std::move(desc));
    });
}

void Config::readLockpick(const TiXmlElement& root, const std::string& path)
{
    const TiXmlElement& element = child(root, "lockpick");
    lockpick_.texture = texture(element, "texture", path);
    lockpick_.position = position(element, "position");
    // The element also carries the shifts, so the path is resolved here instead of through
    // texture.
    const TiXmlElement& mask = child(element, "drag_mask");
    lockpick_.dragMask = makeAbsoluteResourcePath(readAttrChecked<std::string>(mask, "src").c_str(), path);
    lockpick_.dragMaskShift = {readFloatChecked(mask, "shift_x"), readFloatChecked(mask, "shift_y"), 0.0f};
    lockpick_.maxShift = intValue(element, "y_max_shift");
    lockpick_.safeVertMoveDistance = intValue(element, "safe_vert_move_distance");
    lockpick_.defaultSlot = intValue(element, "default_slot_index");

    const TiXmlElement& rect = child(element, "move_rect");
    const std::int32_t left = readAttrChecked<int>(rect, "left");
    const std::int32_t topHorz = readAttrChecked<int>(rect, "top_horiz");
    const std::int32_t right = readAttrChecked<int>(rect, "right");
    const std::int32_t bottom = readAttrChecked<int>(rect, "bottom");
    const std::int32_t topVert = readAttrChecked<int>(rect, "top_vert");
    // Equal edges pass; whether the width is enough for the slots is decided in validate, when
    // their count is known.
    if (left > right || topHorz > bottom || topVert > bottom)
    {
        ORB_LOG_ERROR("Lockpick move rectangle has its edges out of order!");
        refuse();
    }
    // The two rectangles share left, right and bottom and differ only in the top, which gives
    // pushing its own upper limit.
    lockpick_.moveRectHorz.setByCoords(left, topHorz, right, bottom);
    lockpick_.moveRectVert.setByCoords(left, topVert, right, bottom);

    lockpick_.moveHorz = spring(element, "move_horiz");
    lockpick_.moveVert = spring(element, "move_vert");
}

void Config::readSolveSequence(const TiXmlElement& root)
{
    forEachChild(child(root, "solve_sequence"), "slot_index", [this](const TiXmlElement& index) {
        // Counted from 1 in the file; every value below names no slot.
        const std::int64_t value = readAttrChecked<int>(index, "value");
        // Subtracted in 64 bits, since the lowest int less 1 would overflow. A 3 in the file
        // becomes 2, while 0 and everything below it become -1, which validate refuses.
        solveSequence_.push_back(std::int32_t(std::max<std::int64_t>(value - 1, -1)));
    });
}

void Config::validate() const
{
    const auto count = static_cast<std::int64_t>(slots_.size());
    // With equal sizes, a sequence that has no repeats and no index out of range must name every
    // slot, so the loop below need not look for missing ones.
    if (std::int64_t(solveSequence_.size()) != count)
    {
        ORB_LOG_ERROR("Solve sequence elements quantity is not equal to slots quantity!");
        refuse();
    }
    // Each slot once: a repeated one could never be set twice, and one
    // outside the slots has nothing to show.
    std::vector<bool> named(slots_.size(), false);
    for (const std::int32_t slot : solveSequence_)
    {
        // The range is tested first because it guards the index into named.
        if (slot < 0 || slot >= count || named[std::size_t(slot)])
        {
            ORB_LOG_ERROR("Solve sequence is not an ordering of the slots!");
            refuse();
        }
        named[std::size_t(slot)] = true;
    }
    // Unlike the sequence, this index is counted from 0 in the file and compared as read.
    if (lockpick_.defaultSlot < 0 || lockpick_.defaultSlot >= count)
    {
        ORB_LOG_ERROR("Lockpick default slot is out of range!");
        refuse();
    }
    // The cursor finds its slot by the rectangle's width per slot.
    if (std::int64_t(lockpick_.moveRectHorz.right_) - lockpick_.moveRectHorz.left_ < count)
    {
        ORB_LOG_ERROR("Lockpick move rectangle is narrower than its %lld slots!", static_cast<long long>(count));
        refuse();
    }
    for (const auto& [name, desc] : {std::pair{"move_horiz", lockpick_.moveHorz}, {"move_vert", lockpick_.moveVert}})
    {
        // LockpickMotion::update ends the sinking only when its spring rests, so a spring that
        // never settles would keep it running.
        if (!Damper<float>::settles(desc.stiffness, desc.damping, desc.mass))
        {
            ORB_LOG_ERROR("Lockpick spring \"%s\" of stiffness %g, damping %g and mass %g never comes to rest", name,
                          double(desc.stiffness), double(desc.damping), double(desc.mass));
            refuse();
        }
    }
}
}
