/*
 * Turns the puzzle's XML settings into lists and numbers and answers for them by index. A load
 * reads the date, the blink, the lists, the times and the damage stages in that order, and
 * compares the lists with each other last, once they are complete. Faults leave the load as
 * exceptions, at whatever point they are found. The lists are appended to as they are read, so
 * clearImpl has to run before a file is read again, and it also supplies the values that stand
 * when no file could be used. The getters share one bounds check and fall back to an empty name or
 * 0.
 */
#include "game/src/spec/minigames/16_getting_the_address/gamecore/gamecore_pz16_config.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext_exceptions.h"

#include <tinyxml.h>

#include <algorithm>

namespace Gamecore::Puzzles::GettingTheAddress
{
namespace
{
// The getters return it by reference, so it has to outlive their calls; a local or temporary
// string would dangle.
const std::string noName;
// Contains no 0, so wheels that all stand at 0 do not already show this date.
const std::vector<std::uint8_t> defaultDate{1, 2, 3, 4, 5, 6, 7, 8};

// The children of a list element, the first one required.
template <class Read>
void readList(const TiXmlElement& root, const char* listName, const char* childName, Read read)
{
    // Both lookups are checked: a missing list and a list without a single such child end the load
    // alike.
    const TiXmlElement& list = TiXmlExt::getFirstChildChecked(root, listName);
    // Siblings with another element name are skipped, and the null after the last match ends the
    // loop.
    for (const TiXmlElement* child = &TiXmlExt::getFirstChildChecked(list, childName); child;
         child = child->NextSiblingElement(childName))
        read(*child);
}

std::string text(const TiXmlElement& element, const char* attribute)
{
    return TiXmlExt::attributeTextChecked(&element, attribute);
}

float number(const TiXmlElement& element, const char* attribute)
{
    return TiXmlExt::readFloatChecked(element, attribute);
}

float time(const TiXmlElement& root, const char* name)
{
    return number(TiXmlExt::getFirstChildChecked(root, name), "time");
}

// The braces fill threshold, delay and duration in the order DamageStage declares them. <hot
// threshold='2' delay='0.5' duration='1'/> becomes {2, 0.5, 1}; swapping the two floats would
// still compile.
Config::DamageStage readStage(const TiXmlElement& damage, const char* name)
{
    const TiXmlElement& stage = TiXmlExt::getFirstChildChecked(damage, name);
    return {TiXmlExt::readAttrChecked<unsigned int>(stage, "threshold"), number(stage, "delay"),
            number(stage, "duration")};
}

// The exception carries no details, so callers log the fault before they come here.
[[noreturn]] void refuse()
{
    throw TiXmlExt::Exception();
}
}

// The load starts in this constructor's body, where virtual calls already reach Config's overrides
// and the members hold their initial values. From the base constructor neither would be so.
Config::Config(PuzzleModel& model, const std::optional<std::string>& path) : PuzzleConfig(model)
{
    loadConfig(path ? *path : defaultPath(folderName), false);
}

void Config::loadDate(const TiXmlElement& root)
{
    const TiXmlElement& date = TiXmlExt::getFirstChildChecked(root, "date");
    // clearImpl leaves the eight default digits here; without this a date of four would be
    // appended to them and give twelve.
    dateDigits_.clear();
    // text returns a string by value, and the loop keeps that temporary alive until its end.
    for (const char digit : text(date, "digits"))
    {
        if (digit < '0' || digit > '9')
        {
            ORB_LOG_ERROR("invalid date digit '%c'", digit);
            refuse();
        }
        // The range check above guarantees 0 to 9 here: '5' - '0' is 5.
        dateDigits_.push_back(std::uint8_t(digit - '0'));
    }
    wrongDelay_ = number(date, "wrong_delay");
    buttonPressDuration_ = number(date, "button_press_duration");
}

// Appends to the lists and overwrites the single values. An exception may leave them half filled;
// nothing is rolled back here.
void Config::resourceChangedImpl(const TiXmlElement& root, const std::string&)
{
    loadDate(root);

    const TiXmlElement& blink = TiXmlExt::getFirstChildChecked(root, "digits_blink");
    blinkSpeed_ = number(blink, "speed");
    blinkDelayMin_ = number(blink, "delay_min");
    blinkDelayMax_ = number(blink, "delay_max");
    blinkMinAlpha_ = number(blink, "min_alpha");

    // File order sets the indices: the fifth foil_piece becomes foil 4. The same holds for the
    // lists below.
    readList(root, "foil", "foil_piece", [&](const TiXmlElement& element) {
        FoilConfig foil;
        foil.color = text(element, "color");
        foil.nodeName = text(element, "node_name");
        foil.packPosX = number(element, "pack_pos_x");
        foil.packPosY = number(element, "pack_pos_y");
        foil_.push_back(std::move(foil));
    });
    readList(root, "slots", "slot", [&](const TiXmlElement& element) {
        SlotConfig slot;
        slot.targetColor = text(element, "target_color");
        slot.maskName = text(element, "mask_name");
        slot.symbolNode = text(element, "symbol_node");
        slot.symbolParticles = text(element, "symbol_particles");
        slot.emptyNode = text(element, "empty_node");
        slots_.push_back(std::move(slot));
    });
    readList(root, "path", "path_line", [&](const TiXmlElement& element) {
        // The reference stays valid while the nodes are added, because pathLines_ does not grow
        // again before the next path_line.
        PathLine& line = pathLines_.emplace_back();
        for (const TiXmlElement* node = &TiXmlExt::getFirstChildChecked(element, "node"); node;
             node = node->NextSiblingElement("node"))
        {
            // The one optional attribute: without it the name is empty, which means that no lamp
            // bursts at this step.
            std::string broken = TiXmlExt::readAttr<std::string>(node, "broken", "");
            line.nodes_.emplace_back(text(*node, "name"), std::move(broken));
        }
    });
    readList(root, "packs", "pack", [&](const TiXmlElement& element) {
        PackConfig pack;
        pack.maskName = text(element, "mask_name");
        pack.color = text(element, "color");
        packs_.push_back(std::move(pack));
    });
    readList(root, "lightnings", "lightning", [&](const TiXmlElement& element) {
        lightnings_.push_back({number(element, "sourceX"), number(element, "sourceY"), number(element, "targetX"),
                               number(element, "targetY")});
    });
    // The distance is an attribute of the list element itself, so it is fetched apart from the
    // children.
    lightningDistance_ = number(TiXmlExt::getFirstChildChecked(root, "lightnings"), "distance");

    stepTime_ = time(root, "step");
    symbolShowingTime_ = time(root, "symbol_showing");
    emptySlotTime_ = time(root, "empty_slot");
    wrongSlotTime_ = time(root, "wrong_slot");

    const TiXmlElement& damage = TiXmlExt::getFirstChildChecked(root, "device_damage");
    crackStage_ = readStage(damage, "crack");
    deformStage_ = readStage(damage, "deform");
    hotStage_ = readStage(damage, "hot");
    meltStage_ = readStage(damage, "melt");

    // Has to come last, since it compares lists and times that the lines above fill.
    checkCorrespondences();
}

// Stops at the first fault found. Surplus lines and lightnings pass: three slots with four path
// lines are accepted, three slots with two are not.
void Config::checkCorrespondences() const
{
    if (pathLines_.size() < slots_.size() || lightnings_.size() < slots_.size())
    {
        ORB_LOG_ERROR("%zu slots, but %zu path lines and %zu lightnings: every slot needs its own", slots_.size(),
                      pathLines_.size(), lightnings_.size());
        refuse();
    }
    // Surplus lines are held to the two lamps as well, not just those that belong to a slot.
    for (std::size_t i = 0; i < pathLines_.size(); ++i)
        if (pathLines_[i].nodes_.size() < 2)
        {
            ORB_LOG_ERROR("path line %zu has %zu lamp: a line needs two at least", i, pathLines_[i].nodes_.size());
            refuse();
        }
    // Pairs the values with their names in the file, so the message can tell which setting is at
    // fault.
    const struct
    {
        const char* name;
        float value;
    } times[] = {{"step", stepTime_},
                 {"symbol_showing", symbolShowingTime_},
                 {"empty_slot", emptySlotTime_},
                 {"wrong_slot", wrongSlotTime_},
                 {"digits_blink speed", blinkSpeed_}};
    for (const auto& t : times)
        // Negated: NaN is refused too.
        if (!(t.value > 0.0f))
        {
            ORB_LOG_ERROR("%s %g is not positive: the device would never go on", t.name, double(t.value));
            refuse();
        }
    const struct
    {
        const char* name;
        const DamageStage& stage;
    } stages[] = {{"crack", crackStage_}, {"deform", deformStage_}, {"hot", hotStage_}, {"melt", meltStage_}};
    // Unlike the times above, a duration of 0 is accepted. The negated comparison refuses NaN here
    // too.
    for (const auto& s : stages)
        if (!(s.stage.duration >= 0.0f))
        {
            ORB_LOG_ERROR("device_damage %s duration %g is negative: its picture would never arrive", s.name,
                          double(s.stage.duration));
            refuse();
        }
}

// Repeats the initial values from the class declaration, so a default has to be changed in both
// places. The date differs: its member starts empty and gets its default digits here.
void Config::clearImpl()
{
    foil_.clear();
    slots_.clear();
    packs_.clear();
    pathLines_.clear();
    lightnings_.clear();
    lightningDistance_ = 55.0f;
    stepTime_ = 0.2f;
    symbolShowingTime_ = 1.5f;
    emptySlotTime_ = 1.0f;
    wrongSlotTime_ = 3.0f;
    dateDigits_ = defaultDate;
    wrongDelay_ = 1.0f;
    blinkSpeed_ = 1.0f;
    blinkDelayMin_ = 1.0f;
    blinkDelayMax_ = 1.0f;
    blinkMinAlpha_ = 0.0f;
    buttonPressDuration_ = 1.0f;
    crackStage_ = DamageStage();
    deformStage_ = DamageStage();
    hotStage_ = DamageStage();
    meltStage_ = DamageStage();
}

namespace
{
// The index is tested again for the result because execution goes on after a failed check, and the
// caller then picks its fallback. The text in check names the caller's own index and list.
template <class List>
bool within(const List& list, std::size_t index, const char* check)
{
    ORB_CHECK_AS(index < list.size(), check);
    return index < list.size();
}
}

// Both branches are const strings of the same type, so the conditional yields a reference and not
// a temporary. The reference into the list holds until the list is cleared. The other name getters
// work the same way.
const std::string& Config::getFoilColor(std::size_t foilIndex) const
{
    return within(foil_, foilIndex, "foilIndex < foil_.size()") ? foil_[foilIndex].color : noName;
}

const std::string& Config::getFoilNodeName(std::size_t foilIndex) const
{
    return within(foil_, foilIndex, "foilIndex < foil_.size()") ? foil_[foilIndex].nodeName : noName;
}

float Config::getFoilPackPosX(std::size_t foilIndex) const
{
    return within(foil_, foilIndex, "foilIndex < foil_.size()") ? foil_[foilIndex].packPosX : 0.0f;
}

float Config::getFoilPackPosY(std::size_t foilIndex) const
{
    return within(foil_, foilIndex, "foilIndex < foil_.size()") ? foil_[foilIndex].packPosY : 0.0f;
}

const std::string& Config::getSlotTargetColor(std::size_t slotIndex) const
{
    return within(slots_, slotIndex, "slotIndex < slots_.size()") ? slots_[slotIndex].targetColor : noName;
}

const std::string& Config::getSlotNodeMask(std::size_t slotIndex) const
{
    return within(slots_, slotIndex, "slotIndex < slots_.size()") ? slots_[slotIndex].maskName : noName;
}

const std::string& Config::getSlotNodeSymbol(std::size_t slotIndex) const
{
    return within(slots_, slotIndex, "slotIndex < slots_.size()") ? slots_[slotIndex].symbolNode : noName;
}

const std::string& Config::getSlotNodeSymbolParticles(std::size_t slotIndex) const
{
    return within(slots_, slotIndex, "slotIndex < slots_.size()") ? slots_[slotIndex].symbolParticles : noName;
}

const std::string& Config::getSlotNodeEmpty(std::size_t slotIndex) const
{
    return within(slots_, slotIndex, "slotIndex < slots_.size()") ? slots_[slotIndex].emptyNode : noName;
}

const std::string& Config::getPackMaskName(std::size_t packIndex) const
{
    return within(packs_, packIndex, "packIndex < packs_.size()") ? packs_[packIndex].maskName : noName;
}

const std::string& Config::getPackColor(std::size_t packIndex) const
{
    return within(packs_, packIndex, "packIndex < packs_.size()") ? packs_[packIndex].color : noName;
}

// The fallback of 0 means that a loop over the steps of a line that does not exist runs no round.
std::size_t Config::getNumPathLineSteps(std::size_t pathLineIndex) const
{
    return within(pathLines_, pathLineIndex, "pathLineIndex < pathLines_.size()")
               ? pathLines_[pathLineIndex].nodes_.size()
               : 0;
}

const std::pair<std::string, std::string>* Config::pathNode(std::size_t pathLineIndex, std::size_t pathLineStep) const
{
    // The order matters: the step may be looked up in the line only after the line's own index has
    // passed.
    if (!within(pathLines_, pathLineIndex, "pathLineIndex < pathLines_.size()") ||
        !within(pathLines_[pathLineIndex].nodes_, pathLineStep,
                "pathLineStep < pathLines_[pathLineIndex].nodes_.size()"))
        return nullptr;
    // Points into the list, so it must not be kept across a reload.
    return &pathLines_[pathLineIndex].nodes_[pathLineStep];
}

const std::string& Config::getPathLineLightNodeName(std::size_t pathLineIndex, std::size_t pathLineStep) const
{
    const auto* node = pathNode(pathLineIndex, pathLineStep);
    return node ? node->first : noName;
}

// An empty name has two meanings: a lamp without a burst, or an index beyond the lists. Only the
// second is reported as a failed check.
const std::string& Config::getPathLineBrokenNodeName(std::size_t pathLineIndex, std::size_t pathLineStep) const
{
    const auto* node = pathNode(pathLineIndex, pathLineStep);
    return node ? node->second : noName;
}

float Config::getLightningSourceX(std::size_t lightningIndex) const
{
    return within(lightnings_, lightningIndex, "lightningIndex < lightnings_.size()")
               ? lightnings_[lightningIndex].sourceX
               : 0.0f;
}

float Config::getLightningSourceY(std::size_t lightningIndex) const
{
    return within(lightnings_, lightningIndex, "lightningIndex < lightnings_.size()")
               ? lightnings_[lightningIndex].sourceY
               : 0.0f;
}

float Config::getLightningTargetX(std::size_t lightningIndex) const
{
    return within(lightnings_, lightningIndex, "lightningIndex < lightnings_.size()")
               ? lightnings_[lightningIndex].targetX
               : 0.0f;
}

float Config::getLightningTargetY(std::size_t lightningIndex) const
{
    return within(lightnings_, lightningIndex, "lightningIndex < lightnings_.size()")
               ? lightnings_[lightningIndex].targetY
               : 0.0f;
}

// Lamps without a burst store an empty name, so an empty argument would match them; hence the
// check on it.
bool Config::isBrokenLampOnPath(std::size_t pathLineIndex, const std::string& brokenNodeName) const
{
    ORB_CHECK(!brokenNodeName.empty());
    if (!within(pathLines_, pathLineIndex, "pathLineIndex < pathLines_.size()"))
        return false;
    const auto& nodes = pathLines_[pathLineIndex].nodes_;
    return std::any_of(nodes.begin(), nodes.end(),
                       [&](const std::pair<std::string, std::string>& node) { return node.second == brokenNodeName; });
}

// 0 is also a valid digit, so the result alone does not tell a position beyond the date;
// getNumDateDigits does.
std::uint8_t Config::getDateDigit(std::size_t position) const
{
    return within(dateDigits_, position, "position < dateDigits_.size()") ? dateDigits_[position] : 0;
}
}
