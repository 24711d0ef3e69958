/*
 * Reads the puzzle's XML settings into colours, pins, cleats, wires, lamps and hint offsets.
 * Colour names become indices, and a cleat's two colours become bits of one mask. Cleats name pins
 * by index, so both pin lists are filled before any cleat is read and checked against them. A
 * missing required value or a bad solution pin ends the read with an exception, while a bad start
 * pin is logged and dropped. Pins and cleats are appended, so a new read relies on clearImpl
 * having emptied the lists.
 */
#include "game/src/spec/minigames/03_ecu_wires_connection/gamecore/gamecore_pz03_config.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <tinyxml.h>

#include <cstdio>
#include <stdexcept>

namespace Gamecore::Puzzles::ECUWiresConnection
{
namespace
{
// The position is the colour's index, so reordering the names changes every mask: red is 3 and its
// bit is 8. The list must have LC_Size names, since a missing one would be a null pointer that the
// lookup compares against.
constexpr std::array<const char*, LC_Size> colorNames = {
    "UNKNOWN_COLOR!!!", "purple", "green", "red", "yellow", "orange", "white", "blue", "lightblue", "lightpurple"};

constexpr std::uint32_t unsetColor = 0xFFFFFFFFu;

const char* const sideNames[2] = {"left", "right"};

std::uint32_t parseColorValue(const char* text)
{
    // At most eight hexadecimal digits are read and the rest is ignored: "1a" gives 0x1A, while
    // "zz" converts nothing and gives unsetColor. A written FFFFFFFF cannot be told from an unset
    // colour.
    unsigned int value = 0;
    return std::sscanf(text, "%8X", &value) == 1 ? value : unsetColor;
}

std::string readValue(const TiXmlElement& owner, const char* name)
{
    return TiXmlExt::attributeTextChecked(&TiXmlExt::getFirstChildChecked(owner, name), "value");
}

Vector3 readVector3Child(const TiXmlElement& owner, const char* name)
{
    return TiXmlExt::readPositionChecked(&TiXmlExt::getFirstChildChecked(owner, name));
}

LightColor readColorName(const TiXmlElement& element, const char* attribute)
{
    return Config::getColorByName(TiXmlExt::attributeTextChecked(&element, attribute));
}

// A present attribute must convert; an absent one is none.
std::optional<int> readOptionalInt(const TiXmlElement& element, const char* attribute)
{
    if (!TiXmlExt::attributeText(&element, attribute))
        return std::nullopt;
    return TiXmlExt::readAttrChecked<int>(element, attribute);
}

std::array<Vector2, 2> readSideOffsets(const TiXmlElement& owner, const char* name)
{
    // The left offset is entry 0 and the right one entry 1, to match leftSide and rightSide.
    const TiXmlElement& offsets = TiXmlExt::getFirstChildChecked(owner, name);
    return {Vector2(TiXmlExt::readFloatChecked(offsets, "left_x"), TiXmlExt::readFloatChecked(offsets, "left_y")),
            Vector2(TiXmlExt::readFloatChecked(offsets, "right_x"), TiXmlExt::readFloatChecked(offsets, "right_y"))};
}

bool inRange(int index, std::size_t count)
{
    return index >= 0 && static_cast<std::size_t>(index) < count;
}
}

Config::Config(PuzzleModel& model, const std::optional<std::string>& path) : PuzzleConfig(model)
{
    // The load runs in this body because in the base's constructor the members would not exist yet
    // and virtual calls would not reach this class's overrides.
    loadConfig(path ? *path : defaultPath(folderName), false);
}

LightColor Config::getColorByName(const std::string& name)
{
    // The comparison is exact, including case. The name of entry 0 is found like the others and
    // gives 0 without the failed check.
    for (LightColor color = 0; color < LC_Size; ++color)
        if (name == colorNames[color])
            return color;
    ORB_NOENTRY();
    return 0;
}

std::uint32_t Config::getColor(LightColor color) const
{
    // The range result is kept and used again below, so a bad index gives unsetColor if execution
    // continues past the check.
    const bool valid = color >= 0 && color < LC_Size;
    ORB_CHECK_AS(valid, "lightColor >= 0 && lightColor < LC_Size");
    return valid ? colors_[color] : unsetColor;
}

std::size_t Config::getPinCount(int side) const
{
    return pins_[side].size();
}

const Config::PinDesc& Config::getPin(int side, std::size_t index) const
{
    return pins_[side][index];
}

void Config::resourceChangedImpl(const TiXmlElement& root, const std::string& path)
{
    const TiXmlElement& hints = TiXmlExt::getFirstChildChecked(root, "hints");
    hints_.cleatCenter = readSideOffsets(hints, "cleat_center_offset");
    hints_.pinCenter = readSideOffsets(hints, "pin_center_offset");

    const TiXmlElement& colors = TiXmlExt::getFirstChildChecked(root, "colors");
    // A colour listed twice keeps its last value, and one not listed keeps what the array held
    // before. An unknown name writes to entry 0.
    for (const TiXmlElement* color = colors.FirstChildElement("color"); color;
         color = color->NextSiblingElement("color"))
        colors_[readColorName(*color, "name")] = parseColorValue(TiXmlExt::attributeTextChecked(color, "value"));

    for (int side : {leftSide, rightSide})
    {
        const std::string group = std::string(sideNames[side]) + "_pins";
        const TiXmlElement& list = TiXmlExt::getFirstChildChecked(root, group.c_str());
        for (const TiXmlElement* element = list.FirstChildElement("pin"); element;
             element = element->NextSiblingElement("pin"))
        {
            // The reference is good for this pass only, since the next emplace_back may move the
            // whole list.
            PinDesc& pin = pins_[side].emplace_back();
            pin.startPlacementNode = readValue(*element, "start_placement_node");
            pin.pinNode = readValue(*element, "pin_node");
            pin.pinNodeCursor = readValue(*element, "pin_node_cursor");
            pin.pinNodeConnected = readValue(*element, "pin_node_connected");
            pin.lightNode = readValue(*element, "light_node");
            pin.color = readColorName(*element, "color");
            // Unlike the pin's other values this one may be absent, which means not locked.
            pin.locked = TiXmlExt::readAttr<bool>(element, "locked", false);
        }
        const std::string params = std::string(sideNames[side]) + "_pin_params";
        const TiXmlElement& paramsElement = TiXmlExt::getFirstChildChecked(root, params.c_str());
        pinParams_[side].dragOffset = readVector3Child(paramsElement, "drag_offset");
        pinParams_[side].wireOffset = readVector3Child(paramsElement, "wire_offset");
    }

    const TiXmlElement& cleats = TiXmlExt::getFirstChildChecked(root, "cleats");
    for (const TiXmlElement* element = cleats.FirstChildElement("cleat"); element;
         element = element->NextSiblingElement("cleat"))
    {
        CleatDesc& cleat = cleats_.emplace_back();
        const TiXmlElement& mask = TiXmlExt::getFirstChildChecked(*element, "mask");
        const TiXmlElement& anchor = TiXmlExt::getFirstChildChecked(*element, "obj");
        // Red and blue give 8 | 128 = 136. Green twice gives the single bit 4, which only two
        // green pins can produce.
        cleat.colorMask = (1 << readColorName(*element, "color1")) | (1 << readColorName(*element, "color2"));
        for (int side : {leftSide, rightSide})
        {
            const std::string prefix = sideNames[side];
            cleat.mask[side] = TiXmlExt::attributeTextChecked(&mask, sideNames[side]);
            cleat.anchor[side] = TiXmlExt::attributeTextChecked(&anchor, sideNames[side]);
            cleat.solutionPin[side] = TiXmlExt::readAttrChecked<int>(*element, ("solution_" + prefix + "_pin").c_str());
            // The skip puts the solution pins in and the solved test reads their colours.
            if (!inRange(cleat.solutionPin[side], pins_[side].size()))
            {
                // The cleat is already in the list, so its index is the size less one.
                ORB_LOG_ERROR("cleat %d: solution_%s_pin %d names no pin of its side (%d pins)",
                              static_cast<int>(cleats_.size() - 1), sideNames[side], cleat.solutionPin[side],
                              static_cast<int>(pins_[side].size()));
                // A solution pin is a plain int with no empty state, so a bad one ends the read
                // where a bad start pin can be reset.
                throw std::out_of_range("solution pin out of range");
            }
            // With three pins on the side, an absent attribute leaves it empty silently, "3"
            // leaves it empty with a warning, and text that is no number throws.
            cleat.startPin[side] = readOptionalInt(*element, (prefix + "_pin").c_str());
            if (cleat.startPin[side] && !inRange(*cleat.startPin[side], pins_[side].size()))
            {
                ORB_LOG_WARNING("cleat %d: %s_pin %d names no pin of its side: the side starts empty",
                                static_cast<int>(cleats_.size() - 1), sideNames[side], *cleat.startPin[side]);
                cleat.startPin[side].reset();
            }
        }
    }

    const TiXmlElement& wires = TiXmlExt::getFirstChildChecked(root, "wires");
    // The texture's name is resolved against the path of the config file, so it can be given
    // relative to it.
    wires_.texture = makeAbsoluteResourcePath(
        TiXmlExt::attributeTextChecked(&TiXmlExt::getFirstChildChecked(wires, "texture"), "src"), path);
    wires_.width = TiXmlExt::readFloatChecked(wires, "width");
    wires_.rootPower = TiXmlExt::readFloatChecked(wires, "root_power");
    wires_.pinPower = TiXmlExt::readFloatChecked(wires, "pin_power");
    for (int side : {leftSide, rightSide})
    {
        // The prefix completes the element names, as in left_wire_root_dir and
        // right_wire_pin_offset.
        const std::string prefix = std::string(sideNames[side]) + "_wire_";
        wires_.side[side].rootDir = readVector3Child(wires, (prefix + "root_dir").c_str());
        wires_.side[side].pinDir = readVector3Child(wires, (prefix + "pin_dir").c_str());
        wires_.side[side].pinOffset = readVector3Child(wires, (prefix + "pin_offset").c_str());
    }

    const TiXmlElement& light = TiXmlExt::getFirstChildChecked(root, "light");
    const TiXmlElement& alpha = TiXmlExt::getFirstChildChecked(light, "alpha");
    const TiXmlElement& blink = TiXmlExt::getFirstChildChecked(light, "blink");
    light_.insufficient = TiXmlExt::readFloatChecked(alpha, "insufficient");
    light_.correctInGame = TiXmlExt::readFloatChecked(alpha, "correct_ingame");
    light_.solved = TiXmlExt::readFloatChecked(alpha, "solved");
    light_.intervalMin = TiXmlExt::readFloatChecked(blink, "interval_min");
    light_.intervalMax = TiXmlExt::readFloatChecked(blink, "interval_max");
    light_.rightPinOffset = TiXmlExt::readFloatChecked(blink, "right_pin_offset");
}

void Config::clearImpl()
{
    // Zero would be a colour value of its own, fully transparent black, so the unset marker has to
    // be written into every entry.
    colors_.fill(unsetColor);
    for (std::vector<PinDesc>& pins : pins_)
        pins.clear();
    cleats_.clear();
    // Assigning new structs brings back the defaults of their declarations, such as a wire width
    // of 1 and a right pin offset of 0.5, and not plain zeros.
    wires_ = Wires();
    light_ = Light();
    hints_ = HintOffsets();
}
}
