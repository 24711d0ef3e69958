/*
 * Loads the settings of the ether's symbol hunt from XML into the public fields of one object.
 * Both ways in, the resource file and text handed over by a caller, first write the defaults and
 * then run the same parser, which goes through the sections in a fixed order and stores values as
 * it reads them. A broken rule throws, and the parser's handler writes the defaults again, so a
 * half-read configuration does not survive. Order matters inside the parser too, because later
 * checks compare against values read earlier, such as the symbol quantity and the center progress
 * limits.
 */
#include "game/src/spec/ether/gamecore/ether_config.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/physfs_ext/physfs_ext.h"
#include "engine/internals/physfs_ext/resource_path.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext_exceptions.h"

#include <tinyxml.h>

#include <memory>

namespace Gamecore
{
namespace
{
using TiXmlExt::getFirstChildChecked;
using TiXmlExt::readAttrChecked;

// Reads a string attribute and resolves it against base. An empty value is handed back as it is,
// so a blank script or animset stays recognizably blank instead of turning into a path.
std::string readReference(const TiXmlElement& element, const char* name, const std::string& base)
{
    const std::string reference = readAttrChecked<std::string>(&element, name);
    return reference.empty() ? reference : makeAbsoluteResourcePath(reference.c_str(), base);
}

// A failed rule stops the reading where it stands.
template <class... Args>
void refuseUnless(bool holds, const char* format, Args... args)
{
    if (holds)
        return;
    // The details must be logged here: the exception carries none of them, and the handler in
    // parse() only reports that the defaults are back.
    ORB_LOG_ERROR(format, args...);
    throw TiXmlExt::Exception();
}

// Both ends count as inside. NaN fails the comparisons and is refused like any value outside the
// range.
bool inUnitRange(float value)
{
    return value >= 0.0f && value <= 1.0f;
}
}

EtherConfig::EtherConfig()
{
    // The plain numeric fields have no initial values in the class. They are defined even when the
    // file is missing because load() begins with setDefaults().
    load(configFilePath);
}

// Serves as the starting point of a load and as the way back after a failed one. Clearing
// symbolLocations_ matters for reloads, since parse() only appends to it. The values fit the
// parser's own rules: the three center progresses are equal, the speeds are positive, and one
// thread divides a quantity of 0.
void EtherConfig::setDefaults()
{
    symbolLocations_.clear();
    quantity_ = 0;
    progressSpeed_ = 1.0f;
    numVisible_ = 0;
    minDistance_ = 0.0f;
    minReappearTime_ = 0.0f;
    activeTime_ = 1.0f;
    maxDeactivationDelay_ = 1.0f;
    activeAnimSet_.clear();
    startCenterProgress_ = 0.5f;
    endCenterProgress_ = 0.5f;
    activeProgress_ = 0.5f;
    centerFadeMinAlpha_ = 0.0f;
    foundFadeOutSpeed_ = 1.0f;
    numThreads_ = 1;
    pathMinAlpha_ = 0.0f;
    strengthFlashSpeed_ = 1.0f;
    strengthFadeBackSpeed_ = 1.0f;
    strengthFlashAddition_ = 0.0f;
    hurryInterval_ = 100.0f;
    hurryDelayAfterActiveSymbol_ = 0.0f;
    hurryScript_.clear();
    almostSolvedThreshold_ = 1;
    almostSolvedDelay_ = 0.0f;
    almostSolvedScript_.clear();
    onFinishScript_.clear();
    onFinishDelay_ = 0.0f;
}

// A change reloads everything from the defaults up. If the changed file cannot be read or breaks a
// rule, the earlier settings are not kept; the defaults take their place.
void EtherConfig::resourceChanged(const std::string& resourceName)
{
    ORB_CHECK(resourceName == configFilePath);
    load(resourceName);
}

void EtherConfig::load(const std::string& resourceName)
{
    LoggerPrefix prefix("Gamecore::EtherConfig::load()");
    setDefaults();
    const std::unique_ptr<char[]> text = PhysFsExt::stringFromFile(resourceName.c_str());
    if (!text)
    {
        ORB_LOG_ERROR("could not open file \"%s\"", resourceName.c_str());
        return;
    }
    // The char pointer becomes a string_view here, so the text ends at its first zero byte.
    parse(text.get(), resourceName);
}

// No file is opened: resourceName only serves as the base for references and as the name in error
// messages.
void EtherConfig::loadFromText(std::string_view text, const std::string& resourceName)
{
    LoggerPrefix prefix("Gamecore::EtherConfig::load()");
    setDefaults();
    parse(text, resourceName);
}

void EtherConfig::parse(std::string_view text, const std::string& resourceName)
{
    TiXmlDocument document;
    // A syntax error returns before any field is touched, so what remains is whatever the caller
    // set up. This is why both callers run setDefaults() first.
    if (!TiXmlExt::parseDocument(document, text))
    {
        ORB_LOG_ERROR("could not parse file \"%s\": %s", resourceName.c_str(), document.ErrorDesc());
        return;
    }
    // Values go straight into the fields, so a throw can leave new and default values mixed until
    // the handler below resets them all.
    try
    {
        const TiXmlElement* ether = document.FirstChildElement("ether");
        if (!ether)
        {
            ORB_LOG_ERROR("absent tag \"%s\"", "ether");
            throw TiXmlExt::ElementException(resourceName, "ether");
        }

        const TiXmlElement& locations = getFirstChildChecked(*ether, "symbol_locations");
        // A section without location entries is accepted and leaves the list empty; the quantity
        // check further down then has nothing to compare.
        for (const TiXmlElement* element = locations.FirstChildElement("location"); element;
             element = element->NextSiblingElement("location"))
        {
            SymbolLocation location;
            // The name comes first so that the log prefix can put it in front of the messages from
            // the checks that follow.
            location.name = readReference(*element, "name", resourceName);
            LoggerPrefix locationPrefix("symbol location \"%s\"", location.name.c_str());
            location.symbolIdMin = readAttrChecked<unsigned>(*element, "symbol_id_min");
            location.symbolIdMax = readAttrChecked<unsigned>(*element, "symbol_id_max");
            // Must come before the count below: with the minimum above the maximum, the unsigned
            // subtraction would wrap to a huge number of symbols.
            refuseUnless(location.symbolIdMin <= location.symbolIdMax, "symbol_id_min > symbol_id_max");
            location.numSymbolHideSlots = readAttrChecked<unsigned>(*element, "num_symbol_hide_slots");
            // Both ends are included, so ids 3 to 7 make 5 symbols and need at least 5 hide slots.
            // The sum is done in 64 bits because ids 0 to 4294967295 would wrap to a count of 0 in
            // 32 bits and pass with no slots.
            const std::uint64_t symbols = std::uint64_t(location.symbolIdMax) - location.symbolIdMin + 1;
            refuseUnless(location.numSymbolHideSlots >= symbols,
                         "num_symbol_hide_slots: %d is not enough for %d symbols", int(location.numSymbolHideSlots),
                         int(symbols));
            symbolLocations_.push_back(std::move(location));
        }

        const TiXmlElement& symbols = getFirstChildChecked(*ether, "symbols");
        quantity_ = readAttrChecked<unsigned>(symbols, "quantity");
        // The hidden symbols are shown by id: every id a location shows must name a symbol.
        // With the divisibility below this also gives every thread a symbol.
        for (const SymbolLocation& location : symbolLocations_)
            refuseUnless(location.symbolIdMax < quantity_,
                         "symbol location \"%s\": symbol_id_max %u is not below quantity %u", location.name.c_str(),
                         location.symbolIdMax, quantity_);
        const float cycleTime = readAttrChecked<float>(symbols, "animation_full_cycle_time");
        // Guards the division on the next line; zero, negative values and NaN are all refused.
        refuseUnless(cycleTime > 0.0f, "Invalid animation_full_cycle_time: %f", double(cycleTime));
        // Turns a duration into progress per unit of time: a cycle time of 4 gives a speed of
        // 0.25.
        progressSpeed_ = 1.0f / cycleTime;
        numVisible_ = readAttrChecked<unsigned>(symbols, "num_visible");
        minDistance_ = readAttrChecked<float>(symbols, "min_distance_from_each_other");
        refuseUnless(minDistance_ >= 0.0f, "Invalid min_distance_from_each_other: %f", double(minDistance_));
        minReappearTime_ = readAttrChecked<float>(symbols, "min_reappear_time");
        activeTime_ = readAttrChecked<float>(symbols, "active_time");
        maxDeactivationDelay_ = readAttrChecked<float>(symbols, "max_deactivation_delay");
        refuseUnless(maxDeactivationDelay_ >= 0.0f, "Invalid max_deactivation_delay: %f",
                     double(maxDeactivationDelay_));
        activeAnimSet_ = readReference(symbols, "active_animset", resourceName);
        startCenterProgress_ = readAttrChecked<float>(symbols, "start_center_progress");
        refuseUnless(inUnitRange(startCenterProgress_), "Invalid start_center_progress: %f",
                     double(startCenterProgress_));
        endCenterProgress_ = readAttrChecked<float>(symbols, "end_center_progress");
        refuseUnless(inUnitRange(endCenterProgress_), "Invalid end_center_progress: %f", double(endCenterProgress_));
        // Equal values are allowed, which makes the center a single point; the defaults do the
        // same at 0.5.
        refuseUnless(endCenterProgress_ >= startCenterProgress_,
                     "end_center_progress can't be less than start_center_progress");
        activeProgress_ = readAttrChecked<float>(symbols, "active_progress");
        refuseUnless(inUnitRange(activeProgress_), "Invalid active_progress: %f", double(activeProgress_));
        // Needs both limits to be read and checked already. With a start of 0.3 and an end of 0.7,
        // 0.5 is accepted, while 0.8 is refused although it lies in the unit range.
        refuseUnless(activeProgress_ >= startCenterProgress_ && activeProgress_ <= endCenterProgress_,
                     "active_progress must be between start_center_progress and end_center_progress");
        centerFadeMinAlpha_ = readAttrChecked<float>(symbols, "center_fade_min_alpha");
        refuseUnless(inUnitRange(centerFadeMinAlpha_), "Invalid center_fade_min_alpha: %f",
                     double(centerFadeMinAlpha_));
        foundFadeOutSpeed_ = readAttrChecked<float>(symbols, "found_fade_out_speed");
        refuseUnless(foundFadeOutSpeed_ > 0.0f, "Invalid found_fade_out_speed: %f", double(foundFadeOutSpeed_));

        const TiXmlElement& path = getFirstChildChecked(*ether, "path");
        numThreads_ = readAttrChecked<unsigned>(path, "num_threads");
        // Without a thread nothing could be credited, and the rules below would divide by zero.
        refuseUnless(numThreads_ > 0, "Path threads quantity must be positive!");
        // symbolsPerThread() divides these two as integers, and a remainder would leave symbols
        // belonging to no thread. 12 symbols on 4 threads give 3 each; 13 are refused.
        refuseUnless(quantity_ % numThreads_ == 0,
                     "Total symbols quantity must be divisible by path threads quantity!");
        pathMinAlpha_ = readAttrChecked<float>(path, "min_alpha");
        refuseUnless(pathMinAlpha_ < 1.0f, "Path thread min alpha must be less than 1.0");
        // A flash that never moves would hold its thread's alpha for good: keep the default speed.
        const float flashSpeed = readAttrChecked<float>(path, "strength_flash_speed");
        // Unlike the rules above, a bad speed does not throw. It is logged, the field keeps the
        // 1.0 from setDefaults(), and the reading goes on.
        if (flashSpeed > 0.0f)
            strengthFlashSpeed_ = flashSpeed;
        else
            ORB_LOG_ERROR("Invalid path thread strength flash speed %f", double(flashSpeed));
        const float fadeBackSpeed = readAttrChecked<float>(path, "strength_fade_back_speed");
        // Judged apart from the flash speed, so one bad value does not cost the other.
        if (fadeBackSpeed > 0.0f)
            strengthFadeBackSpeed_ = fadeBackSpeed;
        else
            ORB_LOG_ERROR("Invalid path thread strength fade back speed %f", double(fadeBackSpeed));
        strengthFlashAddition_ = readAttrChecked<float>(path, "strength_flash_addition");
        if (!(strengthFlashAddition_ >= 0.0f))
            ORB_LOG_ERROR("Invalid path thread strength flash addition %f", double(strengthFlashAddition_));

        const TiXmlElement& hurry = getFirstChildChecked(*ether, "hurry");
        hurryInterval_ = readAttrChecked<float>(hurry, "interval");
        hurryDelayAfterActiveSymbol_ = readAttrChecked<float>(hurry, "delay_after_active_symbol");
        hurryScript_ = readReference(hurry, "script", resourceName);

        const TiXmlElement& almostSolved = getFirstChildChecked(*ether, "almost_solved");
        almostSolvedThreshold_ = readAttrChecked<unsigned>(almostSolved, "symbols_threshold");
        almostSolvedDelay_ = readAttrChecked<float>(almostSolved, "delay");
        almostSolvedScript_ = readReference(almostSolved, "script", resourceName);

        const TiXmlElement& onFinish = getFirstChildChecked(*ether, "on_finish");
        onFinishScript_ = readReference(onFinish, "script", resourceName);
        onFinishDelay_ = readAttrChecked<float>(onFinish, "delay");
    }
    catch (const TiXmlExt::Exception&)
    {
        // A failure in the very last section still discards all that was read before it, the
        // symbol locations included.
        ORB_LOG_ERROR("failed to parse config, setting defaults");
        setDefaults();
    }
}
}
