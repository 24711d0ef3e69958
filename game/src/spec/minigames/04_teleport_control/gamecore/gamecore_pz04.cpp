/*
 * Keeps the state of the teleport puzzle as a power flag and two lists of flags, one for switches
 * and one for pipes, sized from the configuration. Throwing a switch copies its position to the
 * pipe it drives; lamp mixtures are not stored but worked out from the pipe flags whenever asked
 * for. The solved test, the hint and so the whole play rest on these mixtures. Saving covers the
 * flags and the power, and the sizes of loaded flags can be compared with the configuration.
 */
#include "game/src/spec/minigames/04_teleport_control/gamecore/gamecore_pz04.h"

#include "game/src/gamecore/puzzle_desc.h"
#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/serialize_containers.h"

#include <algorithm>
#include <iterator>

namespace Gamecore::Puzzles::TeleportControl
{
namespace
{
// Registered before main; the state's registration reaches it from another file.
[[maybe_unused]] const PuzzleDescBase& registered = registration();

// As a plain container of bools: the count, then one bool per flag.
void serializeFlags(SerializeArchive& arc, std::vector<bool>& flags)
{
    serializeNested(arc, flags, [](SerializeArchive& a, std::vector<bool>& values) {
        if (a.isSaving())
        {
            SerializeContainers::saveCount(a, values.size());
            for (bool value : values)
                a % value;
            return;
        }
        values.clear();
        const std::int32_t count = SerializeContainers::loadCount(a);
        for (std::int32_t i = 0; i < count; ++i)
        {
            // A vector of bools hands out proxies and not references to bool, so each flag is read
            // into a real one first.
            bool value = false;
            a % value;
            values.push_back(value);
        }
    });
}
}

const PuzzleDescBase& registration()
{
    // A local static is built on the first call, so registrations in other files can use it
    // whatever the order of static initialisation.
    static const PuzzleDesc<Model> desc("teleport_control");
    return desc;
}

Model::Model(Gamecore::Model& owner, const std::optional<std::string>& configPath)
    : PuzzleModel(owner), config_(*this, configPath)
{
    // Comes after config_ is built, because the flag lists take their lengths from it.
    reset();
}

bool Model::isSolved() const
{
    // By colour: mixtures the table draws alike count as equal.
    for (std::size_t lamp = 0; lamp < config_.getNumLamps(); ++lamp)
    {
        if (config_.getMixColor(config_.getLamps()[lamp].desiredMix) != config_.getMixColor(getLampMix(lamp)))
            return false;
    }
    return true;
}

// Goes from lamps to pipes to switches, so a switch whose pipe feeds no lamp keeps its position.
// If two lamps share a pipe, the later one decides.
void Model::skip()
{
    powerOn_ = true;
    const std::vector<std::optional<std::size_t>>& switches = config_.getSwitches();
    for (const Config::Lamp& lamp : config_.getLamps())
    {
        for (const std::size_t pipe : lamp.pipes)
        {
            const bool wanted = (lamp.desiredMix & colorBit(config_.getPipes()[pipe].color)) != 0;
            for (std::size_t k = 0; k < switches.size(); ++k)
            {
                // An empty entry equals no pipe number, which leaves out switches without a pipe.
                if (switches[k] == pipe)
                    setSwitch(k, wanted);
            }
        }
    }
}

// Loaded flags bring their own counts, which need not match the present configuration.
bool Model::fitsConfig() const
{
    return pipesOn_.size() == config_.getPipes().size() && switchesOn_.size() == config_.getSwitches().size();
}

void Model::setSwitch(std::size_t index, bool on)
{
    ORB_CHECK(index < switchesOn_.size() && index < config_.getSwitches().size());
    if (index >= switchesOn_.size() || index >= config_.getSwitches().size())
        return;
    switchesOn_[index] = on;
    // With several switches on one pipe, the last one thrown sets it.
    if (const std::optional<std::size_t> pipe = config_.getSwitches()[index]; pipe && *pipe < pipesOn_.size())
        pipesOn_[*pipe] = on;
}

bool Model::isSwitchOn(std::size_t index) const
{
    return index < switchesOn_.size() && switchesOn_[index];
}

bool Model::isPipeOn(std::size_t index) const
{
    return index < pipesOn_.size() && pipesOn_[index];
}

Mix Model::getLampMix(std::size_t lamp) const
{
    Mix mix = 0;
    if (!powerOn_ || lamp >= config_.getNumLamps())
        return mix;
    for (const std::size_t pipe : config_.getLamps()[lamp].pipes)
    {
        // The broken mark plays no part here: such a pipe counts until its switch is back.
        if (isPipeOn(pipe))
            mix |= colorBit(config_.getPipes()[pipe].color);
    }
    return mix;
}

std::optional<std::size_t> Model::findHintSwitch() const
{
    const std::vector<Config::Lamp>& lamps = config_.getLamps();
    std::size_t lamp = 0;
    while (lamp < lamps.size() && lamps[lamp].desiredMix == getLampMix(lamp))
        ++lamp;
    if (lamp == lamps.size())
        return std::nullopt;
    // The exclusive or keeps colours that are missing and colours that are too many. Wanting red
    // and yellow with yellow and blue lit leaves red and blue, and red is tried first.
    const Mix wrong = lamps[lamp].desiredMix ^ getLampMix(lamp);
    const Color colors[] = {C_Red, C_Yellow, C_Blue};
    const Color* color =
        std::find_if(std::begin(colors), std::end(colors), [wrong](Color c) { return (wrong & colorBit(c)) != 0; });
    // Only a pipe of no colour differs: no switch of a colour mends that.
    if (color == std::end(colors))
        return std::nullopt;
    const std::vector<std::optional<std::size_t>>& switches = config_.getSwitches();
    for (std::size_t k = 0; k < switches.size(); ++k)
    {
        if (switches[k] && config_.getPipes()[*switches[k]].color == *color && config_.lampHasPipe(lamp, *switches[k]))
            return k;
    }
    return std::nullopt;
}

void Model::serializeImpl(SerializeArchive& arc)
{
    // Loading runs through the same lines, so their order is the saved format.
    serializeFlags(arc, pipesOn_);
    serializeFlags(arc, switchesOn_);
    arc % powerOn_;
}

void Model::resetImpl()
{
    pipesOn_.assign(config_.getPipes().size(), false);
    switchesOn_.assign(config_.getSwitches().size(), false);
    powerOn_ = false;
}
}
