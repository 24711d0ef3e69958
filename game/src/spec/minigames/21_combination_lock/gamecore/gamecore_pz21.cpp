/*
 * Holds the digit each drum shows and judges it against the configuration. A reset copies the
 * start digits, a skip or a finish the final ones, all through setAll; the drums' rolls arrive one
 * digit at a time through setDigit. The digits are what this class adds to the saved record, and
 * fitsConfig tells whether a loaded set can be used. The positions between digits are not kept
 * here.
 */
#include "game/src/spec/minigames/21_combination_lock/gamecore/gamecore_pz21.h"

#include "game/src/gamecore/model.h"
#include "game/src/gamecore/puzzle_desc.h"
#include "game/src/gamecore/variable_val.h"

#include "engine/internals/logger/logger.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serialize_containers.h"

#include <algorithm>

namespace Gamecore::Puzzles::CombinationLock
{
namespace
{
// Registered before main; the state's registration reaches it from another file.
[[maybe_unused]] const PuzzleDescBase& registered = registration();
}

const PuzzleDescBase& registration()
{
    // Built on the first call, so it is ready whichever file's static initialisers run first.
    static const PuzzleDesc<Model> desc("combination_lock");
    return desc;
}

Model::Model(Gamecore::Model& owner, const std::optional<std::string>& configPath)
    : PuzzleModel(owner), config_(*this, configPath)
{
    // Needs config_ already loaded, which the initialiser list ensures, because the start digits
    // are copied from it.
    reset();
}

bool Model::isSolved() const
{
    const std::vector<Config::DiscDigits>& rotations = config_.getRotations();
    for (std::size_t i = 0; i < digits_.size() && i < rotations.size(); ++i)
        if (digits_[i] != rotations[i].final)
            return false;
    return true;
}

bool Model::hasClue() const
{
    const std::optional<VariableVal> clue = getOwner().getVariable(clueVariable);
    return clue && clue->getBool();
}

void Model::skip()
{
    setAll(&Config::DiscDigits::final);
}

bool Model::fitsConfig() const
{
    // A record of three digits, or one with a 10 among its four, does not fit.
    return digits_.size() == Config::discCount &&
           std::all_of(digits_.begin(), digits_.end(), [](std::uint32_t digit) { return digit <= 9; });
}

bool Model::hasDisc(std::uint32_t disc) const
{
    ORB_CHECK_AS(disc < getNumDiscs(), "discIndex < getNumDiscs()");
    return disc < getNumDiscs();
}

std::uint32_t Model::getDigit(std::uint32_t disc) const
{
    return hasDisc(disc) ? digits_[disc] : 0;
}

void Model::setDigit(std::uint32_t disc, std::uint32_t digit)
{
    if (hasDisc(disc))
        digits_[disc] = digit;
}

std::optional<std::uint32_t> Model::findHintDisc() const
{
    const std::vector<Config::DiscDigits>& rotations = config_.getRotations();
    std::optional<std::uint32_t> best;
    std::size_t mostFollowers = 0;
    for (std::uint32_t disc = 0; disc < digits_.size() && disc < rotations.size(); ++disc)
    {
        if (digits_[disc] == rotations[disc].final)
            continue;
        const std::vector<Discs::Dependence>* followers = Discs::followersOf(config_.getDependences(), disc);
        const std::size_t count = followers ? followers->size() : 0;
        // Strictly more, so a tie keeps the lower disc, while !best lets a drum without followers
        // be picked at all. If drums 0 and 3 are wrong and only 3 has a follower, 0 is taken first
        // and then replaced by 3.
        if (!best || count > mostFollowers)
        {
            best = disc;
            mostFollowers = count;
        }
    }
    return best;
}

void Model::setAll(std::uint32_t Config::DiscDigits::*digit)
{
    const std::vector<Config::DiscDigits>& rotations = config_.getRotations();
    for (std::size_t i = 0; i < digits_.size() && i < rotations.size(); ++i)
        digits_[i] = rotations[i].*digit;
}

void Model::serializeImpl(SerializeArchive& arc)
{
    serializePlainContainer(arc, digits_);
}

void Model::resetImpl()
{
    // Sized first, since setAll only fills entries that exist. Without a configuration the four
    // drums stay at 0.
    digits_.assign(Config::discCount, 0);
    setAll(&Config::DiscDigits::start);
}

void Model::onFinish()
{
    // Unlike skip, this sets the size anew, so the result does not depend on what digits_ held
    // before.
    digits_.assign(Config::discCount, 0);
    setAll(&Config::DiscDigits::final);
}
}
