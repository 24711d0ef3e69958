#pragma once

#include "game/src/gamecore/puzzle_config.h"

#include "engine/internals/math/vector2.h"
#include "engine/internals/math/vector3.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Gamecore::Puzzles::ECUWiresConnection
{
// A colour's index, also its bit in a cleat's colour mask.
using LightColor = int;
constexpr LightColor LC_Size = 10;

// Sides of the board: pins of the left group go on cleats' left sides.
constexpr int leftSide = 0;
constexpr int rightSide = 1;

// The control unit's pins on both sides, its cleats with the colours each
// wants, and how wires, lamps and hints look.
class Config : public PuzzleConfig
{
public:
    static constexpr const char* folderName = "pz03_ecu_wires_connection";

    struct PinDesc
    {
        std::string startPlacementNode;
        std::string pinNode;
        std::string pinNodeCursor;
        std::string pinNodeConnected;
        std::string lightNode;
        LightColor color = 0;
        bool locked = false;
    };

    struct PinParams
    {
        Vector3 dragOffset{0.0f, 0.0f, 0.0f};
        // Read and kept; the play places wires by the wires' own offsets.
        Vector3 wireOffset{0.0f, 0.0f, 0.0f};
    };

    struct CleatDesc
    {
        std::array<std::string, 2> mask;
        std::array<std::string, 2> anchor;
        int colorMask = 0;
        std::array<int, 2> solutionPin{0, 0};
        std::array<std::optional<int>, 2> startPin;
    };

    struct WireSide
    {
        Vector3 rootDir{0.0f, 0.0f, 0.0f};
        Vector3 pinDir{0.0f, 0.0f, 0.0f};
        Vector3 pinOffset{0.0f, 0.0f, 0.0f};
    };

    struct Wires
    {
        std::string texture;
        float width = 1.0f;
        float rootPower = 1.0f;
        float pinPower = 1.0f;
        std::array<WireSide, 2> side;
    };

    struct Light
    {
        float insufficient = 0.0f;
        float correctInGame = 1.0f;
        float solved = 1.0f;
        float intervalMin = 1.0f;
        float intervalMax = 1.0f;
        float rightPinOffset = 0.5f;
    };

    struct HintOffsets
    {
        std::array<Vector2, 2> cleatCenter{Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f)};
        std::array<Vector2, 2> pinCenter{Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f)};
    };

    Config(PuzzleModel& model, const std::optional<std::string>& path);

    // An unknown name is a failed check answering 0.
    static LightColor getColorByName(const std::string& name);
    // 0xAARRGGBB.
    std::uint32_t getColor(LightColor color) const;

    std::size_t getPinCount(int side) const;
    std::size_t getCleatCount() const { return cleats_.size(); }

    // Pin and cleat indices must lie within the lists.
    const PinDesc& getPin(int side, std::size_t index) const;
    LightColor getPinColor(int side, std::size_t index) const { return getPin(side, index).color; }
    bool isPinLocked(int side, std::size_t index) const { return getPin(side, index).locked; }
    const CleatDesc& getCleat(std::size_t cleat) const { return cleats_[cleat]; }
    int getCleatColorMask(std::size_t cleat) const { return cleats_[cleat].colorMask; }
    std::optional<int> getCleatStartPin(std::size_t cleat, int side) const { return cleats_[cleat].startPin[side]; }
    int getCleatSolutionPin(std::size_t cleat, int side) const { return cleats_[cleat].solutionPin[side]; }
    const PinParams& getPinParams(int side) const { return pinParams_[side]; }
    const Wires& getWires() const { return wires_; }
    const Light& getLight() const { return light_; }
    const HintOffsets& getHintOffsets() const { return hints_; }

protected:
    void resourceChangedImpl(const TiXmlElement& root, const std::string& path) override;
    void clearImpl() override;

private:
    std::array<std::uint32_t, LC_Size> colors_{};
    std::array<std::vector<PinDesc>, 2> pins_;
    std::array<PinParams, 2> pinParams_;
    std::vector<CleatDesc> cleats_;
    Wires wires_;
    Light light_;
    HintOffsets hints_;
};
}
