#pragma once

#include "game/src/gamecore/puzzle_config.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace Gamecore::Puzzles::DiscTelephone
{
// The dial's finger holes in the file's order, the speed the disc runs back
// at and the word to dial.
class Config : public PuzzleConfig
{
public:
    static constexpr const char* folderName = "pz19_disc_telephone";
    // The dialled word's positions run from 0 to 4.
    static constexpr std::size_t keywordLength = 5;

    struct Slot
    {
        // The 2D object whose picture is the hole's hit area.
        std::string maskName;
        // The finger stop the disc turns to from this hole, in degrees.
        float maxAngleDeg = 0.0f;
        // Stepped through by dialling the hole again; none only moves on.
        std::string chars;
    };

    Config(PuzzleModel& model, const std::optional<std::string>& path);

    unsigned getNumSlots() const { return static_cast<unsigned>(slots_.size()); }
    const char* getSlotMaskName(unsigned slotIndex) const;
    const std::string& getSlotChars(unsigned slotIndex) const;
    float getSlotMaxAngleDeg(unsigned slotIndex) const;
    float getBackRotationSpeed() const { return backRotationSpeed_; }
    const std::string& getKeyword() const { return keyword_; }

protected:
    void resourceChangedImpl(const TiXmlElement& root, const std::string& path) override;
    void clearImpl() override;

private:
    const Slot& slot(unsigned slotIndex) const;

    std::vector<Slot> slots_;
    float backRotationSpeed_ = 1.0f;
    std::string keyword_ = "abcde";
};
}
