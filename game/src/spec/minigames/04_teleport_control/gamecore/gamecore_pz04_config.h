#pragma once

#include "game/src/gamecore/puzzle_config.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Gamecore::Puzzles::TeleportControl
{
// The three pipe colours; a name that is none of them is NoColor.
enum Color : std::int32_t
{
    C_Red = 0,
    C_Yellow = 1,
    C_Blue = 2,
    C_Size = 3,
    NoColor = -1,
};

// A mixture has bit c set for colour c; a pipe of no colour sets bit 31.
using Mix = std::uint32_t;

Color colorFromName(std::string_view name);
Mix colorBit(Color color);
// Colour names between "|"; unknown names add nothing.
Mix mixFromList(std::string_view list);

// How newly lit pipes and lamps flicker before they settle.
struct BlinkTiming
{
    float stopTime = 1.0f;
    float timeMul = 1.0f;
    float shiftMul = 1.0f;
    float threshold = 1.0f;

    // Lit from the stop time on; before it the "on" moments come ever faster.
    bool isLit(float time) const;
};

// The teleport device: pipes of one colour each, switches that may each
// drive a pipe, lamps fed by lists of pipes, the colour drawn for each
// mixture, and the look and timing of the device.
class Config : public PuzzleConfig
{
public:
    static constexpr const char* folderName = "pz04_teleport_control";
    static constexpr std::uint32_t kBlack = 0xFF000000u;

    struct Pipe
    {
        std::string node;
        Color color = NoColor;
        bool broken = false;
    };
    struct Lamp
    {
        std::string node;
        Mix desiredMix = 0;
        std::vector<std::size_t> pipes;
    };
    struct FinalParticle
    {
        std::string file;
        float presimTime = 0.0f;
    };

    Config(PuzzleModel& model, const std::optional<std::string>& path);

    const std::vector<Pipe>& getPipes() const { return pipes_; }
    // The pipe each switch drives, if any.
    const std::vector<std::optional<std::size_t>>& getSwitches() const { return switches_; }
    const std::vector<Lamp>& getLamps() const { return lamps_; }
    std::size_t getNumLamps() const { return lamps_.size(); }

    // Opaque black for a mixture the table leaves out.
    std::uint32_t getMixColor(Mix mix) const;
    bool lampHasPipe(std::size_t lamp, std::size_t pipe) const;
    std::size_t getLampPipe(std::size_t lamp, std::size_t i) const;
    // The first switch that drives the pipe.
    std::optional<std::size_t> findSwitchOfPipe(std::size_t pipe) const;

    std::size_t getNumFinalParticles() const { return finalParticles_.size(); }
    const std::string& getFinalParticleName(std::size_t index) const;
    float getFinalParticlePresimTime(std::size_t index) const;

    const std::string& getButtonOnNode() const { return buttonOn_; }
    const std::string& getButtonOffNode() const { return buttonOff_; }
    const std::string& getGlintParticle() const { return glintParticle_; }
    const std::string& getPowerPipeNode() const { return powerPipe_; }
    float getAlphaOn() const { return alphaOn_; }
    float getAlphaSolved() const { return alphaSolved_; }
    const BlinkTiming& getBlink() const { return blink_; }
    float getSwitchAutoResetTime() const { return switchAutoResetTime_; }
    float getGrayDisableTime() const { return grayDisableTime_; }
    bool isGray() const { return gray_; }

protected:
    void resourceChangedImpl(const TiXmlElement& root, const std::string& path) override;
    void clearImpl() override;

private:
    void readColorMixes(const TiXmlElement& root);
    void readPipes(const TiXmlElement& root);
    void readSwitches(const TiXmlElement& root);
    void readLamps(const TiXmlElement& root);
    void readTimings(const TiXmlElement& root);
    std::optional<std::size_t> findPipe(std::string_view node) const;
    std::string className() const;

    std::vector<Pipe> pipes_;
    std::vector<std::optional<std::size_t>> switches_;
    std::vector<Lamp> lamps_;
    std::map<Mix, std::uint32_t> colorMixes_;
    std::string buttonOn_;
    std::string buttonOff_;
    std::string glintParticle_;
    std::string powerPipe_;
    float alphaOn_ = 1.0f;
    float alphaSolved_ = 1.0f;
    BlinkTiming blink_;
    float switchAutoResetTime_ = 1.0f;
    float grayDisableTime_ = 0.0f;
    bool gray_ = false;
    std::vector<FinalParticle> finalParticles_;
};
}
