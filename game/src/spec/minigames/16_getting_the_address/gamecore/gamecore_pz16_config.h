#pragma once

#include "game/src/gamecore/puzzle_config.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Gamecore::Puzzles::GettingTheAddress
{
// The device: foils lying in coloured packs, the slots they go into, one path
// line of lamps and one lightning per slot, the date its wheels must show and
// the damage it takes as slots lock. Slot i, path line i and lightning i
// belong together; the load refuses a file where they do not.
class Config : public PuzzleConfig
{
public:
    static constexpr const char* folderName = "pz16_getting_the_address";

    struct FoilConfig
    {
        std::string color;
        std::string nodeName;
        float packPosX = 0.0f;
        float packPosY = 0.0f;
    };

    struct SlotConfig
    {
        std::string targetColor;
        std::string maskName;
        std::string symbolNode;
        std::string symbolParticles;
        std::string emptyNode;
    };

    struct PackConfig
    {
        std::string color;
        std::string maskName;
    };

    struct PathLine
    {
        // The lamp's node, then the node of the lamp that bursts there in the
        // final sequence (empty: none), in the order the lamps light.
        std::vector<std::pair<std::string, std::string>> nodes_;
    };

    struct LightningConfig
    {
        float sourceX = 0.0f;
        float sourceY = 0.0f;
        float targetX = 0.0f;
        float targetY = 0.0f;
    };

    struct DamageStage
    {
        // The number of locked slots at which the stage is reached.
        std::uint32_t threshold = 10;
        float delay = 0.0f;
        float duration = 1.0f;
    };

    Config(PuzzleModel& model, const std::optional<std::string>& path);

    std::size_t getNumSlots() const { return slots_.size(); }
    std::size_t getNumFoils() const { return foil_.size(); }
    std::size_t getNumPacks() const { return packs_.size(); }
    std::size_t getNumPathLines() const { return pathLines_.size(); }
    std::size_t getNumDateDigits() const { return dateDigits_.size(); }

    // An index beyond its list is a failed check answered with an empty name or 0.
    const std::string& getFoilColor(std::size_t foilIndex) const;
    const std::string& getFoilNodeName(std::size_t foilIndex) const;
    float getFoilPackPosX(std::size_t foilIndex) const;
    float getFoilPackPosY(std::size_t foilIndex) const;
    const std::string& getSlotTargetColor(std::size_t slotIndex) const;
    const std::string& getSlotNodeMask(std::size_t slotIndex) const;
    const std::string& getSlotNodeSymbol(std::size_t slotIndex) const;
    const std::string& getSlotNodeSymbolParticles(std::size_t slotIndex) const;
    const std::string& getSlotNodeEmpty(std::size_t slotIndex) const;
    const std::string& getPackMaskName(std::size_t packIndex) const;
    const std::string& getPackColor(std::size_t packIndex) const;
    std::size_t getNumPathLineSteps(std::size_t pathLineIndex) const;
    const std::string& getPathLineLightNodeName(std::size_t pathLineIndex, std::size_t pathLineStep) const;
    const std::string& getPathLineBrokenNodeName(std::size_t pathLineIndex, std::size_t pathLineStep) const;
    float getLightningSourceX(std::size_t lightningIndex) const;
    float getLightningSourceY(std::size_t lightningIndex) const;
    float getLightningTargetX(std::size_t lightningIndex) const;
    float getLightningTargetY(std::size_t lightningIndex) const;
    // Whether some lamp of the line bursts at a node of that name.
    bool isBrokenLampOnPath(std::size_t pathLineIndex, const std::string& brokenNodeName) const;
    std::uint8_t getDateDigit(std::size_t position) const;

    float getLightningDistance() const { return lightningDistance_; }
    float getStepTime() const { return stepTime_; }
    float getSymbolShowingTime() const { return symbolShowingTime_; }
    float getEmptySlotTime() const { return emptySlotTime_; }
    float getWrongSlotTime() const { return wrongSlotTime_; }
    float getWrongDelay() const { return wrongDelay_; }
    float getBlinkSpeed() const { return blinkSpeed_; }
    float getBlinkDelayMin() const { return blinkDelayMin_; }
    float getBlinkDelayMax() const { return blinkDelayMax_; }
    float getBlinkMinAlpha() const { return blinkMinAlpha_; }
    float getButtonPressDuration() const { return buttonPressDuration_; }
    const DamageStage& getCrackStage() const { return crackStage_; }
    const DamageStage& getDeformStage() const { return deformStage_; }
    const DamageStage& getHotStage() const { return hotStage_; }
    const DamageStage& getMeltStage() const { return meltStage_; }

protected:
    void resourceChangedImpl(const TiXmlElement& root, const std::string& path) override;
    void clearImpl() override;

private:
    void loadDate(const TiXmlElement& root);
    // The lamp and burst names of a line's step; none (a failed check) beyond the lists.
    const std::pair<std::string, std::string>* pathNode(std::size_t pathLineIndex, std::size_t pathLineStep) const;
    // Logs and throws what the device cannot run with.
    void checkCorrespondences() const;

    std::vector<FoilConfig> foil_;
    std::vector<SlotConfig> slots_;
    std::vector<PackConfig> packs_;
    std::vector<PathLine> pathLines_;
    std::vector<LightningConfig> lightnings_;
    float lightningDistance_ = 55.0f;
    float stepTime_ = 0.2f;
    float symbolShowingTime_ = 1.5f;
    float emptySlotTime_ = 1.0f;
    float wrongSlotTime_ = 3.0f;
    std::vector<std::uint8_t> dateDigits_;
    float wrongDelay_ = 1.0f;
    float blinkSpeed_ = 1.0f;
    float blinkDelayMin_ = 1.0f;
    float blinkDelayMax_ = 1.0f;
    float blinkMinAlpha_ = 0.0f;
    float buttonPressDuration_ = 1.0f;
    DamageStage crackStage_;
    DamageStage deformStage_;
    DamageStage hotStage_;
    DamageStage meltStage_;
};
}
