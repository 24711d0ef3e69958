#pragma once

#include "engine/common/particles_layout/block_families.h"

// "Split": a vector's components as three float outputs "x", "y", "z".
class BlockFunctionSplit : public BlockFunction
{
public:
    static constexpr const wchar_t* kTypeName = L"Split";
    BlockFunctionSplit();
    std::unique_ptr<ParticleFunction> exportTo(ParticlesLayoutExporter& exporter) override;
};

// "Join": three float inputs "x", "y", "z" as one vector.
class BlockFunctionJoin : public BlockFunction
{
public:
    static constexpr const wchar_t* kTypeName = L"Join";
    BlockFunctionJoin();
    std::unique_ptr<ParticleFunction> exportTo(ParticlesLayoutExporter& exporter) override;
};

// "Angle": the direction of a vector's x/y projection in degrees.
class BlockFunctionAngle : public BlockFunction
{
public:
    static constexpr const wchar_t* kTypeName = L"Angle";
    BlockFunctionAngle();
    std::unique_ptr<ParticleFunction> exportTo(ParticlesLayoutExporter& exporter) override;
};

// "Clamp": the input kept between two bounds. Layout files hold no bounds,
// so they stay 0 and the output is 0 for every finite input.
class BlockFunctionClamp : public BlockFunction
{
public:
    static constexpr const wchar_t* kTypeName = L"Clamp";
    BlockFunctionClamp();
    std::unique_ptr<ParticleFunction> exportTo(ParticlesLayoutExporter& exporter) override;

    float lower() const { return lower_; }
    float upper() const { return upper_; }

private:
    float lower_ = 0.0f;
    float upper_ = 0.0f;
};
