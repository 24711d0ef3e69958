/*
 * Turns releases of the dial into a word and judges it against the configured keyword. dialSlot
 * reads the slot left by the previous call to choose between stepping through characters in place
 * and moving the cursor on, then records the new slot and writes through setDialledChar.
 * isWrongCombination and findHint only read that shared state of text, cursor, letter index and
 * slot, while serializeImpl stores it and fitsConfig tells whether it still matches the
 * configuration.
 */
#include "game/src/spec/minigames/19_disc_telephone/gamecore/gamecore_pz19.h"

#include "game/src/gamecore/puzzle_desc.h"
#include "engine/internals/serialize/serialize_archive.h"
#include "engine/internals/serialize/serialize_containers.h"

#include "engine/internals/logger/logger.h"

namespace Gamecore::Puzzles::DiscTelephone
{
namespace
{
// Registered before main; the state's registration reaches it from another file.
[[maybe_unused]] const PuzzleDescBase& registered = registration();

// The one-character text at i; empty at or past the end.
std::string charAt(const std::string& text, std::size_t i)
{
    return i < text.size() ? text.substr(i, 1) : std::string();
}

bool holds(const std::string& chars, const std::string& part)
{
    return chars.find(part) != std::string::npos;
}
}

const PuzzleDescBase& registration()
{
    // Built on the first call, so it is ready whichever file's start-up code asks for it first.
    static const PuzzleDesc<Model> desc("disc_telephone");
    return desc;
}

Model::Model(Gamecore::Model& owner, const std::optional<std::string>& configPath)
    : PuzzleModel(owner), config_(*this, configPath)
{
    reset();
}

bool Model::fitsConfig() const
{
    const std::size_t length = config_.getKeyword().size();
    if (!dialledText_.empty() && dialledText_.size() != length)
        return false;
    if (cursor_ >= length)
        return false;
    if (!currentSlot_)
        return true;
    if (*currentSlot_ >= config_.getNumSlots())
        return false;
    const std::string& chars = config_.getSlotChars(*currentSlot_);
    return chars.empty() || letterIndex_ < chars.size();
}

void Model::setDialledChar(char ch, std::uint32_t pos)
{
    const std::size_t length = config_.getKeyword().size();
    ORB_CHECK(pos < length);
    // The first write pads the text with NULs; later ones leave its length and the other letters
    // alone.
    dialledText_.resize(length, '\0');
    if (pos < length)
        dialledText_[pos] = ch;
}

void Model::setLetterIndex(std::uint32_t n)
{
    if (currentSlot_ && *currentSlot_ < config_.getNumSlots())
    {
        const std::string& chars = config_.getSlotChars(*currentSlot_);
        if (!chars.empty() && n >= chars.size())
        {
            // Wraps after the last character: index 3 on "abc" goes back to 0.
            letterIndex_ = 0;
            return;
        }
    }
    letterIndex_ = n;
}

void Model::advanceCursor()
{
    if (cursor_ + 1 < Config::keywordLength)
        ++cursor_;
}

void Model::clearDialling()
{
    dialledText_.clear();
    cursor_ = 0;
    letterIndex_ = 0;
    currentSlot_.reset();
}

bool Model::dialSlot(std::uint32_t slot)
{
    ORB_CHECK(slot < config_.getNumSlots());
    if (slot >= config_.getNumSlots())
        return false;
    // setLetterIndex wraps by the slot still recorded here, so setCurrentSlot has to come after
    // it.
    const std::optional<std::uint32_t> last = currentSlot_;
    if (!last)
        setLetterIndex(0);
    else if (*last != slot)
    {
        setLetterIndex(0);
        // Only a slot with characters has filled the cursor's position. Dialling "abc", an empty
        // slot and "abc" again moves the cursor once and gives "aa".
        if (!config_.getSlotChars(*last).empty())
            advanceCursor();
    }
    else
        setLetterIndex(letterIndex_ + 1);
    setCurrentSlot(slot);
    const std::string& chars = config_.getSlotChars(slot);
    if (chars.empty())
        return false;
    setDialledChar(chars[letterIndex_], cursor_);
    return true;
}

bool Model::isWrongCombination() const
{
    const std::string& keyword = config_.getKeyword();
    const std::size_t last = keyword.size() - 1;
    if (cursor_ != last || !currentSlot_ || *currentSlot_ >= config_.getNumSlots())
        return false;
    // A slot that holds the last character can still be stepped to it, so the word is not wrong
    // yet.
    if (!holds(config_.getSlotChars(*currentSlot_), charAt(keyword, last)))
        return true;
    return dialledText_.substr(0, last) != keyword.substr(0, last);
}

HintTarget Model::firstSlotWith(const std::string& part) const
{
    for (unsigned slot = 0; slot < config_.getNumSlots(); ++slot)
        if (holds(config_.getSlotChars(slot), part))
            return slot;
    return {};
}

HintTarget Model::findHint() const
{
    const std::string& keyword = config_.getKeyword();
    if (isSolved())
        return {};
    if (dialledText_.empty())
        return firstSlotWith(charAt(keyword, cursor_));
    if (!currentSlot_ || *currentSlot_ >= config_.getNumSlots())
        return {};
    const std::string& chars = config_.getSlotChars(*currentSlot_);
    if (!chars.empty())
    {
        if (!holds(chars, charAt(keyword, cursor_)))
            return HangUp{};
        if (charAt(dialledText_, cursor_) != charAt(keyword, cursor_))
            return *currentSlot_;
        return firstSlotWith(charAt(keyword, cursor_ + 1));
    }
    // Nothing was written before the cursor yet.
    if (cursor_ == 0)
        return {};
    // dialSlot has already moved the cursor past the last letter written, so that letter is judged
    // one position back.
    if (charAt(dialledText_, cursor_ - 1) != charAt(keyword, cursor_ - 1))
        return HangUp{};
    return firstSlotWith(charAt(keyword, cursor_));
}

void Model::serializeImpl(SerializeArchive& arc)
{
    arc % dialledText_;
    arc % cursor_;
    arc % letterIndex_;
    serializeOptional(arc, currentSlot_);
}
}
