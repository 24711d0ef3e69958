/*
 * Reads the teleport puzzle's XML into lists of pipes, switches and lamps, a table of mixture
 * colours, and the settings for light, power button and timing. Colours become bits of a mask, so
 * a lamp's mixture is an or of its pipes' bits and the table is looked up by that mask. Switches
 * and lamps refer to pipes by node name in the file but by index in memory, which is why pipes are
 * read first. The flicker formula is here too.
 */
#include "game/src/spec/minigames/04_teleport_control/gamecore/gamecore_pz04_config.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <boost/core/demangle.hpp>

#include <cmath>
#include <cstdio>
#include <typeinfo>

namespace Gamecore::Puzzles::TeleportControl
{
namespace
{
using TiXmlExt::getFirstChildChecked;
using TiXmlExt::readAttrChecked;
using TiXmlExt::readFloatChecked;

// A parent without such children simply gives no calls, so an empty list such as
// <final_particles/> is accepted.
template <class Read>
void forEachChild(const TiXmlElement& parent, const char* name, Read read)
{
    for (const TiXmlElement* element = parent.FirstChildElement(name); element;
         element = element->NextSiblingElement(name))
        read(*element);
}

std::string text(const TiXmlElement& element, const char* name)
{
    return readAttrChecked<std::string>(element, name);
}

float number(const TiXmlElement& element, const char* name)
{
    return readFloatChecked(element, name);
}

// Up to eight hexadecimal digits; the colour is always opaque.
std::uint32_t colorValue(const TiXmlElement& element)
{
    const std::string value = text(element, "value");
    unsigned int color = 0;
    // Only a value that yields no digit at all is refused; reading stops at the first character
    // that is not hexadecimal. FF0000 becomes 0xFFFF0000 once the opaque alpha is added below.
    if (std::sscanf(value.c_str(), "%8X", &color) != 1)
    {
        ORB_LOG_ERROR("%s: colour value \"%s\" is no hexadecimal number", TiXmlExt::getElementPath(&element).c_str(),
                      value.c_str());
        TiXmlExt::throwBadAttribute(&element, "value");
    }
    return color | Config::kBlack;
}
}

Color colorFromName(std::string_view name)
{
    if (name == "red")
        return C_Red;
    if (name == "yellow")
        return C_Yellow;
    if (name == "blue")
        return C_Blue;
    return NoColor;
}

Mix colorBit(Color color)
{
    // A pipe of unknown colour gets the top bit, which mixFromList does not set. Lit, it changes
    // the lamp's mixture into one that no table entry or desired mix can equal.
    return color == NoColor ? Mix(1) << 31 : Mix(1) << color;
}

Mix mixFromList(std::string_view list)
{
    Mix mix = 0;
    while (true)
    {
        const std::size_t cut = list.find('|');
        // For "red|yellow" the first cut is at 3, giving "red"; the prefix of 4 is dropped and
        // "yellow" is the last piece. Without a further bar, cut is npos and substr takes the
        // whole rest.
        const Color color = colorFromName(list.substr(0, cut));
        // Unknown names and empty pieces add nothing, so an empty list gives the empty mixture 0.
        if (color != NoColor)
            mix |= colorBit(color);
        if (cut == std::string_view::npos)
            return mix;
        list.remove_prefix(cut + 1);
    }
}

bool BlinkTiming::isLit(float time) const
{
    if (time >= stopTime)
        return true;
    const float c = time * timeMul;
    const float wave = std::sin(c * c);
    // The squared wave swings between 0 and 1, ever faster because its argument grows with the
    // square of time, while the linear part lifts it. With multipliers 3 and 0.4 and threshold
    // 1.1, time 0.4 gives 0.48 + 0.98 and is lit, 0.6 gives 0.72 + 0.01 and is dark; from about
    // 0.92 on the linear part alone is enough.
    return threshold < c * shiftMul + wave * wave;
}

Config::Config(PuzzleModel& model, const std::optional<std::string>& path) : PuzzleConfig(model)
{
    loadConfig(path ? *path : defaultPath(folderName), false);
}

std::uint32_t Config::getMixColor(Mix mix) const
{
    const auto found = colorMixes_.find(mix);
    // A mixture missing from the table is drawn black, and so is the empty one unless the table
    // names it.
    return found == colorMixes_.end() ? kBlack : found->second;
}

bool Config::lampHasPipe(std::size_t lamp, std::size_t pipe) const
{
    ORB_CHECK(lamp < lamps_.size());
    if (lamp >= lamps_.size())
        return false;
    const std::vector<std::size_t>& pipes = lamps_[lamp].pipes;
    return std::find(pipes.begin(), pipes.end(), pipe) != pipes.end();
}

std::size_t Config::getLampPipe(std::size_t lamp, std::size_t i) const
{
    ORB_CHECK(lamp < lamps_.size() && i < lamps_[lamp].pipes.size());
    // The 0 returned here is also a real pipe index, so a caller cannot tell the two apart and has
    // to keep both arguments in range.
    if (lamp >= lamps_.size() || i >= lamps_[lamp].pipes.size())
        return 0;
    return lamps_[lamp].pipes[i];
}

std::optional<std::size_t> Config::findSwitchOfPipe(std::size_t pipe) const
{
    for (std::size_t k = 0; k < switches_.size(); ++k)
    {
        if (switches_[k] == pipe)
            return k;
    }
    return std::nullopt;
}

const std::string& Config::getFinalParticleName(std::size_t index) const
{
    ORB_CHECK(index < finalParticles_.size());
    // Static because the function returns a reference, which must outlive the call.
    static const std::string none;
    return index < finalParticles_.size() ? finalParticles_[index].file : none;
}

float Config::getFinalParticlePresimTime(std::size_t index) const
{
    ORB_CHECK(index < finalParticles_.size());
    return index < finalParticles_.size() ? finalParticles_[index].presimTime : 0.0f;
}

// Appends to the lists and does not empty them, so clearImpl has to come before a repeated read.
void Config::resourceChangedImpl(const TiXmlElement& root, const std::string& path)
{
    gray_ = readAttrChecked<bool>(getFirstChildChecked(root, "screen_effect"), "gray");
    forEachChild(getFirstChildChecked(root, "final_particles"), "particle", [this](const TiXmlElement& particle) {
        finalParticles_.push_back({text(particle, "src"), number(particle, "presim_time")});
    });
    readColorMixes(root);
    const TiXmlElement& light = getFirstChildChecked(root, "light");
    alphaOn_ = number(light, "alpha_on");
    alphaSolved_ = number(light, "alpha_solved");
    // Pipes come before switches and lamps, which look their names up in pipes_; the other way
    // round no name would be found.
    readPipes(root);
    readSwitches(root);
    readLamps(root);

    const TiXmlElement& power = getFirstChildChecked(root, "power");
    powerPipe_ = text(getFirstChildChecked(power, "pipe"), "name");
    const TiXmlElement& button = getFirstChildChecked(power, "button");
    buttonOn_ = text(button, "on");
    buttonOff_ = text(button, "off");
    glintParticle_ = makeAbsoluteResourcePath(text(button, "glint").c_str(), path);

    readTimings(root);
}

// Covers the fields that resourceChangedImpl fills; a new setting needs its default here as well,
// or a reload would start from the old value.
void Config::clearImpl()
{
    pipes_.clear();
    switches_.clear();
    lamps_.clear();
    colorMixes_.clear();
    buttonOn_.clear();
    buttonOff_.clear();
    glintParticle_.clear();
    powerPipe_.clear();
    alphaOn_ = 1.0f;
    alphaSolved_ = 1.0f;
    blink_ = BlinkTiming();
    switchAutoResetTime_ = 1.0f;
    grayDisableTime_ = 0.0f;
    gray_ = false;
    finalParticles_.clear();
}

void Config::readColorMixes(const TiXmlElement& root)
{
    forEachChild(getFirstChildChecked(root, "color_mixes"), "color_mix", [this](const TiXmlElement& mix) {
        const Mix colors = mixFromList(text(mix, "colors"));
        // A later entry for the same mixture wins.
        colorMixes_[colors] = colorValue(mix);
    });
}

void Config::readPipes(const TiXmlElement& root)
{
    forEachChild(getFirstChildChecked(root, "pipes"), "pipe", [this](const TiXmlElement& pipe) {
        // A missing "broken" attribute means a sound pipe, and a number other than 0 a broken one.
        // An unknown colour name is kept as NoColor.
        pipes_.push_back(
            {text(pipe, "node"), colorFromName(text(pipe, "color")), TiXmlExt::readAttr<int>(&pipe, "broken", 0) != 0});
    });
}

void Config::readSwitches(const TiXmlElement& root)
{
    forEachChild(getFirstChildChecked(root, "switches"), "switch", [this](const TiXmlElement& element) {
        std::optional<std::size_t> pipe;
        const std::string name = TiXmlExt::readAttr<std::string>(&element, "pipe_name", "");
        if (!name.empty())
        {
            pipe = findPipe(name);
            if (!pipe)
                ORB_LOG_ERROR("%s::loadSwitches(): invalid pipe node name [%s]", className().c_str(), name.c_str());
        }
        // Pushed even without a pipe, since the position in the list is the switch's number;
        // leaving an entry out would shift those after it.
        switches_.push_back(pipe);
    });
}

void Config::readLamps(const TiXmlElement& root)
{
    forEachChild(getFirstChildChecked(root, "lamps"), "lamp", [this](const TiXmlElement& element) {
        Lamp lamp{text(element, "node"), mixFromList(text(element, "desired_mix")), {}};
        forEachChild(getFirstChildChecked(element, "pipes"), "pipe", [&](const TiXmlElement& pipe) {
            const std::string name = text(pipe, "name");
            if (name.empty())
                return;
            bool found = false;
            // Runs on after a match, so pipes that share a node name all join the lamp, where
            // findPipe gives a switch only the first. An unknown name is logged and left out, and
            // the lamp stays.
            for (std::size_t p = 0; p < pipes_.size(); ++p)
            {
                if (pipes_[p].node == name)
                {
                    lamp.pipes.push_back(p);
                    found = true;
                }
            }
            if (!found)
                ORB_LOG_ERROR("%s::loadLamps(): invalid pipe node name [%s]", className().c_str(), name.c_str());
        });
        lamps_.push_back(std::move(lamp));
    });
}

void Config::readTimings(const TiXmlElement& root)
{
    const TiXmlElement& timings = getFirstChildChecked(root, "timings");
    const TiXmlElement& blink = getFirstChildChecked(timings, "pipe_blink");
    blink_.stopTime = number(blink, "stop_time");
    blink_.timeMul = number(blink, "time_mul");
    blink_.shiftMul = number(blink, "shift_mul");
    blink_.threshold = number(blink, "threshold");
    switchAutoResetTime_ = number(getFirstChildChecked(timings, "switch"), "auto_reset_time");
    grayDisableTime_ = number(getFirstChildChecked(timings, "gray_effect"), "disable_time");
}

std::optional<std::size_t> Config::findPipe(std::string_view node) const
{
    for (std::size_t p = 0; p < pipes_.size(); ++p)
    {
        if (pipes_[p].node == node)
            return p;
    }
    return std::nullopt;
}

std::string Config::className() const
{
    // The dynamic type's name in readable form, used as the prefix of the log messages above.
    return boost::core::demangle(typeid(*this).name());
}
}
