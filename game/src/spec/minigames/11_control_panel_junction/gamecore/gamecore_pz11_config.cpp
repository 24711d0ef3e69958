/*
 * Fills the puzzle's settings from an XML tree and refuses data whose parts do not fit together.
 * The readers run in a fixed order, because gears are checked against the pegs and the solution
 * against both. A peg's or gear's id must equal its place in its list, which is what lets ids
 * serve as indices everywhere else. The built-in settings go into the same fields and keep the
 * same rules, and writing them steps the generation counter.
 */
#include "game/src/spec/minigames/11_control_panel_junction/gamecore/gamecore_pz11_config.h"

#include "game/src/spec/minigames/11_control_panel_junction/gamecore/gamecore_pz11_refuse.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <tinyxml.h>

#include <algorithm>

namespace Gamecore::Puzzles::ControlPanelJunction
{
namespace
{
// The pick, put, blocked and win sounds share one layout: a child element named after the sound,
// with the file in its src attribute. The text is kept as written, while the gear loops pass
// through makeAbsoluteResourcePath.
std::string readSoundName(const TiXmlElement& sounds, const char* name)
{
    return TiXmlExt::readAttrChecked<std::string>(TiXmlExt::getFirstChildChecked(sounds, name), "src");
}

// True for exactly the two types that carry a start peg, so startPos_ may be dereferenced once
// this holds.
bool standsOnPeg(const GearConfig& gear)
{
    return gear.type_ == GT_Free || gear.type_ == GT_Fixed;
}
}

Config::Config(PuzzleModel& model, const std::optional<std::string>& path) : PuzzleConfig(model)
{
    loadConfig(path ? *path : defaultPath(folderName), false);
}

const std::string& Config::getGearsSoundName(std::uint32_t count) const
{
    // Static because the function returns a reference, which must outlive the call when no entry
    // fits.
    static const std::string none;
    const GearsSound* chosen = nullptr;
    // With minimums 1, 3 and 5 and a count of 4, the entry for 1 is taken first, 3 replaces it and
    // 5 is passed over. The entries may therefore stand in any order in the file.
    for (const GearsSound& sound : gearsSounds_)
        if (sound.minNumGears <= count && (!chosen || sound.minNumGears > chosen->minNumGears))
            chosen = &sound;
    // The reference points into gearsSounds_, so it must not be kept across a load, which empties
    // that list.
    return chosen ? chosen->path : none;
}

void Config::resourceChangedImpl(const TiXmlElement& root, const std::string& path)
{
    readSounds(root, path);
    const TiXmlElement& reactives = TiXmlExt::getFirstChildChecked(root, "reactives");
    freeGearBlockedReactive_ = CrcString(TiXmlExt::readAttrChecked<std::string>(
        TiXmlExt::getFirstChildChecked(reactives, "free_gear_blocked"), "string_id"));
    // Pegs come first because each gear's start peg is checked against their number; the solution
    // comes last because it looks up both gear types and the peg count.
    readPegs(root);
    readGears(root);
    readSolution(root);
}

void Config::readSounds(const TiXmlElement& root, const std::string& path)
{
    const TiXmlElement& sounds = TiXmlExt::getFirstChildChecked(root, "sounds");
    const TiXmlElement& gears = TiXmlExt::getFirstChildChecked(sounds, "gears");
    exitFadeTime_ = TiXmlExt::readFloatChecked(gears, "exit_fade_time");
    // Emptied before filling, as in the other readers, so that a second load or the built-in
    // entries do not add to the new ones.
    gearsSounds_.clear();
    for (const TiXmlElement* sound = gears.FirstChildElement("sound"); sound;
         sound = sound->NextSiblingElement("sound"))
    {
        const auto minNumGears = TiXmlExt::readAttrChecked<unsigned>(*sound, "min_num_gears");
        gearsSounds_.push_back(
            {minNumGears, makeAbsoluteResourcePath(TiXmlExt::attributeTextChecked(sound, "src"), path)});
    }
    pickSound_ = readSoundName(sounds, "pick");
    putSound_ = readSoundName(sounds, "put");
    blockedSound_ = readSoundName(sounds, "blocked");
    winSound_ = readSoundName(sounds, "win");
}

void Config::readPegs(const TiXmlElement& root)
{
    const TiXmlElement& pegs = TiXmlExt::getFirstChildChecked(root, "pegs");
    pegDiameter_ = TiXmlExt::readFloatChecked(pegs, "diameter");
    const auto quantity = TiXmlExt::readAttrChecked<unsigned>(pegs, "quantity");
    pegs_.clear();
    for (const TiXmlElement* peg = pegs.FirstChildElement("peg"); peg; peg = peg->NextSiblingElement("peg"))
    {
        const auto id = TiXmlExt::readAttrChecked<unsigned>(*peg, "id");
        LoggerPrefix prefix("peg %d", int(id));
        // The id must be the number of pegs read so far: after pegs 0 and 1 only 2 is accepted. A
        // gap or a swapped order is refused just like a repeated id.
        if (id != pegs_.size())
            PZ11_REFUSE("duplicate id");
        PegConfig read;
        read.x = TiXmlExt::readFloatChecked(*peg, "x");
        read.y = TiXmlExt::readFloatChecked(*peg, "y");
        read.x2d = TiXmlExt::readFloatChecked(*peg, "x2d");
        read.y2d = TiXmlExt::readFloatChecked(*peg, "y2d");
        pegs_.push_back(read);
    }
    if (pegs_.size() != quantity)
        PZ11_REFUSE("wrong number of pegs actually described: %d (expected %d", int(pegs_.size()), int(quantity));
}

void Config::readGears(const TiXmlElement& root)
{
    const TiXmlElement& gears = TiXmlExt::getFirstChildChecked(root, "gears");
    const auto quantity = TiXmlExt::readAttrChecked<unsigned>(gears, "quantity");
    const auto read = [&gears](const char* name) { return TiXmlExt::readFloatChecked(gears, name); };
    attachThreshold_ = read("attach_threshold");
    rotationSpeed_ = read("rotation_speed");
    takenZOffset_ = read("taken_z_offset");
    leftZ_ = read("left_z");
    zStep_ = read("z_step");
    beginPosition_.y = read("begin_y");
    beginPosition_.x = read("begin_x");
    beginPosition2d_.y = read("begin_y2d");
    beginPosition2d_.x = read("begin_x2d");
    endPosition_.y = read("end_y");
    endPosition_.x = read("end_x");
    endPosition2d_.y = read("end_y2d");
    endPosition2d_.x = read("end_x2d");
    // Both ids may still hold values from earlier settings, such as the built-in 0 and 1. Without
    // this reset the first begin or end gear would be refused as a duplicate.
    beginGearId_ = noGear;
    endGearId_ = noGear;
    gears_.clear();
    for (const TiXmlElement* element = gears.FirstChildElement("gear"); element;
         element = element->NextSiblingElement("gear"))
    {
        // The constructor has already checked the gear on its own, including that a start peg
        // exists; what follows compares it with the gears before it.
        GearConfig gear(*element, *this);
        LoggerPrefix prefix("gear %d", int(gear.id_));
        if (gear.id_ != gears_.size())
            PZ11_REFUSE("id is out of order (expecting %d)", int(gears_.size()));
        if (gear.type_ == GT_Begin)
        {
            if (beginGearId_ != noGear)
                PZ11_REFUSE("duplicate begin gear");
            beginGearId_ = gear.id_;
        }
        else if (gear.type_ == GT_End)
        {
            if (endGearId_ != noGear)
                PZ11_REFUSE("duplicate end gear");
            endGearId_ = gear.id_;
        }
        else
        {
            // Only free and fixed gears get here, so gear.startPos_ is set. If gear 2 starts on
            // peg 4, a later gear 5 with start 4 is refused, which keeps the start at one gear to
            // a peg.
            for (const GearConfig& earlier : gears_)
                if (standsOnPeg(earlier) && earlier.startPos_ == gear.startPos_)
                    PZ11_REFUSE("peg %d is already occupied by gear %d", int(*gear.startPos_), int(earlier.id_));
        }
        gears_.push_back(std::move(gear));
    }
    checkGearTotals(quantity);
    // Belts wait until all gears are read, because a gear may name a partner that comes later in
    // the file.
    checkBelts();
}

void Config::checkGearTotals(std::uint32_t quantity) const
{
    // This test must come before the lookup below, since noGear is no valid index into gears_.
    if (beginGearId_ == noGear)
        PZ11_REFUSE("begin gear not specified");
    ORB_CHECK(gears_[beginGearId_].type_ == GT_Begin);
    if (endGearId_ == noGear)
        PZ11_REFUSE("end gear not specified");
    ORB_CHECK(gears_[endGearId_].type_ == GT_End);
    if (gears_.size() != quantity)
        PZ11_REFUSE("wrong number of gears actually described: %d (expected %d)", int(gears_.size()), int(quantity));
    const auto onPegs = std::count_if(gears_.begin(), gears_.end(), standsOnPeg);
    if (pegs_.size() < std::size_t(onPegs))
        PZ11_REFUSE("not enough pegs (%d) for free and fixed gears (%d)", int(pegs_.size()), int(onPegs));
}

// Requires every belt to be listed from both ends: if gear 3 names 5, gear 5 must name 3. Since
// only fixed gears read a partner list, a belt to a gear of another type fails here too.
void Config::checkBelts() const
{
    for (const GearConfig& gear : gears_)
        for (const std::int32_t partner : gear.connectedGears_)
        {
            // The range is tested first because the partner then serves as an index; the list is
            // parsed as signed numbers, so a negative one can arrive here.
            if (partner < 0 || std::uint32_t(partner) >= gears_.size())
                PZ11_REFUSE("invalid connected gear index %d for gear %d", int(partner), int(gear.id_));
            const std::vector<std::int32_t>& back = gears_[std::uint32_t(partner)].connectedGears_;
            if (std::find(back.begin(), back.end(), std::int32_t(gear.id_)) == back.end())
                PZ11_REFUSE("gears %d and %d are connected non-mutually", int(gear.id_), int(partner));
        }
}

void Config::readSolution(const TiXmlElement& root)
{
    const TiXmlElement& solution = TiXmlExt::getFirstChildChecked(root, "solution");
    solution_.clear();
    for (const TiXmlElement* pair = solution.FirstChildElement("gear"); pair; pair = pair->NextSiblingElement("gear"))
    {
        const auto gear = TiXmlExt::readAttrChecked<unsigned>(*pair, "id");
        const auto peg = TiXmlExt::readAttrChecked<unsigned>(*pair, "pos");
        // A skip puts the gear there: it must be one the player moves, onto a peg that exists.
        if (gear >= gears_.size() || gears_[gear].type_ != GT_Free)
            PZ11_REFUSE("solution gear %u is not a free gear", gear);
        if (peg >= pegs_.size())
            PZ11_REFUSE("solution peg %u of gear %u does not exist (expected 0..%d)", peg, gear, int(pegs_.size()) - 1);
        // Pairs keep the order of the file.
        solution_.emplace_back(gear, peg);
    }
}

void Config::clearImpl()
{
    // Whoever stored results under the old number sees a different one and must work them out
    // again.
    ++generation_;
    // The pegs must be in place before the gears are built, because the gear constructor checks
    // each start peg against their number.
    pegs_.clear();
    for (int k = 0; k < 5; ++k)
    {
        // The five pegs lie on a diagonal from (10, 10) to (50, 50), with the same values for the
        // screen and for the distance tests.
        const float at = 10.0f * float(k + 1);
        pegs_.push_back({at, at, at, at});
    }
    pegDiameter_ = 1.0f;
    beginPosition_ = beginPosition2d_ = Vector2(0.0f, 0.0f);
    endPosition_ = endPosition2d_ = Vector2(500.0f, 500.0f);
    gears_.clear();
    // The second argument is the id and must match the position in the list. The free gear takes
    // peg 4, the last of the five, and the fixed one peg 3, so they do not share a peg.
    gears_.emplace_back(*this, 0, GT_Begin, 1.0f, 0.5f, std::nullopt);
    gears_.emplace_back(*this, 1, GT_End, 1.0f, 0.5f, std::nullopt);
    gears_.emplace_back(*this, 2, GT_Free, 1.0f, 0.5f, 4);
    gears_.emplace_back(*this, 3, GT_Fixed, 1.0f, 0.5f, 3);
    // These must name the begin and end gears as they were added above.
    beginGearId_ = 0;
    endGearId_ = 1;
    attachThreshold_ = 0.0f;
    rotationSpeed_ = 90.0f;
    takenZOffset_ = -10.0f;
    leftZ_ = 0.0f;
    zStep_ = -1.0f;
    freeGearBlockedReactive_ = CrcString("");
    solution_.clear();
    gearsSounds_.clear();
    pickSound_.clear();
    putSound_.clear();
    blockedSound_.clear();
    winSound_.clear();
    exitFadeTime_ = 0.0f;
}
}
