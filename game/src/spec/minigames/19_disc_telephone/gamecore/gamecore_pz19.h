#pragma once

#include "game/src/gamecore/puzzle_model.h"
#include "game/src/spec/minigames/19_disc_telephone/gamecore/gamecore_pz19_config.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace Gamecore
{
class PuzzleDescBase;
}

namespace Gamecore::Puzzles::DiscTelephone
{
// The model's registration under "disc_telephone".
const PuzzleDescBase& registration();

// What a hint points at: hang up first, or dial that slot.
struct HangUp
{
    bool operator==(const HangUp&) const = default;
};
using HintTarget = std::variant<std::monostate, HangUp, unsigned>;

// The word dialled so far, letter by letter: dialling a slot again steps
// through its characters in place, dialling another moves on to the next
// position. Once a character is written the text is as long as the keyword,
// positions not yet dialled holding NUL.
class Model : public PuzzleModel
{
public:
    Model(Gamecore::Model& owner, const std::optional<std::string>& configPath);

    bool isSolved() const override { return dialledText_ == config_.getKeyword(); }
    bool isSkipAllowed() const override { return true; }
    void skip() override { dialledText_ = config_.getKeyword(); }
    Config& getConfig() override { return config_; }
    const Config& getConfig() const { return config_; }
    // A damaged or edited record: a text of another length, positions or a
    // slot beyond the configuration's.
    bool fitsConfig() const override;

    std::string getDialledText() const { return dialledText_; }
    std::uint32_t getCursor() const { return cursor_; }
    std::uint32_t getLetterIndex() const { return letterIndex_; }
    std::optional<std::uint32_t> getCurrentSlot() const { return currentSlot_; }

    void setDialledChar(char ch, std::uint32_t pos);
    void setLetterIndex(std::uint32_t n);
    void advanceCursor();
    void setCurrentSlot(std::optional<std::uint32_t> slot) { currentSlot_ = slot; }
    void clearDialling();

    // A release at the slot's stop: steps or moves on and writes the slot's
    // character; true when one was written.
    bool dialSlot(std::uint32_t slot);
    // On the last position, a word that can no longer come right: the slot
    // dialled last lacks the keyword's last character, or the first four differ.
    bool isWrongCombination() const;
    // Where the player goes on; nothing for a solved word or a record the
    // search cannot read (a skipped text with no slot dialled).
    HintTarget findHint() const;

protected:
    void serializeImpl(SerializeArchive& arc) override;
    void resetImpl() override { clearDialling(); }

private:
    // The first slot holding that one-character text (the empty text: any slot).
    HintTarget firstSlotWith(const std::string& part) const;

    Config config_;
    std::string dialledText_;
    std::uint32_t cursor_ = 0;
    std::uint32_t letterIndex_ = 0;
    std::optional<std::uint32_t> currentSlot_;
};
}
