/*
 * Fills the puzzle's configuration from XML, or with a small built-in set. Switches are read
 * first, because the switch lists of the pipes and of the full solution are checked against the
 * number of switches already stored. The readers write straight into the members and throw at the
 * first fault, so a failed read leaves them partly filled until clearImpl replaces them all. Ids
 * must run from 0 in file order, which makes an id and its vector index the same number.
 */
#include "game/src/spec/minigames/26_pipes/gamecore/gamecore_pz26_config.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/tinyxml_ext/tinyxml_ext.h"

#include <tinyxml.h>

#include <boost/lexical_cast.hpp>
#include <boost/tokenizer.hpp>

#include <numbers>

namespace Gamecore::Puzzles::Pipes
{
namespace
{
// Serves as the number of switches, groups and pipes alike in the built-in set.
constexpr std::uint32_t defaultCount = 3;

[[noreturn]] void fail()
{
    throw TiXmlExt::Exception();
}
}

Config::Config(PuzzleModel& model, const std::optional<std::string>& path) : PuzzleConfig(model)
{
    // Loading from this body, not from the base constructor, lets virtual calls reach the
    // overrides of this class.
    loadConfig(path ? *path : defaultPath(folderName), false);
}

void Config::resourceChangedImpl(const TiXmlElement& root, const std::string& /*path*/)
{
    // Must come before the two reads below: readSwitchList compares indices with
    // switchConfigs_.size(), and a stale or empty list would accept or refuse the wrong ones.
    readSwitches(TiXmlExt::getFirstChildChecked(root, "switches"));
    readPipes(TiXmlExt::getFirstChildChecked(root, "pipes"));
    fullSolution_ = readSwitchList(TiXmlExt::getFirstChildChecked(root, "solution"));
    if (fullSolution_.empty())
    {
        ORB_LOG_ERROR("full solution is empty");
        fail();
    }
}

void Config::readSwitches(const TiXmlElement& switches)
{
    const auto quantity = TiXmlExt::readAttrChecked<unsigned int>(switches, "quantity");
    if (quantity < 1)
    {
        ORB_LOG_ERROR("invalid switches quantity: %d", static_cast<int>(quantity));
        fail();
    }
    groupsQuantity_ = TiXmlExt::readAttrChecked<unsigned int>(switches, "groups_quantity");
    // Needed before the switches are read, since each one's group is checked against it. More
    // groups than switches would leave a group without a member.
    if (groupsQuantity_ < 1 || groupsQuantity_ > quantity)
    {
        ORB_LOG_ERROR("invalid switch groups quantity: %d", static_cast<int>(groupsQuantity_));
        fail();
    }
    // Entries left from an earlier load would shift the ids expected below.
    switchConfigs_.clear();
    for (const TiXmlElement* element = switches.FirstChildElement("switch"); element;
         element = element->NextSiblingElement("switch"))
    {
        SwitchConfig read(*element, groupsQuantity_);
        // The id must equal the number of switches read so far, which refuses gaps and duplicates
        // alike: after switch 0, both another 0 and a 2 fail, as 1 is expected.
        if (read.id_ != switchConfigs_.size())
        {
            ORB_LOG_ERROR("switch id %d is out of order (expecting %d", static_cast<int>(read.id_),
                          static_cast<int>(switchConfigs_.size()));
            fail();
        }
        switchConfigs_.push_back(read);
    }
    if (switchConfigs_.size() != quantity)
    {
        ORB_LOG_ERROR("%d switches described, expected: %d", static_cast<int>(switchConfigs_.size()),
                      static_cast<int>(quantity));
        fail();
    }
    rotationSpeed_ = TiXmlExt::readFloatChecked(switches, "rotation_speed") * degreesToRadians;
    // Written as a negated comparison so that NaN is refused together with zero and negative
    // speeds; a plain "<= 0" would let NaN through.
    if (!(rotationSpeed_ > 0.0f))
    {
        ORB_LOG_ERROR("invalid switch anim rotation speed %f", static_cast<double>(rotationSpeed_));
        fail();
    }
}

void Config::readPipes(const TiXmlElement& pipes)
{
    const auto quantity = TiXmlExt::readAttrChecked<unsigned int>(pipes, "quantity");
    if (quantity < 1)
    {
        ORB_LOG_ERROR("invalid pipes quantity: %d", static_cast<int>(quantity));
        fail();
    }
    pipes_.clear();
    for (const TiXmlElement* element = pipes.FirstChildElement("pipe"); element;
         element = element->NextSiblingElement("pipe"))
    {
        const auto id = TiXmlExt::readAttrChecked<unsigned int>(*element, "id");
        if (id != pipes_.size())
        {
            ORB_LOG_ERROR("pipe id %d is out of order (expecting %d", static_cast<int>(id),
                          static_cast<int>(pipes_.size()));
            fail();
        }
        // Lives until the end of this pass of the loop, so errors logged while reading the
        // solutions carry the pipe's id.
        const LoggerPrefix pipePrefix("pipe %d", static_cast<int>(id));
        Pipe pipe;
        for (const TiXmlElement* solution = element->FirstChildElement("solution"); solution;
             solution = solution->NextSiblingElement("solution"))
        {
            // Built before the push, so the number is the zero-based index of the solution being
            // read.
            const LoggerPrefix solutionPrefix("solution #%d", static_cast<int>(pipe.size()));
            pipe.push_back(readSwitchList(*solution));
            // A solution without switches would count as closed from the start, and its pipe would
            // never pour.
            if (pipe.back().empty())
            {
                ORB_LOG_ERROR("no switches specified");
                fail();
            }
        }
        // The opposite case: with no solution to satisfy, the pipe could not be stopped and the
        // game could not be solved.
        if (pipe.empty())
        {
            ORB_LOG_ERROR("no solutions specified");
            fail();
        }
        pipes_.push_back(std::move(pipe));
    }
    if (pipes_.size() != quantity)
    {
        ORB_LOG_ERROR("%d pipes described, expected: %d", static_cast<int>(pipes_.size()), static_cast<int>(quantity));
        fail();
    }
    waterFadeSpeed_ = TiXmlExt::readFloatChecked(pipes, "water_fade_speed");
    if (!(waterFadeSpeed_ > 0.0f))
    {
        ORB_LOG_ERROR("invalid water fade speed %f", static_cast<double>(waterFadeSpeed_));
        fail();
    }
    soundFadeTime_ = TiXmlExt::readFloatChecked(pipes, "sound_fade_time");
}

// A comma list; empty pieces are dropped and a piece that is no integer
// throws the conversion's exception.
Config::Solution Config::readSwitchList(const TiXmlElement& element) const
{
    const std::string text = TiXmlExt::readAttrChecked<std::string>(element, "closed_switches");
    // By default this separator drops empty tokens, so "1,,2" gives 1 and 2, and ",," gives an
    // empty list that the callers refuse.
    const boost::char_separator<char> comma(",");
    Solution switches;
    for (const std::string& piece : boost::tokenizer<boost::char_separator<char>>(text, comma))
    {
        const int index = boost::lexical_cast<int>(piece);
        // The sign is tested first, because a negative index cast to size_t would become a huge
        // number and lose its meaning.
        if (index < 0 || static_cast<std::size_t>(index) >= switchConfigs_.size())
        {
            ORB_LOG_ERROR("invalid switch index %d", index);
            fail();
        }
        switches.push_back(static_cast<std::uint32_t>(index));
    }
    return switches;
}

void Config::clearImpl()
{
    groupsQuantity_ = defaultCount;
    switchConfigs_.clear();
    pipes_.clear();
    for (std::uint32_t i = 0; i < defaultCount; ++i)
    {
        // Switch i is the only one in group i, so turning it leaves the other two alone.
        switchConfigs_.emplace_back(i, i, true, 0.0f, std::numbers::pi_v<float> / 2.0f);
        pipes_.push_back(Pipe{Solution{i}});
    }
    rotationSpeed_ = 1.0f;
    waterFadeSpeed_ = 1.0f;
    soundFadeTime_ = 0.0f;
    // Written out for three switches; a change of defaultCount has to be matched here.
    fullSolution_ = Solution{0, 1, 2};
}
}
